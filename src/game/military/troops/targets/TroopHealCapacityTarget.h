#pragma once

#include "game/rules/bonuses/NamedBonusTarget.h"

namespace veldrane {

/// How bonuses change how many may heal at a location.
class TroopHealCapacityTarget final : public StaticRecord<TroopHealCapacityTarget, NamedBonusTarget> {
public:
    static constexpr std::string_view kTarget = "troop_heal_capacity";

    /// Rounded up.
    static double ApplyBonuses(const BonusSource& city, double base, std::string_view location);
};

} // namespace veldrane
