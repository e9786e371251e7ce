#pragma once

#include "game/rules/bonuses/NamedBonusTarget.h"

namespace veldrane {

class Unit;

/// The cases of a unit that any troop target matches: its type, sub-type, location and tier.
class TroopTarget final : public StaticRecord<TroopTarget, NamedBonusTarget> {
public:
    static constexpr std::string_view kTarget = "troop_target";
    static constexpr std::string_view kTroopQueue = "troop_queue";

    static BonusParams GetParams(const Unit& unit);
    /// Not rounded; never below 0.
    static double ApplyBonuses(const BonusSource& source, double base, std::string_view target, const Unit& unit,
                               const ExtraBonuses& extras = {});
};

} // namespace veldrane
