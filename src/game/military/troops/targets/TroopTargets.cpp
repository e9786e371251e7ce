/*
 * Turns a unit into bonus cases and applies the matching bonuses to its cost, upkeep, training
 * time, healing time and the healing capacity of a location. TroopTarget::GetParams supplies the
 * base cases, and the cost and time targets add their own on top before asking NamedBonus for the
 * result. Costs and upkeep are rounded to whole numbers, while times keep their fractions. Upkeep
 * is the special case, since hero bonuses of the city join the calculation in up to three stages.
 */
#include "game/city/City.h"
#include "game/items/UlvNamedBonusUtils.h"
#include "game/military/troops/Unit.h"
#include "game/military/troops/targets/TroopCostTarget.h"
#include "game/military/troops/targets/TroopHealCapacityTarget.h"
#include "game/military/troops/targets/TroopTarget.h"
#include "game/military/troops/targets/TroopTimeTarget.h"
#include "game/rules/bonuses/NamedBonus.h"

#include <algorithm>
#include <cmath>

namespace veldrane {

namespace {

/// Upkeep in the currencies above this tier is left to the target's own rows.
constexpr int kHighestReducedUpkeepTier = 2;

} // namespace

BonusParams TroopTarget::GetParams(const Unit& unit) {
    return BonusParams{{"type", Unit::getType(unit.type())},
                       {"category", unit.sub_type()},
                       {"location", unit.location()},
                       {"tier", unit.tier()}};
}

double TroopTarget::ApplyBonuses(const BonusSource& source, double base, std::string_view target, const Unit& unit,
                                 const ExtraBonuses& extras) {
    return std::max(0.0, NamedBonus::ApplyDynamicBonuses(source, base, target, GetParams(unit), extras));
}

BonusParams TroopCostTarget::GetParams(const Unit& unit, std::optional<std::string_view> resource) {
    BonusParams params = TroopTarget::GetParams(unit);
    // Without a resource the params hold just the unit's cases.
    if (resource)
        UlvNamedBonusUtils::AddResourceParam(params, *resource);
    return params;
}

double TroopCostTarget::ApplyBonuses(const BonusSource& source, double cost, const Unit& unit,
                                     std::string_view resource, const ExtraBonuses& extras) {
    const double adjusted = NamedBonus::ApplyDynamicBonuses(source, cost, kTarget, GetParams(unit, resource), extras);
    // Halves round away from zero, so 2.5 becomes 3, and a cost pushed below zero ends at 0.
    return std::max(0.0, std::round(adjusted));
}

double TroopCostTarget::ApplyUpkeepBonuses(const City& city, double cost, double count, const Unit& unit,
                                           std::string_view resource) {
    const BonusParams params = GetParams(unit, resource);
    // The unit's own cases hold no currency tier, so this relies on the params having been built
    // with the resource.
    const bool isReduced = params["currency_tier"_k].number() <= kHighestReducedUpkeepTier;
    const double reduction = city.getHeroBonus("upkeep_reduction");
    ExtraBonuses extras;
    if (isReduced) {
        NamedBonus::AddBonusValue(extras, NamedBonusFormula::CAPPED_REDUCTION_1, reduction);
        NamedBonus::AddBonusInfo(extras, "upkeep_reduction2", NamedBonusFormula::kMultiplicative);
    }
    double upkeep = NamedBonus::ApplyDynamicBonuses(city, cost, UPKEEP_TARGET, params, extras);
    // This stage divides the engine's result instead of joining the extras. The first reduction
    // counts only for its part above 0.5: with third at 0.2, a reduction of 0.3 gives a divisor of
    // 1.4, and a reduction of 0.7 gives 1.8, so an upkeep of 9 falls to 5.
    if (const double third = city.getHeroBonus("upkeep_reduction3"); isReduced && third > 0)
        upkeep /= 1 + 2 * (third + std::max(0.5, reduction) - 0.5);
    // Rounding waits until the count is multiplied in. An upkeep of 0.4 for 10 units comes to 4,
    // where rounding per unit would give 0.
    return std::max(0.0, std::round(upkeep * count));
}

BonusParams TroopTimeTarget::GetParams(const Unit& unit) {
    BonusParams params = TroopTarget::GetParams(unit);
    UlvNamedBonusUtils::AddSpeedupTierParam(params, unit, 0);
    return params;
}

double TroopTimeTarget::ApplyTrainBonuses(const BonusSource& source, double time, const Unit& unit,
                                          const ExtraBonuses& extras) {
    return std::max(0.0, NamedBonus::ApplyDynamicBonuses(source, time, kTarget, GetParams(unit), extras));
}

double TroopTimeTarget::ApplyHealBonuses(const BonusSource& source, double time, const Unit& unit,
                                         const ExtraBonuses& extras, bool isInfirmary) {
    const std::string_view target = isInfirmary ? kInfirmaryTarget : kHealTarget;
    return std::max(0.0, NamedBonus::ApplyDynamicBonuses(source, time, target, GetParams(unit), extras));
}

double TroopHealCapacityTarget::ApplyBonuses(const BonusSource& city, double base, std::string_view location) {
    return RoundUp(NamedBonus::ApplyDynamicBonuses(city, base, kTarget, BonusParams{{"location", location}}));
}

} // namespace veldrane
