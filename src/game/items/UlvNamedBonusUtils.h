#pragma once

#include "game/rules/calculator/BonusCalculator.h"

#include <optional>
#include <string_view>

/// Parameters that many targets share.
namespace veldrane::UlvNamedBonusUtils {

/// Sets `resource` and `currency_tier`, from a currency's uid or internal name or from any other uid.
void AddResourceParam(BonusParams& params, std::string_view resource);

/// The number of an item tier; 1 when there is no uid or it names none.
int SpeedupTierOf(std::optional<std::string_view> tierUid);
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
