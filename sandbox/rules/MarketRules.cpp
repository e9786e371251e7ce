/*
 * Runs a market of item bundles for each player, with its own stock and prices. The tick opens it
 * by writing one stock record per bundle and then the event record, whose end time keeps later
 * ticks from filling it again. A purchase finds its stock record by the same key, compares the
 * prices the client expects with the current ones, then charges the player and hands over the
 * items. The registration at the end ties both to the rules, beside what a new player starts with.
 */
#include "base/Printf.h"
#include "sandbox/rules/AllRules.h"
#include "sandbox/rules/CityRules.h"
#include "sandbox/rules/Inventory.h"

#include <cmath>

namespace veldrane::sandbox {

namespace {

constexpr int kEventId = 1;
constexpr int kCityMarketEvent = 11;
constexpr double kMarketSeconds = 7 * 86400;
/// Each purchase raises the price of its bundle by this factor.
constexpr double kDemand = 1.1;
/// Market credits of a new player, for the black markets of the world map.
constexpr double kStartingCredit = 300;

/// The market's pages of bundles.
enum Tab { kResources = 1, kSpeedups = 2, kChests = 3 };

struct Cost {
    const char* currency;
    double amount;
};

/// A bundle's price may ask for a second currency beside the first.
struct Offer {
    const char* item;
    Cost price;
    Cost alsoPrice;
    int stock;
    Tab tab;
};

// The order here sets the priority of the bundles within the market. An empty second price leaves
// its currency null, which means that the bundle costs one currency only.
constexpr Offer kOffers[] = {
    {"pi_speedup_15m", {"cur_favor", 50}, {}, 10, kSpeedups},
    {"pi_stone_10k", {"cur_wood", 9000}, {}, 5, kResources},
    {"pi_settlers_chest", {"cur_favor", 200}, {}, 2, kChests},
    {"pi_speedup_3h", {"cur_favor", 150}, {"cur_wood", 3000}, 3, kSpeedups},
};

// The result maps currency to amount: pi_speedup_3h gives cur_favor 150 and cur_wood 3000,
// pi_speedup_15m just cur_favor 50.
Value pricesOf(const Offer& offer) {
    Value prices{{offer.price.currency, offer.price.amount}};
    if (offer.alsoPrice.currency)
        prices.set(offer.alsoPrice.currency, offer.alsoPrice.amount);
    return prices;
}

/// The order in which the market shows its pages: the chests first.
constexpr Tab kTabOrder[] = {kChests, kResources, kSpeedups};

std::string stockKey(int eventId, int itemId) {
    return formatText("%s.%s.%s", kCityKey, eventId, itemId);
}

/// A fresh market opens whenever the last one has ended, provided that there is something to sell.
void keepMarketOpen(Call& call) {
    const std::string event = std::to_string(kEventId);
    const Value open = call.player.record("GameEventSolo", event);
    // A market that ends exactly now counts as ended, and reopening writes each bundle's stock and
    // starting prices anew.
    if (open["end_ts"].number() > call.now) {
        // Markets opened before the event said where it runs.
        if (!open["province_ids"].isPresent())
            call.player.set("GameEventSolo", event, {{"province_ids", Value::list({1, 2})}});
        return;
    }
    int priority = 0;
    for (const Offer& offer : kOffers) {
        // An offer whose item the content lacks is skipped and uses up no priority, so the numbers
        // run on from 1 without gaps.
        const Value item = call.findRow("FavorItem", "uid", offer.item);
        if (!item)
            continue;
        const Value prices = pricesOf(offer);
        call.player.set("CityMarketInventory", stockKey(kEventId, item["id"].integer()),
                        {{"currency_prices", prices},
                         {"current_prices", deepCopy(prices)},
                         {"last_prices", deepCopy(prices)},
                         {"remaining_count", offer.stock},
                         {"priority", ++priority},
                         {"tab", static_cast<int>(offer.tab)}});
    }
    // With no offer found the event stays unwritten, so the next tick tries again.
    if (priority == 0)
        return;
    // Opened at 1000.7, the market starts at 999, already under way, and ends at 605800.
    call.player.set("GameEventSolo", event,
                    {{"event_id", kEventId},
                     {"event_type", kCityMarketEvent},
                     {"visible_ts", std::floor(call.now) - 1},
                     {"start_ts", std::floor(call.now) - 1},
                     {"end_ts", std::floor(call.now) + kMarketSeconds},
                     {"province_ids", Value::list({1, 2})}});
}

Value purchaseBundle(Call& call) {
    const int itemId = call.integer("catalog_row_id");
    const double count = requestedCount(call, "item_count");
    Value stock = call.player.record("CityMarketInventory", stockKey(call.integer("market_event_id"), itemId));
    require(stock["remaining_count"].number() >= count, "market_sold_out");
    const Value prices = stock["current_prices"];
    // A stale price is answered with the current prices instead of an error, before anything is
    // charged.
    if (!deepEqual(prices, call.json("expected_prices")))
        return {{"result", "price_changed"}, {"prices", prices}};

    // The total covers the whole count, but the price rises once per purchase: three bundles at 50
    // cost 150, and the raised price is 55, not three steps up.
    Value total, raised;
    for (const auto& [currency, price] : prices.fields()) {
        total.set(currency, price.number() * count);
        raised.set(currency, std::round(price.number() * kDemand));
    }
    charge(call, total);
    giveItems(call, call.row("FavorItem", "id", itemId)["uid"].text(), count);
    stock.set("remaining_count", stock["remaining_count"].number() - count);
    stock.set("last_prices", prices);
    stock.set("current_prices", raised);
    return {{"result", "success"}};
}

} // namespace

void addMarketRules(Rules& rules) {
    rules.onNewPlayer.push_back([](Call& call) {
        call.player.set("EmpireMarket", std::to_string(call.player.id()), {{"credit", kStartingCredit}});
        call.player.set("GameFeatureCohort", "Global",
                        {{"ItemDenomFeature", call.now},
                         {"BlackMarketItemTimerFeature", call.now},
                         {"DynamicPricingFeature", call.now}});
    });
    rules.onTick.push_back(keepMarketOpen);
    rules.actions["citymarket/prepare_city_market_data"] = [](Call&) {
        // The pages go out as their numbers, here 3, 1, 2.
        Value tabs = Value::list();
        for (const Tab tab : kTabOrder)
            tabs.push(static_cast<int>(tab));
        return Value{{"tabs", tabs}};
    };
    rules.actions["citymarket/purchase_city_market_bundle"] = purchaseBundle;
}

} // namespace veldrane::sandbox
