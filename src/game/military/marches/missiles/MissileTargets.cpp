/*
 * Applies the city's bonuses to a missile's speed, cost, preparation time and cooldown. Each
 * target passes the missile's base value to NamedBonus together with parameters built by
 * MissileTargetParams::Of, then holds the result to a minimum. Cost differs in that it works item
 * by item and adds the item to the parameters.
 */
#include "game/military/marches/missiles/MissileTargets.h"

#include "base/Numbers.h"
#include "game/items/UlvNamedBonusUtils.h"
#include "game/military/marches/Army.h"
#include "game/military/marches/missiles/Missile.h"
#include "game/rules/bonuses/NamedBonus.h"

#include <algorithm>
#include <cmath>

namespace veldrane {

namespace {

/// Costs and times are rounded down, unlike most targets.
double floorAtLeast(double value, double least) {
    // Rounding comes before the minimum: with a least value of 1, 12.9 gives 12 and 0.4 gives 1.
    return std::max(std::floor(value), least);
}

} // namespace

BonusParams MissileTargetParams::Of(const Missile& missile) {
    BonusParams params = Value::map();
    params.set(Key(MISSILE_TYPE_STR), missile.type_str());
    params.set(Key(MISSILE_UID), missile.uid());
    params.set(Key(LEVEL), missile.level());
    return params;
}

double MissileMarchSpeedTarget::ApplyBonuses(const BonusSource& city, const Missile& missile) {
    const double speed = NamedBonus::ApplyDynamicBonuses(city, missile.speed(), TARGET, GetParams(missile));
    return std::max(speed, Army::MIN_MARCH_SPEED);
}

BonusParams MissileCostTarget::GetParams(std::string_view itemUid, const Missile& missile) {
    BonusParams params = MissileTargetParams::Of(missile);
    // The item joins the shared parameters, so the bonuses are worked out for this resource and
    // not for the cost as a whole.
    UlvNamedBonusUtils::AddResourceParam(params, itemUid);
    return params;
}

std::vector<std::pair<std::string, double>> MissileCostTarget::ApplyBonuses(const BonusSource& city,
                                                                            const Missile& missile) {
    std::vector<std::pair<std::string, double>> costs;
    for (const auto& [item, amount] : missile.cost().fields()) {
        const double adjusted =
            NamedBonus::ApplyDynamicBonuses(city, safenumber(amount), TARGET, GetParams(std::string(item), missile));
        // The minimum holds for each item by itself, so an item whose cost is reduced to nothing
        // still stays in the list at MINIMUM_COST.
        costs.emplace_back(std::string(item), floorAtLeast(adjusted, Missile::MINIMUM_COST));
    }
    return costs;
}

double MissilePrepTimeTarget::ApplyBonuses(const BonusSource& city, const Missile& missile) {
    const double time = NamedBonus::ApplyDynamicBonuses(city, missile.preparation_time(), TARGET, GetParams(missile));
    return floorAtLeast(time, Missile::MINIMUM_PREP_TIME);
}

double MissileCooldownTimeTarget::ApplyBonuses(const BonusSource& city, const Missile& missile) {
    const double time = NamedBonus::ApplyDynamicBonuses(city, missile.cooldown_time(), TARGET, GetParams(missile));
    // Bonuses that bring the time to zero or below still leave the minimum cooldown.
    return floorAtLeast(time, Missile::MINIMUM_COOLDOWN_TIME);
}

} // namespace veldrane
