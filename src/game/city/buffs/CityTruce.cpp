/*
 * Measures the time left on the peace shield and prices buying or extending it. A price starts
 * from the row that matches the tier and the stronghold level, adds a fixed cost and then a cost
 * for each hour not yet paid for, and is finally divided by the city's cost reduction. The time
 * left on a running shield of the same tier decides which hours those are.
 */
#include "game/city/buffs/CityTruce.h"

#include "base/Numbers.h"
#include "framework/data/SheetConstants.h"
#include "game/buildings/model/Building.h"
#include "game/city/City.h"
#include "game/city/Empire.h"
#include "game/rules/calculator/BonusCalculator.h"
#include "platform/app/ServerTime.h"

#include <cmath>

namespace veldrane {

namespace {

constexpr double kHour = 3600;

/// Rounds every amount up after dividing it.
CountMap divided(CountMap costs, double divisor) {
    for (auto& [uid, amount] : costs)
        amount = BonusCalculator::RoundUp(amount / divisor);
    return costs;
}

} // namespace

double CityTruce::getRawRemainingTime() const {
    // With an end at 10000 and an extension end at 8000, this stays at 2000 until server time
    // passes 8000, then falls to 0.
    return std::max(0.0, getEndTime() - std::max(serverTime(), number("extension_end_ts"_k)));
}

int CityTruce::getRawRemainingTimeHrs() const {
    return toInt(std::ceil(getRawRemainingTime() / kHour));
}

std::string CityTruce::getIcon() const {
    return SheetConstants::Get("CITY", "CITY_TRUCE_ICON" + std::to_string(tier()), "buff_peace_icon.png");
}

const CityTruceCost* CityTruceCost::GetCurrentTruceInfo(int tier) {
    const int stronghold = City::current()->highestLevelForBuilding(Building::kStrongholdUid);
    const CityTruceCost* best = nullptr;
    for (const CityTruceCost* prices : GetAll()) {
        // With rows for levels 1, 5 and 10, a stronghold of level 7 gets the row for 5. Null is
        // left when the tier has no row at or below the stronghold's level.
        if (prices->tier() == tier && prices->level() <= stronghold && (!best || prices->level() > best->level()))
            best = prices;
    }
    return best;
}

CountMap CityTruceCost::_GetCostFor(int hour, const CityTruceCost& prices) {
    if (hour <= prices.integer("low_range_cap"_k))
        return prices.counts("low_range_cost"_k);
    // Both caps are inclusive: with caps 8 and 24, hour 8 is low, 9 to 24 are mid and 25 is high.
    // The upper limit on hours is checked in GetCostFor, not here.
    return prices.counts(hour <= prices.integer("mid_range_cap"_k) ? "mid_range_cost"_k : "high_range_cost"_k);
}

std::optional<CountMap> CityTruceCost::GetCostFor(int hours, int tier) {
    const CityTruceCost* prices = GetCurrentTruceInfo(tier);
    const Ref<CityTruce> running = CityTruce::GetCurrentTruce();
    // A running shield of another tier counts as no time left, so the full activation price
    // applies.
    const double remaining = running && running->tier() == tier ? running->getRawRemainingTime() : 0;
    if (!prices || hours > prices->high_range_cap() || hours * kHour <= remaining)
        return std::nullopt;

    // With 9000 seconds left and 5 hours wanted, 3 hours are covered, the loop charges hours 4 and
    // 5, and the remaining 30 minutes are charged separately, which makes up the 2.5 hours added.
    const int covered = toInt(std::ceil(remaining / kHour));
    CountMap total = prices->counts(remaining > 0 ? "extension_cost"_k : "activation_cost"_k);
    for (int hour = covered + 1; hour <= hours; ++hour)
        Counts::accumulate(total, _GetCostFor(hour, *prices));
    // The rest of the hour that has begun is charged in the band of the hour before it.
    if (const double minutes = std::ceil((covered * kHour - remaining) / 60); minutes > 0)
        Counts::accumulate(total, divided(Counts::multiplied(_GetCostFor(covered - 1, *prices), minutes), 60));

    const std::string reduction =
        "tier_" + std::to_string(tier) + std::string(CityTruce::TIER_COST_REDUCTION_MULTI_POSTFIX);
    // The bonus divides instead of subtracting: at 0.25, an amount of 100 becomes 80.
    return divided(total, 1 + City::current()->getBonusValue(reduction));
}

TruceCurrencies CityTruceCost::GetAllPossibleCosts(int tier) {
    TruceCurrencies currencies;
    const CityTruceCost* prices = GetCurrentTruceInfo(tier);
    if (!prices)
        return currencies;
    for (const Key column :
         {"activation_cost"_k, "extension_cost"_k, "low_range_cost"_k, "mid_range_cost"_k, "high_range_cost"_k}) {
        for (const auto& [uid, amount] : prices->counts(column)) {
            if (amount == 0)
                continue;
            currencies.costs[uid] += amount;
            // The first column that names a currency fixes its place. Zero amounts are skipped
            // above, so they take up no place.
            currencies.order.try_emplace(uid, static_cast<int>(currencies.order.size()) + 1);
        }
    }
    return currencies;
}

int CityTruceCost::GetMaxTier() {
    int highest = 1;
    for (const CityTruceCost* prices : GetAll())
        highest = std::max(highest, prices->tier());
    return highest;
}

} // namespace veldrane
