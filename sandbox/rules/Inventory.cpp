#include "sandbox/rules/Inventory.h"

#include "base/Sort.h"
#include "base/Strings.h"
#include "sandbox/rules/Alliances.h"
#include "sandbox/rules/Bonuses.h"
#include "sandbox/rules/CityRules.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace veldrane::sandbox {

namespace {

constexpr double kMostAtOnce = 100'000;

Value itemId(const Call& call, std::string_view uid) {
    return call.row("FavorItem", "uid", uid)["id"];
}

/// Seconds a stack of the item lasts once the player has it; 0 for an item that never runs out.
double lifetime(const Call& call, std::string_view uid) {
    return std::max(0.0, call.row("FavorItem", "uid", uid)["expire_duration"].number());
}

/// A stack of an expiring item is worth nothing from its end on, whatever count it still holds.
bool runOut(const Call& call, std::string_view uid, const Value& stack) {
    return stack && lifetime(call, uid) > 0 && call.now >= stack["expire_ts"].number();
}

} // namespace

double itemCount(const Call& call, std::string_view uid) {
    const Value stack = call.player.record("EmpireInventory", itemId(call, uid).text());
    return runOut(call, uid, stack) ? 0 : stack["item_count"].number();
}

void giveItems(Call& call, std::string_view uid, double count) {
    const Value id = itemId(call, uid);
    const Value stack = call.player.record("EmpireInventory", id.text());
    const double owned = itemCount(call, uid) + count;
    if (owned <= 0) {
        call.player.remove("EmpireInventory", id.text());
        return;
    }
    Value fields{{"item_id", id}, {"item_count", owned}};
    if (const double lasts = lifetime(call, uid); lasts > 0) {
        // A stack starts its time when it is first had (or had again after it ran out); more of it share that end.
        const bool running = stack && !runOut(call, uid, stack) && stack["expire_ts"].number() > 0;
        fields.set("expire_ts", running ? stack["expire_ts"].number() : call.now + lasts);
    }
    call.player.set("EmpireInventory", id.text(), fields);
}

void dropSpoiltItems(Call& call) {
    std::vector<std::string> spoilt;
    for (const auto& [key, stack] : call.player.records("EmpireInventory").fields()) {
        if (stack["expire_ts"].number() <= 0 || call.now < stack["expire_ts"].number())
            continue;
        const Value item = call.findRow("FavorItem", "id", stack["item_id"]);
        if (item && item["expire_duration"].number() > 0)
            spoilt.emplace_back(key);
    }
    for (const std::string& key : spoilt)
        call.player.remove("EmpireInventory", key);
}

void takeItems(Call& call, std::string_view uid, double count) {
    require(itemCount(call, uid) >= count, "userinventorycontroller_not_enough_items");
    giveItems(call, uid, -count);
}

Value requestedItem(const Call& call) {
    return call.row("FavorItem", "id", call.integer("item_id"));
}

double requestedCount(const Call& call, const std::string& name) {
    const double count = call.integer(name, 1);
    require(count >= 1 && count <= kMostAtOnce, "store_invalid_item");
    return count;
}

void payForItems(Call& call, const Value& item, double count) {
    const std::string stores = item["store"].text();
    // The dungeon's potion store sells for gold, as the item store does.
    const bool forGold = strings::contains(stores, "favor") || strings::contains(stores, "dungeon");
    require(item["purchasable"] && (forGold || strings::contains(stores, "alliance")), "item_not_for_sale");
    if (!forGold) {
        // The alliance's store serves its members only, whatever loyalty a player kept from an alliance it left.
        require(Alliances::allianceOf(call, call.player.id()).isPresent(), "alliance_error_not_member");
        return charge(call, {{"cur_loyalty", item["loyalty_cost"].number() * count}});
    }
    charge(call, premiumPrices(call, item, count));
}

namespace {

/// One item's price in a premium currency, with the bonuses that lower it in that currency; at least 1.
double priceIn(const Call& call, const Value& item, std::string_view currency, double base) {
    const BonusParams params = {{"fav_item_type", item["type"]},
                                {"fav_item_tier", item["item_tier"].text()},
                                {"premium_currency_uid", std::string(currency)}};
    const double price = applyBonuses(call, base, "item_favor_cost", params, {}, "fav_item_tier");
    return std::max(BonusCalculator::RoundUp(price), 1.0);
}

} // namespace

double itemPrice(const Call& call, const Value& item) {
    return priceIn(call, item, "cur_favor", item["favor_cost"].number());
}

Value premiumPrices(const Call& call, const Value& item, double count) {
    Value prices = Value::map();
    const Value costs = item["favor_costs"];
    if (!costs.isTable() || costs.empty()) {
        prices.set("cur_favor", itemPrice(call, item) * count);
        return prices;
    }
    // An item priced in several premium currencies costs each of them, each lowered by its own bonuses.
    for (const auto& [currency, amount] : costs.fields())
        prices.set(currency, priceIn(call, item, currency, amount.number()) * count);
    return prices;
}

double coveringPrice(const Call& call, std::string_view type, double value, std::string_view tier) {
    if (!(value >= 1))
        return 0;
    std::vector<Value> offered;
    for (const Value& item : call.content.sheet("FavorItem").items()) {
        if (item["type"] == type && item["value"].number() > 0 && item["purchasable"].truthy() &&
            item["item_tier"].text("") == tier)
            offered.push_back(item);
    }
    if (offered.empty())
        return 0;
    sortBy(offered, [](const Value& item) { return item["value"].number(); });
    const Value& biggest = offered.back();
    const double count = std::floor(value / biggest["value"].number());
    double price = count * itemPrice(call, biggest);
    const double rest = value - count * biggest["value"].number();
    const auto covering =
        std::ranges::find_if(offered, [&](const Value& item) { return item["value"].number() >= rest; });
    if (rest > 0 && covering != offered.end())
        price += itemPrice(call, *covering);
    return price;
}

Value consumeItems(Call& call, std::initializer_list<std::string_view> types, double count) {
    const Value item = requestedItem(call);
    require(std::ranges::find(types, item["type"].text()) != types.end(), "store_invalid_item");
    if (call.flag("buy"))
        payForItems(call, item, count);
    else
        takeItems(call, item["uid"].text(), count);
    return item;
}

Value unlockedObjects(Call& call) {
    Value unlocked = call.player.notes()["unlocked_objects"];
    if (!unlocked.isTable())
        call.player.notes().set("unlocked_objects", unlocked = Value::map());
    return unlocked;
}

void grantUnlockedObject(Call& call, std::string_view kind, std::int64_t id) {
    Value ofKind = unlockedObjects(call)[Key(kind)];
    if (!ofKind.isTable())
        unlockedObjects(call).set(kind, ofKind = Value::map());
    ofKind.set(std::to_string(id), 1);
}

} // namespace veldrane::sandbox
