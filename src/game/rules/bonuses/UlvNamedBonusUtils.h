#pragma once

#include "game/rules/calculator/BonusCalculator.h"

/// Parameters that many targets share.
namespace veldrane::UlvNamedBonusUtils {

/// Sets `resource` and `currency_tier`, from a currency's uid or internal name or from any other uid.
void AddResourceParam(BonusParams& params, std::string_view resource);

/// The number of an item tier; 1 when the uid names none.
int SpeedupTierOf(const Value& tierUid);
void WarnOfMissingSpeedupTier();

/// Sets `speedup_tier` from the object's `getMaxSpeedupTier(level)`.
template <class Timed> void AddSpeedupTierParam(BonusParams& params, const Timed& object, int level) {
    if constexpr (requires { object.getMaxSpeedupTier(level); })
        params.set("speedup_tier", SpeedupTierOf(object.getMaxSpeedupTier(level)));
    else if constexpr (requires { object.getMaxSpeedupTier(); })
        params.set("speedup_tier", SpeedupTierOf(object.getMaxSpeedupTier()));
    else
        WarnOfMissingSpeedupTier();
}

} // namespace veldrane::UlvNamedBonusUtils
