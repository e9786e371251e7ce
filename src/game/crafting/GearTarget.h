#pragma once

#include "game/rules/bonuses/NamedBonusTarget.h"

namespace veldrane {

class BonusSource;

/// Which gear a bonus of the target "gear" raises: by type, required hero level, gear uid and stat.
class GearTarget final : public StaticRecord<GearTarget, NamedBonusTarget> {
public:
    static constexpr std::string_view TARGET = "gear";

    static BonusParams GetParams(std::string_view gearType, int heroLevel, std::string_view gearUid,
                                 std::string_view bonusUid);
    /// The value after every gear bonus that covers these parameters; not rounded.
    static double ApplyBonuses(const BonusSource& source, double value, std::string_view gearType, int heroLevel,
                               std::string_view gearUid, std::string_view bonusUid);

    bool match(Key field, const Value& value) const override;
};

} // namespace veldrane
