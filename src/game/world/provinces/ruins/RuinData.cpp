/*
 * Works out what a ruin's upgrade costs and how many sentries it holds once bonuses are applied.
 * Both paths describe the ruin through one set of parameters, run the base value through the
 * dynamic bonuses for their target and round the result the same way.
 */
#include "game/world/provinces/ruins/RuinData.h"

#include "game/city/City.h"
#include "game/items/UlvNamedBonusUtils.h"
#include "game/military/troops/Unit.h"
#include "game/rules/bonuses/BonusSource.h"
#include "game/rules/bonuses/NamedBonus.h"

#include <algorithm>
#include <cmath>

namespace veldrane {

namespace {

// Rounds first, then clamps: 12.9 gives 12, and -0.5 becomes -1 and then 0.
double roundedDown(double value) {
    return std::max(RuinTarget::MINIMUM_COST, std::floor(value));
}

} // namespace

BonusParams RuinTarget::GetParams(const RuinControlPointData& ruin_data, std::string_view item_uid, const Unit* unit) {
    BonusParams params{{"ruin_type", ruin_data.type()}, {"ruin_uid", ruin_data.uid()}, {"ruin_tier", ruin_data.tier()}};
    if (unit) {
        params.set("ruin_unit_uid", unit->uid());
        params.set("ruin_unit_location", unit->location());
    }
    // Without an item the currency tier is set to 0, so the parameter is still there for the
    // bonuses to read.
    if (item_uid.empty())
        params.set("currency_tier", 0);
    else
        UlvNamedBonusUtils::AddResourceParam(params, item_uid);
    return params;
}

RuinTarget::Costs RuinTarget::ApplyItemCostBonuses(const SourceContext& source_context,
                                                   const RuinControlPointData& ruin_data, int level) {
    Costs costs;
    for (const auto& [uid, amount] : ruin_data.level(level).row("costs"_k).values().fields())
        costs[std::string(uid)] = amount.number();
    // These amounts are returned unrounded.
    if (!source_context.getCity())
        return costs;
    // Parameters are rebuilt for each uid, since a bonus may apply to one resource and not
    // another.
    for (auto& [uid, amount] : costs)
        amount = roundedDown(NamedBonus::ApplyDynamicBonuses(source_context.getBonusSource(), amount, COST_TARGET,
                                                             GetParams(ruin_data, uid)));
    return costs;
}

// Passes no item uid, just the unit.
double RuinTarget::ApplyCapBonuses(const City& city, double base_value, const Unit& unit,
                                   const RuinControlPointData& ruin_data) {
    return roundedDown(
        NamedBonus::ApplyDynamicBonuses(city, base_value, SENTRY_TROOP_CAP_TARGET, GetParams(ruin_data, {}, &unit)));
}

} // namespace veldrane
