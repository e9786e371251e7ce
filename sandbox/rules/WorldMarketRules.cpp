/*
 * Runs a recurring market event in which heroes march to a market, beat a guardian and buy from a
 * limited stock. On ticks showEvent places missing markets, opens a new event when the last is
 * over and shows it to the player. goToMarket spends energy and sends the march; settle decides on
 * arrival whether the hero turns back or enters; leave undoes what enter did. Market, stock and
 * occupancy are shared by the kingdom, while guardian health and entry state belong to each
 * player, all filed under the same market key.
 */
#include "game/military/marches/maths/MarchTypes.h"
#include "sandbox/rules/AllRules.h"
#include "sandbox/rules/Bonuses.h"
#include "sandbox/rules/CityRules.h"
#include "sandbox/rules/HeroRules.h"
#include "sandbox/rules/Inventory.h"
#include "sandbox/rules/MapRules.h"
#include "sandbox/rules/Marches.h"
#include "sandbox/rules/WorldLayout.h"
#include "sandbox/rules/WorldMarkets.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace veldrane::sandbox {
namespace {

using namespace WorldLayout;

/// The kingdom's market event, among the other kingdom-wide events of the players' "gameevents".
constexpr int kEventId = 2;
constexpr int kMarketEventType = 9;
constexpr double kEventSeconds = 7 * 86400;
/// One market in each province, a few tiles south of its wonder.
constexpr int kModelId = 1;
// Tiles south of the wonder where the search for a place begins. It is more than the default
// wonder area of 2, since tiles inside the area are refused.
constexpr int kReach = 6;
constexpr const char* kObjectUid = "wmo_black_market";
constexpr std::size_t kHistoryLength = 50;

enum class MarketState { Open = 2 };
// Where a player's hero stands with one market: Pending from setting out until arrival, then
// Inside, or Outside again if turned back. The numbers are stored in the player's records, and
// purchases are tied to Inside.
enum class Entry { Outside = 0, Pending = 1, Inside = 3 };

constexpr std::string_view kCatalogUpdate = "EVENT_MARKET_CATALOG_UPDATE";
constexpr std::string_view kInventoryUpdate = "EVENT_MARKET_INVENTORY_UPDATE";
constexpr std::string_view kItemUpdate = "EVENT_MARKET_INVENTORY_ITEM_UPDATE";
constexpr std::string_view kGeneralUpdate = "EVENT_MARKET_GENERAL_UPDATE";

const std::string kHeroMarket(WorldMapArmyGlobals::type::HERO_MARKET);
const std::string kBusy = "busy";
const std::string kCredit = "cur_credit";

struct Ware {
    const char* item;
    const char* currency;
    double price;
    /// The stock of each event, which the price steps count from.
    int count;
};
constexpr Ware kWares[] = {
    {"pi_speedup_15m", "cur_credit", 60, 10},
    {"pi_food_1k", "cur_credit", 20, 20},
    {"pi_wood_1k", "cur_credit", 20, 20},
};
/// The price rises by half once half the stock is sold, and doubles once four fifths are.
constexpr double kPriceChange1 = 0.5;
constexpr double kMultiplier1 = 1.5;
// Both price changes are shares of the stock that is left, not of what is sold: 0.2 left means
// four fifths are gone.
constexpr double kPriceChange2 = 0.2;
constexpr double kMultiplier2 = 2;

// Province 1 and model 1 give "1.1". The same key names the market's record, the player's entry to
// it and its topic, and begins its stock keys, so a change of format touches them all.
std::string marketKey(int province, int model) {
    return std::to_string(province) + "." + std::to_string(model);
}

std::string marketKeyOf(const Value& tile) {
    return marketKey(tile["province_id"].integer(), tile["market_model_id"].integer());
}

std::string topicOf(const std::string& key) {
    return "market." + key;
}

// Needs just the content, not a call, because the markets are also placed when a kingdom is
// created. It gives the first matching row, or an empty value.
Value rowOf(ContentServer& content, const std::string& sheet, Key field, const Value& value) {
    for (const Value& row : content.sheet(sheet).items())
        if (row[field] == value)
            return row;
    return {};
}

Value marketObject(ContentServer& content) {
    return rowOf(content, "WorldMapObjects", "uid", kObjectUid);
}

// The map object points to its guardian by ref_uid. An object that was not found gives an empty
// guardian, which placeMarkets takes as content without markets.
Value guardianOf(ContentServer& content, const Value& object) {
    return object ? rowOf(content, "WorldMapCombatObjects", "uid", object["ref_uid"]) : Value();
}

// The pointer leads into kWares itself, and purchaseItem relies on that to work out the ware's
// position. It is null for an item that the market does not sell.
const Ware* wareOf(const Value& item) {
    for (const Ware& ware : kWares)
        if (item["uid"] == ware.item)
            return &ware;
    return nullptr;
}

/// The first free tile, ring by ring, from a few tiles south of the province's wonder.
std::optional<Place> marketPlace(Kingdom& kingdom, int province) {
    // The market is placed relative to the wonder, so a province without one gets no market.
    const Value wonder = kingdom.record("wonder", std::to_string(province));
    if (!wonder)
        return std::nullopt;
    const Point centre = pointOf({province, wonder["chunk_id"].integer(), wonder["tile_id"].integer()});
    const Point from{centre.x, centre.y + kReach};
    // Ring 0 is the starting tile itself. Points beyond the province's edge come back empty from
    // placeAt and are passed over.
    for (int ring = 0; ring < std::max(kProvinceWidth, kProvinceHeight); ++ring) {
        for (int y = from.y - ring; y <= from.y + ring; ++y) {
            for (int x = from.x - ring; x <= from.x + ring; ++x) {
                const auto place = distance({x, y}, from) == ring ? placeAt(province, {x, y}) : std::nullopt;
                // Being free for a city is not enough: such a tile may still have a record with
                // nothing standing on it. The market asks for a tile with no record at all, so its
                // own does not mix with another.
                if (place && isFreeForCity(kingdom, *place) && !kingdom.record("tile", tileKey(*place)))
                    return place;
            }
        }
    }
    return std::nullopt;
}

/// Puts the markets on the map, where they are not yet.
void placeMarkets(Kingdom& kingdom, ContentServer& content, double now) {
    const Value object = marketObject(content);
    const Value guardian = guardianOf(content, object);
    if (!guardian)
        return;
    // Just the provinces where cities settle get a market, here 1 and 2; the other mapped
    // provinces are left out.
    for (int province = 1; province <= kProvinceCount; ++province) {
        const std::string key = marketKey(province, kModelId);
        // Makes the whole method repeatable: showEvent calls it on ticks, and a market that stands
        // keeps its place and its occupancy.
        if (kingdom.record("market", key))
            continue;
        // When no tile is found nothing is recorded, so a later call tries this province again.
        const std::optional<Place> place = marketPlace(kingdom, province);
        if (!place)
            continue;
        kingdom.set("market", key,
                    {{"province_id", province},
                     {"id", kModelId},
                     {"chunk_id", place->chunk},
                     {"tile_id", place->tile},
                     {"occupancy", 0},
                     {"market_state", static_cast<int>(MarketState::Open)}});
        kingdom.set("tile", tileKey(*place),
                    {{"province_id", province},
                     {"chunk_id", place->chunk},
                     {"tile_id", place->tile},
                     {"overlay", static_cast<int>(Overlay::Market)},
                     {"object_id", object["id"]},
                     {"event_id", kEventId},
                     {"market_model_id", kModelId},
                     {"market_state", static_cast<int>(MarketState::Open)},
                     {"max_health", guardian["max_health"].number(1)},
                     {"last_updated", 0}});
        // A time of 0 means that the kingdom is just being created, and the tile is then recorded
        // without being published.
        if (now > 0)
            publishTile(kingdom, *place, now);
    }
}

Value currentEvent(Kingdom& kingdom) {
    return kingdom.record("market_event", std::to_string(kEventId));
}

/// A fresh event, with fresh stock in every market, opens whenever the last one has ended.
void keepEventOpen(Kingdom& kingdom, ContentServer& content, double now) {
    // An event that ends exactly now counts as over, in step with eventRuns, which no longer sees
    // it as running at that moment.
    if (currentEvent(kingdom)["end_time"].number() > now)
        return;
    // eventRuns wants the start to lie strictly before now, so the event is dated back a little
    // and runs at once. At 1000.5 it starts at 999 and ends at 605799.
    const double start = std::floor(now) - 1;
    kingdom.set("market_event", std::to_string(kEventId), {{"start_time", start}, {"end_time", start + kEventSeconds}});
    // Stock is set, not added to, so what was left unsold does not carry over. A ware without a
    // row in FavorItem gets no stock.
    for (const Value& market : kingdom.records("market")) {
        const std::string key = marketKey(market["province_id"].integer(), market["id"].integer());
        for (const Ware& ware : kWares)
            if (const Value item = rowOf(content, "FavorItem", "uid", ware.item))
                kingdom.set("market_stock", key + "." + item["id"].toString(), {{"remaining_count", ware.count}});
    }
}

bool eventRuns(Kingdom& kingdom, double now) {
    const Value event = currentEvent(kingdom);
    return event["start_time"].number() < now && now < event["end_time"].number();
}

bool dynamicPricing(const Call& call) {
    // The cohort holds the moment from which the feature applies to the player; without it the
    // price stays fixed.
    const Value since = call.player.record("GameFeatureCohort", "Global")["DynamicPricingFeature"];
    return since.isPresent() && since.number() <= call.now;
}

// Example for a ware of 60 with a stock of 10: with 10 to 6 left it costs 60, with 5 to 3 left 90,
// and with 2 or 1 left 120.
double priceFor(const Call& call, const Ware& ware, double remaining) {
    if (!dynamicPricing(call))
        return ware.price;
    // A sold-out ware is priced as its last piece.
    const double left = remaining > 0 ? remaining : 1;
    // The smaller share must be tested first, since 2 left also passes the test for half the
    // stock. The floor keeps prices whole, and the minimum of 1 keeps a cheap ware from becoming
    // free.
    if (left <= std::floor(ware.count * kPriceChange2))
        return std::max(1.0, std::floor(ware.price * kMultiplier2));
    if (left <= std::floor(ware.count * kPriceChange1))
        return std::max(1.0, std::floor(ware.price * kMultiplier1));
    return ware.price;
}

Value general(Kingdom& kingdom, const std::string& key) {
    const Value market = kingdom.record("market", key);
    return {{"province_id", market["province_id"]},
            {"id", market["id"]},
            {"chunk_id", market["chunk_id"]},
            {"tile_id", market["tile_id"]},
            {"occupancy", market["occupancy"].integer()},
            {"market_state", market["market_state"]}};
}

// The priority is the ware's place in the order of kWares, counted from 1.
Value stockEntry(Kingdom& kingdom, const std::string& key, const Value& item, int priority) {
    return {{"market_item_id", item["id"]},
            {"remaining_count", kingdom.record("market_stock", key + "." + item["id"].toString())["remaining_count"]},
            {"priority", priority}};
}

/// What the client keeps of a market: its general record, its catalogue of prices and its stock.
void tellMarket(Call& call, Player& player, const std::string& key) {
    const Value market = general(call.kingdom, key);
    Value catalog = Value::map();
    Value inventory = Value::map();
    int priority = 0;
    for (const Ware& ware : kWares) {
        const Value item = call.findRow("FavorItem", "uid", ware.item);
        if (!item)
            continue;
        // The catalogue gives the base price with the steps and factors, not the price of the
        // moment. The current stock goes out beside it in the inventory.
        catalog.set(item["id"].toString(), {{"price", ware.price},
                                            {"count", ware.count},
                                            {"price_change_1", kPriceChange1},
                                            {"price_change_2", kPriceChange2},
                                            {"multiplier_1", kMultiplier1},
                                            {"multiplier_2", kMultiplier2},
                                            {"currency_type", ware.currency}});
        inventory.set(item["id"].toString(), stockEntry(call.kingdom, key, item, ++priority));
    }
    player.pushEvent(std::string(kCatalogUpdate), {{"market", market}, {"catalog", catalog}});
    player.pushEvent(std::string(kInventoryUpdate), {{"market", market}, {"inventory", inventory}});
    player.pushEvent(std::string(kGeneralUpdate), {{"market", market}});
}

/// The market that the player's hero is inside, by its key; empty outside every market.
std::string marketInside(const Player& player) {
    // Gives the first market found. goToMarket refuses to send a hero while this finds one.
    for (const auto& [key, entry] : player.records("EmpireMarketData").fields())
        if (entry["entry_state"].integer() == static_cast<int>(Entry::Inside))
            return std::string(key);
    return {};
}

/// The hero sets out for the market on the tile. Where the guardian still stands for this player, the hero spends
/// the energy of one blow on it, or all its energy with `full_energy`, and goes in only if the blows fell it.
Value goToMarket(Call& call) {
    const Value tile = call.kingdom.record("tile", call.text("tile_key"));
    // The checks here, including the one for energy further down, come before the first write, so
    // a refused order costs the player nothing.
    require(WorldMarkets::isMarket(tile), "marchcontroller_invalid_target");
    require(eventRuns(call.kingdom, call.now), "market_closed_tip");
    const std::optional<Place> origin = cityPlace(call);
    require(origin.has_value(), "world_march_no_city");
    const Place place{tile["province_id"].integer(), tile["chunk_id"].integer(), tile["tile_id"].integer()};
    require(origin->province == place.province, "market_not_on_home_province");
    requireMarchSlot(call.player);
    const Value hero = requireFreeHero(call);
    const std::string key = marketKeyOf(tile);
    require(marketInside(call.player).empty(), "marchcontroller_invalid_target");

    // The guardian stands again for each event.
    const Value entry = call.player.record("EmpireMarketData", key);
    const Value event = currentEvent(call.kingdom);
    const double most = tile["max_health"].number(1);
    // Health carries over just within one event: the stored value counts if it was saved under the
    // same start time, otherwise the guardian is back at full health.
    const double health = entry["event_start"] == event["start_time"] ? entry["health"].number(most) : most;
    int blows = 0;
    // A guardian that already fell in this event costs no energy: blows stays 0 and the hero walks
    // in on arrival.
    if (health > 0) {
        const Value object = call.findRow("WorldMapObjects", "id", tile["object_id"]);
        const double cost = heroAttackCost(call, object);
        const double energy = heroEnergy(call, hero);
        require(energy >= cost, "hero_not_enough_energy");
        // The cast rounds down: energy 25 at a cost of 10 gives 2 blows and leaves 5. Testing the
        // cost first avoids a division by zero; a free attack is a single blow.
        blows = call.flag("full_energy") && cost > 0 ? static_cast<int>(energy / cost) : 1;
        // Energy is stored multiplied by 3600, next to the time it was worked out, so 5 left is
        // written as 18000.
        call.player.set("hero", std::to_string(hero["id"].integer()),
                        {{"energy_x_3600", (energy - cost * blows) * 3600}, {"energy_updated_ts", call.now}});
    }
    // The troops are an empty map, as the hero travels alone.
    Value march = newMarch(call, kHeroMarket, *origin, place, Value::map(), hero["id"].integer());
    // The energy is paid now but the blows land on arrival, so their number travels with the march
    // for settle to read.
    march.set("market_blows", blows);
    saveMarch(call.kingdom, call.player, march, call.now);
    tellMarchSent(call.player, march);
    // settle turns the march back if this entry is missing, so it must exist before arrival. The
    // event's start is saved with the health so that the next visit can tell whether that health
    // still counts.
    call.player.set("EmpireMarketData", key,
                    {{"entry_state", static_cast<int>(Entry::Pending)},
                     {"health", health},
                     {"max_health", most},
                     {"event_start", event["start_time"]}});
    return march["army_id"];
}

/// The hero is inside: its march stays on the tile until it is recalled or the event ends.
void enter(Call& call, Player& owner, Value march, const std::string& key) {
    march.set("state", kBusy);
    march.set("start_time", call.now);
    // The end of the event becomes the march's next due time. When settle then meets the march in
    // its busy state, it sends the hero home.
    march.set("dest_time", currentEvent(call.kingdom)["end_time"]);
    saveMarch(call.kingdom, owner, march, call.now);
    owner.set("EmpireMarketData", key,
              {{"entry_state", static_cast<int>(Entry::Inside)},
               {"army_city_id", Value(kCityKey).integer()},
               {"army_id", march["army_id"]}});
    // Raised here and lowered in leave, so a hero who goes in must also go out through leave or
    // the count stays too high. It is changed before tellMarket, so the player's own message
    // already counts the hero.
    call.kingdom.set("market", key, {{"occupancy", call.kingdom.record("market", key)["occupancy"].integer() + 1}});
    // From here on the player follows the market's topic, which carries changes of stock and
    // occupancy, until leave ends it.
    call.kingdom.watch(owner.id(), topicOf(key), true);
    tellMarket(call, owner, key);
    call.kingdom.publish(topicOf(key), std::string(kGeneralUpdate), {{"market", general(call.kingdom, key)}});
}

/// Market credits are the account's; any other price is paid as the city pays.
void pay(Call& call, const std::string& currency, double amount) {
    if (currency != kCredit)
        return charge(call, {{currency, amount}});
    const std::string account = std::to_string(call.player.id());
    const double credit = call.player.record("EmpireMarket", account)["credit"].number();
    // Checked before the write, so the credit cannot fall below zero.
    require(credit >= amount, "not_enough_resources");
    call.player.set("EmpireMarket", account, {{"credit", credit - amount}});
}

/// The player's latest purchases, oldest out first.
void fileHistory(Call& call, const Value& item, double count, const Ware& ware, double price) {
    std::vector<int> numbers;
    for (const auto& [key, purchase] : call.player.records("market_purchase").fields())
        numbers.push_back(Value(key).integer());
    // Sorted as numbers because the keys are text, in which "10" would come before "9".
    std::sort(numbers.begin(), numbers.end());
    const int newest = numbers.empty() ? 0 : numbers.back();
    // Makes room for the purchase about to be added. With 50 entries numbered 1 to 50, just number
    // 1 goes, and the new one becomes 51, which brings the list back to 50. Adding on the left
    // instead of subtracting on the right avoids an unsigned underflow while the list is short.
    for (std::size_t index = 0; index + kHistoryLength <= numbers.size(); ++index)
        call.player.remove("market_purchase", std::to_string(numbers[index]));
    call.player.set("market_purchase", std::to_string(newest + 1),
                    {{"item_id", item["id"]},
                     {"item_uid", item["uid"]},
                     {"item_count", count},
                     {"price", price},
                     {"currency_type", ware.currency},
                     {"purchase_ts", call.now}});
}

/// A purchase at the price that the client states: a price that has moved since is answered with the new one.
Value purchaseItem(Call& call) {
    const std::string key = marketKey(call.integer("province_id"), call.integer("market_id"));
    // Being on the way is not enough: the hero must have gone inside this very market.
    require(call.player.record("EmpireMarketData", key)["entry_state"].integer() == static_cast<int>(Entry::Inside),
            "market_hero_occupy_tip");
    require(eventRuns(call.kingdom, call.now), "market_closed_tip");
    const Value item = call.row("FavorItem", "id", call.integer("item_id"));
    const Ware* ware = wareOf(item);
    require(ware != nullptr, "store_invalid_item");
    const double count = requestedCount(call, "item_count");
    const std::string stockKey = key + "." + item["id"].toString();
    const double remaining = call.kingdom.record("market_stock", stockKey)["remaining_count"].number();
    require(remaining >= count, "market_sold_out");
    // The price follows the stock before the purchase and applies to all the pieces bought. With
    // the full 10 left, buying all 10 at 60 costs 600, although steps are crossed on the way.
    const double price = priceFor(call, *ware, remaining);
    // A moved price is an answer, not an error: nothing has been paid or taken yet, and the client
    // can ask again with the price it gets. Exact comparison works because both the base prices
    // and the stepped ones are whole numbers.
    if (call.params["expected_price"].number() != price)
        return {{"result", "price_changed"}, {"prices", {{ware->currency, price}}}};

    // Payment comes first, so a player who cannot afford the price is refused before goods or
    // stock change.
    pay(call, ware->currency, price * count);
    giveItems(call, ware->item, count);
    call.kingdom.set("market_stock", stockKey, {{"remaining_count", remaining - count}});
    fileHistory(call, item, count, *ware, price);
    // The distance from the start of kWares, counted from 1: pi_wood_1k, the third ware, gives 3.
    const auto priority = static_cast<int>(ware - kWares) + 1;
    // Set before the publish below, so that the buyer is among those who hear of the new stock.
    call.kingdom.watch(call.player.id(), topicOf(key), true);
    call.kingdom.publish(
        topicOf(key), std::string(kItemUpdate),
        {{"market", general(call.kingdom, key)}, {"inventory_item", stockEntry(call.kingdom, key, item, priority)}});
    return {{"result", "success"}};
}

/// Newest first.
Value purchaseHistory(Call& call) {
    std::vector<Value> purchases;
    for (const auto& [key, purchase] : call.player.records("market_purchase").fields())
        purchases.push_back(purchase);
    Value history = Value::list();
    for (auto purchase = purchases.rbegin(); purchase != purchases.rend(); ++purchase)
        history.push(*purchase);
    return {{"history", history}};
}

/// The player's account and markets; inside a market, what it sells.
Value sync(Call& call) {
    call.player.sendClass("EmpireMarket");
    call.player.sendClass("EmpireMarketData");
    // A client that syncs with its hero inside gets the topic and the full offer again, without
    // having to enter anew.
    if (const std::string inside = marketInside(call.player); !inside.empty()) {
        call.kingdom.watch(call.player.id(), topicOf(inside), true);
        tellMarket(call, call.player, inside);
    }
    return Value::map();
}

/// The market's store has opened. What it shows was sent when the hero went in: sent again now, it would stand apart
/// from the offers that the open store holds.
Value onMarketEnter(Call&) {
    return Value::map();
}

/// Only a player with a city on the map hears of the event, and only in a kingdom whose content has the markets.
void showEvent(Call& call) {
    if (call.player.isBot() || !call.player.record("city", kCityKey)["map"].isTable())
        return;
    // Must come before keepEventOpen, which fills stock just for the markets on record: one placed
    // after the event opened would have none until the next event.
    placeMarkets(call.kingdom, call.content, call.now);
    if (call.kingdom.records("market").empty())
        return;
    keepEventOpen(call.kingdom, call.content, call.now);
    const Value event = currentEvent(call.kingdom);
    const std::string id = std::to_string(kEventId);
    // The end time tells one event from another. If the player's record already has it, there is
    // nothing new to send, which keeps this from writing on each tick.
    if (call.player.record("gameevents", id)["end_time"] == event["end_time"])
        return;
    call.player.set("gameevents", id,
                    {{"event_id", kEventId},
                     {"event_type", kMarketEventType},
                     {"first_visible", event["start_time"]},
                     {"start_time", event["start_time"]},
                     {"end_time", event["end_time"]},
                     {"province_teams", {{"1", 1}, {"2", 2}}}});
}

} // namespace

namespace WorldMarkets {

std::optional<Event> runningEvent(Kingdom& kingdom, double now) {
    if (!eventRuns(kingdom, now))
        return std::nullopt;
    const Value event = currentEvent(kingdom);
    return Event{kEventId, event["start_time"].number(), event["end_time"].number()};
}

// The overlay alone is not enough: the model id is needed too, since marketKeyOf builds the
// market's key from it.
bool isMarket(const Value& tile) {
    return tile["overlay"].integer() == static_cast<int>(Overlay::Market) && tile["market_model_id"].integer() > 0;
}

// False means that the march is of another type and was left untouched; true means that it has
// been dealt with. A hero's march can pass through here twice, on arrival and again when its time
// inside runs out.
bool settle(Call& call, Player& owner, const Value& march) {
    if (march["type"].text() != kHeroMarket)
        return false;
    if (march["state"] == kBusy) {
        // The event is over with the hero still inside.
        leave(call, march);
        turnHome(call, march);
        return true;
    }
    const Value tile =
        call.kingdom.record("tile", tileKey({march["dest_province_id"].integer(), march["dest_chunk_id"].integer(),
                                             march["dest_tile_id"].integer()}));
    const std::string key = marketKeyOf(tile);
    const Value entry = owner.record("EmpireMarketData", key);
    // The tile or the event may have changed while the hero was on the way. The entry is then put
    // back to Outside, so it does not stay Pending, and the health stored in it is left as it was.
    if (!isMarket(tile) || !eventRuns(call.kingdom, call.now) || !entry) {
        if (entry)
            owner.set("EmpireMarketData", key, {{"entry_state", static_cast<int>(Entry::Outside)}});
        turnHome(call, march);
        return true;
    }
    const int heroId = march["hero_id"].integer(1);
    // The call may be running for somebody else, so hero, bonuses and experience are worked out
    // through a call whose player is the march's owner.
    Call home{.player = owner, .kingdom = call.kingdom, .content = call.content, .now = call.now, .rules = call.rules};
    // One blow, times the number of blows, times the bonus: an attack of 100 with 2 blows and a
    // bonus of 0.1 takes off 220. With no blows it is 0.
    const double blows = heroCreatureAttack(home, heroId) * march["market_blows"].integer() *
                         (1 + forceBonus(home, kAttackBonus, heroId));
    // The hero earns the guardian's experience for each blow, as it does a creature's.
    const double experience = guardianOf(call.content, marketObject(call.content))["hero_experience"].number(0) *
                              march["market_blows"].integer();
    // With no blows there is no experience to give, and a hero that is missing or has a status
    // other than 0 gets none either.
    if (const Value hero = owner.record("hero", std::to_string(heroId));
        experience > 0 && hero.isPresent() && hero["status"].integer() == 0)
        giveHeroExperience(home, heroId, experience);
    const double health = std::max(0.0, entry["health"].number() - blows);
    // The remaining health is kept even when the attack fails, so blows add up within an event:
    // 1000 less 220 leaves 780 for the next visit.
    owner.set("EmpireMarketData", key, {{"health", health}});
    if (health > 0) {
        owner.set("EmpireMarketData", key, {{"entry_state", static_cast<int>(Entry::Outside)}});
        // The way home begins after the time set for a battle, not at once.
        turnHome(call, march, call.now + kBattleSeconds);
        return true;
    }
    enter(call, owner, march, key);
    return true;
}

void leave(Call& call, const Value& march) {
    // A march still on its way was not yet counted in the occupancy and must not lower it, so
    // anything but a busy hero march is ignored.
    if (march["type"].text() != kHeroMarket || march["state"] != kBusy)
        return;
    const std::string key = marketInside(call.player);
    if (key.empty())
        return;
    // The army's ids that enter wrote are replaced with false, since no army stands in the market
    // any more.
    call.player.set("EmpireMarketData", key,
                    {{"entry_state", static_cast<int>(Entry::Outside)}, {"army_city_id", false}, {"army_id", false}});
    const int occupancy = call.kingdom.record("market", key)["occupancy"].integer();
    // Held at zero so that the count shown to clients cannot turn negative.
    call.kingdom.set("market", key, {{"occupancy", std::max(0, occupancy - 1)}});
    call.kingdom.publish(topicOf(key), std::string(kGeneralUpdate), {{"market", general(call.kingdom, key)}});
    call.player.pushEvent(std::string(kGeneralUpdate), {{"market", general(call.kingdom, key)}});
    // The topic is dropped last, after the new occupancy has gone out.
    call.kingdom.watch(call.player.id(), topicOf(key), false);
}

} // namespace WorldMarkets

void addWorldMarketRules(Rules& rules) {
    // A new kingdom is given no time, hence the 0. Kingdoms that still lack their markets get them
    // from showEvent on a tick.
    rules.onNewKingdom.push_back([](Kingdom& kingdom, ContentServer& content) { placeMarkets(kingdom, content, 0); });
    rules.onTick.push_back(showEvent);
    rules.actions["march/go_to_market"] = goToMarket;
    rules.actions["market/sync"] = sync;
    rules.actions["market/purchase_item"] = purchaseItem;
    rules.actions["market/get_purchase_history"] = purchaseHistory;
    rules.actions["market/on_market_enter"] = onMarketEnter;
}

} // namespace veldrane::sandbox
