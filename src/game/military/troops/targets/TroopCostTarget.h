#pragma once

#include "game/rules/bonuses/NamedBonusTarget.h"

#include <optional>

namespace veldrane {

class City;
class Unit;

/// How bonuses change what troops cost to train, keep and heal.
class TroopCostTarget final : public StaticRecord<TroopCostTarget, NamedBonusTarget> {
public:
    static constexpr std::string_view kTarget = "troop_cost";
    static constexpr std::string_view UPKEEP_TARGET = "troop_upkeep";
    static constexpr std::string_view HEAL_TARGET = "troop_heal";
    static constexpr std::string_view INFIRMARY_TARGET = "troop_infirmary_heal";

    /// The resource is a currency's uid or internal name, or any other uid.
    static BonusParams GetParams(const Unit& unit, std::optional<std::string_view> resource = {});
    /// Rounded to the nearest; never below 0.
    static double ApplyBonuses(const BonusSource& source, double cost, const Unit& unit, std::string_view resource,
                               const ExtraBonuses& extras = {});
    /// The upkeep an hour of that many units, rounded once they are multiplied; never below 0.
    static double ApplyUpkeepBonuses(const City& city, double cost, double count, const Unit& unit,
                                     std::string_view resource);
};

} // namespace veldrane
