/*
 * Reads a level's yield and capacity and raises both in the same way by the current city's bonus.
 */
#include "game/buildings/model/ProductionItem.h"

#include "game/city/City.h"

#include <cmath>

namespace veldrane {

namespace {

CountMap raised(CountMap amounts, const std::optional<std::string>& bonusUid) {
    const Ref<City> city = bonusUid ? City::current() : nullptr;
    // The bonus is a fraction: 0.25 turns 10 into floor(12.5) = 12. Without a uid or a current
    // city the factor is 1.
    const double factor = 1 + (city ? city->getCityBonus(*bonusUid) : 0);
    for (auto& [uid, amount] : amounts)
        amount = std::floor(amount * factor);
    return amounts;
}

} // namespace

CountMap ProductionItem::getRate(int level) const {
    return raised(levelData(level).counts("prod_rate"_k), nonEmptyText("production_bonus_uid"_k));
}

CountMap ProductionItem::getCapacity(int level) const {
    return raised(levelData(level).counts("prod_cap"_k), nonEmptyText("capacity_bonus_uid"_k));
}

} // namespace veldrane
