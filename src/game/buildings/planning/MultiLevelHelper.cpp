/*
 * Checks the combined needs of a multi-level upgrade against what the player owns, and picks
 * speed-up items to cover a given time. The choice works on sorted lists cached by types, sub-type
 * and tier, which the inventory listener clears, so it should be connected while choices are made.
 * The check and the time limit read current counts and do not use that cache.
 */
#include "game/buildings/planning/MultiLevelHelper.h"

#include "base/Json.h"
#include "base/Sort.h"
#include "game/city/City.h"
#include "game/items/EmpireInventory.h"
#include "game/items/catalogue/FavorItem.h"
#include "game/rules/requirements/Requirements.h"

namespace veldrane::MultiLevelHelper {

namespace {

struct Stock {
    const FavorItem* item;
    double count;

    BigNumber time() const { return BigNumber(item->value()) * count; }
};

struct SortedSpeedups {
    std::vector<Stock> stocks;
    BigNumber total_time;
};

struct SpeedupCache {
    /// By item types, sub-type and tier.
    std::map<std::tuple<ItemTypes, std::string, std::string>, SortedSpeedups> lists;
    Connection invalidation;
};

// Ids without a catalogue item are dropped. The rest come out ordered by id, which a stable sort
// keeps among equal items.
std::vector<Stock> stocksOf(const std::map<int, double>& countsById) {
    std::vector<Stock> stocks;
    for (const auto& [id, count] : countsById) {
        if (const FavorItem* item = FavorItem::Get(id))
            stocks.push_back({item, count});
    }
    return stocks;
}

/// Of two equal items the more special goes first, so that the general one is kept. Not a strict weak order.
bool isSpentBefore(const FavorItem& a, const FavorItem& b, std::string_view subType) {
    if (a.value() != b.value())
        return a.value() > b.value();
    // Two different types that are both not research speed-ups tie whatever their sub-types, while
    // items of one type are ranked by sub-type. Such ties do not carry over from pair to pair, so
    // std::sort must not be given this order.
    if (a.type() != b.type())
        return a.type() == FavorItem::kTypeEmpireResearchSpeedup;
    return a.subType() == subType && b.subType() != subType;
}

// The reference points into the cache and holds only until ClearSpeedupCache() runs.
const SortedSpeedups& sortedSpeedups(const ItemTypes& types, const std::string& subType, const std::string& tierUid) {
    const auto [entry, isNew] = Runtime::get<SpeedupCache>().lists.try_emplace({types, subType, tierUid});
    SortedSpeedups& list = entry->second;
    if (!isNew)
        return list;

    list.stocks = stocksOf(EmpireInventory::CountItemsOfType(types, subType, tierUid));
    // Keeps a zero out of the later division by the item's value. The total is summed afterwards,
    // so it matches the list.
    std::erase_if(list.stocks, [](const Stock& stock) { return stock.item->value() < 1; });
    stableSort(list.stocks, [&](const Stock& a, const Stock& b) { return isSpentBefore(*a.item, *b.item, subType); });
    for (const Stock& stock : list.stocks)
        list.total_time += stock.time();
    return list;
}

// Spare time in one tier does not help another. The result holds the shortfall: a need of 500 with
// 300 owned gives 200.
void checkTimes(const BigAmounts& times, const BigAmounts& limit, CheckResult& result) {
    for (const auto& [tier, need] : times) {
        const auto owned = limit.find(tier);
        const BigNumber shortfall = owned == limit.end() ? need : need - owned->second;
        if (shortfall > BigNumber())
            result.time[tier] = shortfall;
    }
}

bool checkRequirements(const CountMap& requirements, CheckResult& result) {
    if (requirements.empty())
        return true;
    const RequirementResult check = Requirements::checkRequirements(requirements);
    for (const auto& [key, row] : check.resolved) {
        if (!row.passed)
            result.requirements[row.uid] = row.need;
    }
    return check.passed();
}

} // namespace

// Without this connection the cache would go on giving counts from before an inventory change.
void AddListener() {
    Runtime::get<SpeedupCache>().invalidation = EmpireInventory::_addClassListener(ClearSpeedupCache);
}

void RemoveListener() {
    Runtime::get<SpeedupCache>().invalidation.disconnect();
}

void ClearSpeedupCache() {
    Runtime::get<SpeedupCache>().lists.clear();
}

BigAmounts GetTimeLimit(const ItemTypes& types) {
    BigAmounts limit;
    for (const Stock& stock : stocksOf(EmpireInventory::CountItemsOfType(types)))
        limit[stock.item->itemTier()] += stock.time();
    return limit;
}

// Spends the largest items first: for 120, with one 60, one 30 and five 10s, it takes the 60, the
// 30 and three 10s. If the whole list is too little, all of it is returned, so a choice is no
// proof that the time is covered.
SpeedupChoice GetSpeedupItemsToCoverValue(BigNumber value, const ItemTypes& types, const std::string& sub_type,
                                          const std::string& tier_uid) {
    const SortedSpeedups& list = sortedSpeedups(types, sub_type, tier_uid);
    SpeedupChoice choice;
    BigNumber smallerItemsTime = list.total_time;
    for (const Stock& stock : list.stocks) {
        const BigNumber each = stock.item->value();
        const BigNumber used = std::min(value / each, BigNumber(stock.count));
        value -= each * used;
        // Takes off the whole stock, used or not, which leaves the time of the stocks still to
        // come.
        smallerItemsTime -= stock.time();

        // With 20 left and only 15 in the smaller stocks, one more of this item is taken and the
        // smaller ones are left alone.
        const bool needsOneMore = smallerItemsTime < value && used < stock.count;
        if (const double count = used.toScalar() + (needsOneMore ? 1 : 0); count > 0)
            choice[stock.item->id()] = count;
        if (needsOneMore)
            break;
    }
    return choice;
}

BigNumber AccumulateSpeedupTime(const SpeedupChoice& speedup_items, std::string_view tier_uid) {
    BigNumber total;
    for (const Stock& stock : stocksOf(speedup_items)) {
        if (stock.item->itemTier() == tier_uid)
            total += stock.time();
    }
    return total;
}

CheckResult CheckNeeds(Needs& needs, const BigAmounts& time_limit, const CountMap& named_bonus_provided_in_same_tree) {
    CheckResult result;
    checkTimes(needs.time, time_limit, result);

    // Changes the caller's needs, and has to precede the requirement check. Only an equal amount
    // counts as provided: a bonus of 5 does not remove a need of 3.
    std::erase_if(needs.requirements, [&](const auto& requirement) {
        const auto provided = named_bonus_provided_in_same_tree.find(requirement.first);
        return provided != named_bonus_provided_in_same_tree.end() && provided->second == requirement.second;
    });
    const bool requirementsMet = checkRequirements(needs.requirements, result);

    // Unlike time, items and resources report the whole need: 10 needed with 4 owned gives 10, not
    // 6.
    for (const auto& [uid, need] : needs.items) {
        if (need > EmpireInventory::CountItem(uid))
            result.items[uid] = need;
    }
    for (const auto& [uid, need] : needs.resources) {
        if (need > City::current()->getResourceByUID(uid))
            result.resources[uid] = need;
    }
    result.ok = requirementsMet && result.time.empty() && result.items.empty() && result.resources.empty();
    return result;
}

// A zero is skipped so that it leaves no entry behind.
void AccrueAmountAsBignumber(BigAmounts& dest, const std::string& key, double value) {
    if (value != 0)
        dest[key] += value;
}

BigAmounts ConvertCostsToBignumbers(const CountMap& costs) {
    return {costs.begin(), costs.end()};
}

// The groups are flattened into one object keyed by item id, with the counts as strings.
std::string GetSpeedupsJson(const std::map<std::string, SpeedupChoice>& info) {
    Value counts = Value::map();
    for (const auto& [group, choice] : info) {
        for (const auto& [id, count] : choice)
            counts.set(std::to_string(id), BigNumber(count).toString());
    }
    return json::encode(counts);
}

std::string GetCostsJson(const Needs& info) {
    Value amounts = Value::map();
    for (const BigAmounts* costs : {&info.resources, &info.items}) {
        for (const auto& [uid, amount] : *costs)
            amounts.set(uid, amount.toString());
    }
    return json::encode(amounts);
}

} // namespace veldrane::MultiLevelHelper
