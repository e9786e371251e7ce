#pragma once

#include "framework/data/StaticData.h"
#include "game/rules/bonuses/NamedBonusTarget.h"
#include "game/rules/calculator/BonusCalculator.h"

#include <map>

namespace veldrane {

class City;
class SourceContext;
class Unit;

/// A ruin's definition: its type, tier, how it may be fought, and what each of its levels costs and gives.
class RuinControlPointData final : public StaticRecord<RuinControlPointData> {
public:
    int type() const { return integer("type"_k); }
    std::string tier() const { return text("tier"_k); }
    bool able_to_rally() const { return flag("able_to_rally"_k); }
    bool able_to_solo() const { return flag("able_to_solo"_k); }
    /// The record of that level, counted from 1; an empty one past the last.
    Fields level(int level) const { return levelData(level); }
    int maxLevel() const { return levelCount(); }
};

/// A rank of ruins, by uid.
class RuinTierData final : public StaticRecord<RuinTierData> {
public:
    std::string name() const { return text("name"_k); }
};

/// How bonuses change what upgrading a ruin costs and how many sentries it keeps. Both round down and never go below
/// zero.
class RuinTarget final : public StaticRecord<RuinTarget, NamedBonusTarget> {
public:
    static constexpr std::string_view MAX_OWNED_TARGET = "ruin_max_owned";
    static constexpr std::string_view ALLIANCE_MAX_OWNED_TARGET = "alliance_ruin_max_owned";
    static constexpr std::string_view COST_TARGET = "ruin_cost";
    static constexpr std::string_view SENTRY_TROOP_CAP_TARGET = "sentry_cap";
    static constexpr double MINIMUM_COST = 0;

    using Costs = std::map<std::string, double, std::less<>>;

    static BonusParams GetParams(const RuinControlPointData& ruin_data, std::string_view item_uid = {},
                                 const Unit* unit = nullptr);
    /// What upgrading to that level costs, each amount after the bonuses on it; the level's costs as they stand
    /// without a city to read bonuses from.
    static Costs ApplyItemCostBonuses(const SourceContext& source_context, const RuinControlPointData& ruin_data,
                                      int level);
    static double ApplyCapBonuses(const City& city, double base_value, const Unit& unit,
                                  const RuinControlPointData& ruin_data);
};

} // namespace veldrane
