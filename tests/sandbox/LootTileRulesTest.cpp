#include "base/Json.h"
#include "platform/app/Process.h"
#include "sandbox/game/GameServer.h"
#include "sandbox/rules/AllRules.h"
#include "sandbox/rules/WorldLayout.h"
#include "support/TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>

namespace veldrane::sandbox {
namespace {

using namespace WorldLayout;

constexpr int kLootCache = 15;
constexpr int kRecall = 902;
/// What each piece of a level 1 cache weighs, and how many pieces it holds.
constexpr double kPieceWeight = 250;
constexpr double kPieces = 12;
/// A gathering march stays this long on its tile.
constexpr double kGatherSeconds = 30;

/// The loot cache near each client's city, on the sample kingdom with the clock in the test's hand.
class LootTileRulesTest : public testing::Test {
protected:
    LootTileRulesTest() {
        // The caller's first start lies long enough ago that no new player's shield covers its city.
        rules.actions["test/age"] = [](Call& call) {
            call.player.set("user", std::to_string(call.player.id()), {{"install_ts", call.now - 30 * 86400}});
            return Value();
        };
        rules.actions["test/swordsmen"] = [](Call& call) {
            call.player.set("city_unit", "1.1", {{"unit_count", call.integer("count")}});
            return Value();
        };
        server.emplace(state.path(), content, rules, "wss://127.0.0.1/realtime");
        server->useClock([this] { return now; });
        server->controlKingdom({.seed = 1, .botCount = 4, .paused = true});
        one = logIn("one");
        two = logIn("two");
        call(one, "test/age");
        call(one, "test/swordsmen", {{"count", 1000}});
    }

    std::string logIn(const std::string& name) {
        const Value started = server->startSession(tokens[name]);
        tokens[name] = started["token"].text();
        return started["session"]["key"].text();
    }
    Value call(const std::string& session, const std::string& action, Value params = Value::map()) {
        params.set("_session", session);
        return server->call(action, params);
    }
    static Value dataOf(const Value& messages) { return messages.at(0)["content"]["data"]; }
    static std::string errorOf(const Value& messages) { return messages.at(0)["content"]["error"].text(); }
    Value records(int id, const std::string& classKey) { return server->savedPlayer(id)["records"][classKey]; }
    static Value at(const Place& place, Value params = Value::map()) {
        params.set("province_id", place.province);
        params.set("chunk_id", place.chunk);
        params.set("tile_id", place.tile);
        return params;
    }
    static Place placeOf(const Value& tile) {
        return {tile["province_id"].integer(), tile["chunk_id"].integer(), tile["tile_id"].integer()};
    }
    Place cityOf(int id) {
        const Value map = records(id, "city")["1"]["map"];
        return {map["province_id"].integer(), map["chunk_id"].integer(), map["tile_id"].integer()};
    }
    /// Every loot cache of the home province, as a chunk answer shows them.
    std::vector<Value> caches() {
        Value chunks = Value::list();
        for (int chunk = 1; chunk <= kChunkColumns * kChunkRows; ++chunk)
            chunks.push(Value{{"p", kHomeProvince}, {"c", chunk}});
        std::vector<Value> found;
        const Value answer = dataOf(call(one, "map/get_overlay_info", {{"chunks", json::encode(chunks)}}));
        for (const Value chunk : answer["chunks"].items())
            for (const Value tile : chunk["tiles"].items())
                if (tile["object_id"].integer() == kLootCache)
                    found.push_back(tile);
        return found;
    }
    /// The cache nearest the first player's city.
    Value ownCache() {
        Value nearest;
        int best = 0;
        for (const Value& cache : caches()) {
            const int away = distance(pointOf(placeOf(cache)), pointOf(cityOf(1)));
            if (!nearest.isPresent() || away < best) {
                nearest = cache;
                best = away;
            }
        }
        return nearest;
    }
    Value tileAt(const Place& place) { return dataOf(call(one, "map/get_map_tile_info", at(place))); }

    /// Swordsmen enough to carry that many pieces of loot, and a little more.
    Value troopsFor(double pieces) {
        const double load = content.sheet("Unit").at(0)["load"].number();
        return Value{{"1", std::ceil((pieces * kPieceWeight + kPieceWeight / 2) / load)}};
    }
    /// How many items the player holds, of every kind but the recalls that the test spends.
    double itemsHeld(int id) {
        double total = 0;
        for (const auto& [key, stack] : records(id, "EmpireInventory").fields())
            if (stack["item_id"].integer() != kRecall)
                total += stack["item_count"].number();
        return total;
    }
    /// The payload of the newest report in the player's reports mailbox.
    Value newestReport(const std::string& session) {
        const Value box = dataOf(call(session, "email/get_message_set", {{"mailbox_id", 2}, {"limit", 1}}));
        return json::decode(box["message_list"].at(0)["attachments"].at(0)["payload"].text()).value_or(Value());
    }
    static double pieceCount(const Value& loot) {
        double total = 0;
        for (const auto& [uid, count] : loot.fields())
            total += count.number();
        return total;
    }
    /// Sends the march and lets it reach the cache; the army's key.
    std::string gatherAt(const Place& place, const Value& troops) {
        const Value sent = call(one, "march/gather", at(place, {{"troops", json::encode(troops)}}));
        EXPECT_EQ(errorOf(sent), "");
        const std::string key = "1." + dataOf(sent).text();
        now = records(1, "army")[key]["dest_time"].number();
        call(one, "city/noop");
        return key;
    }

    double now = 1'800'000'000.0;
    TemporaryDirectory state;
    ContentServer content{platform::findInstallDirectory() + "/content/game"};
    Rules rules = allRules();
    std::optional<GameServer> server;
    std::map<std::string, std::string> tokens;
    std::string one, two;
};

TEST_F(LootTileRulesTest, EachClientsCityHasALootCacheNearbyAndBotsNone) {
    const std::vector<Value> found = caches();
    ASSERT_EQ(found.size(), 2u) << "one for each of the two clients";
    for (const int id : {1, 2}) {
        const bool near = std::ranges::any_of(
            found, [&](const Value& cache) { return distance(pointOf(placeOf(cache)), pointOf(cityOf(id))) <= 8; });
        EXPECT_TRUE(near) << "player " << id;
    }
    const Value cache = ownCache();
    EXPECT_EQ(cache["overlay"].integer(), static_cast<int>(Overlay::CustomResource));
    EXPECT_EQ(cache["resource_tile_data_uid"], "rtd_loot_cache");
    EXPECT_EQ(cache["r_level"].integer(), 1);
    EXPECT_EQ(cache["r_amount"].number(), kPieces);
    EXPECT_FALSE(cache["user_id"].isPresent());
}

/// An army carries off as many pieces as its load bears, one a tick, and brings them home as items with a report.
TEST_F(LootTileRulesTest, AnArmyLootsTheCacheByTicksAndBringsHomeItems) {
    const Value cache = ownCache();
    ASSERT_TRUE(cache.isPresent());
    const Place place = placeOf(cache);
    const double itemsBefore = itemsHeld(1);
    const std::string key = gatherAt(place, troopsFor(4));
    const Value held = tileAt(place);
    ASSERT_EQ(held["user_id"].integer(), 1);
    EXPECT_EQ(held["army_load"].number(), 4) << "pieces, not units of load";
    EXPECT_DOUBLE_EQ(held["r_tick_duration"].number(), kGatherSeconds / 4);
    EXPECT_EQ(held["r_gather_start_time"].number(), now);

    now = records(1, "army")[key]["dest_time"].number();
    call(one, "city/noop");
    EXPECT_EQ(records(1, "army")[key]["state"], "returning");
    EXPECT_EQ(itemsHeld(1), itemsBefore + 4);
    const Value report = newestReport(one);
    EXPECT_EQ(report["resource_tile_data_uid"], "rtd_loot_cache");
    EXPECT_EQ(pieceCount(report["resources"]), 4);
    for (const auto& [uid, count] : report["resources"].fields()) {
        const Value level = content.sheet("ResourceTileData").at(8)["levels"].at(0);
        EXPECT_TRUE(level["loot"][uid].isPresent()) << uid << " is not in the level's loot";
    }
    const Value left = tileAt(place);
    EXPECT_EQ(left["r_amount"].number(), kPieces - 4);
    EXPECT_FALSE(left["user_id"].isPresent());
}

/// A speed-up cuts a way there or home, never the gatherers' stay: the cache gives its pieces by its ticks alone.
TEST_F(LootTileRulesTest, TheGatherersStayTakesNoSpeedUpAndTheTicksAlonePay) {
    const Place place = placeOf(ownCache());
    const double itemsBefore = itemsHeld(1);
    const std::string key = gatherAt(place, troopsFor(7));
    const double tick = tileAt(place)["r_tick_duration"].number();
    ASSERT_GT(tick, 4) << "seven pieces a stay give a tick longer than four seconds";
    const double end = records(1, "army")[key]["dest_time"].number();
    for (int used = 0; used < 3; ++used) {
        now += 1;
        EXPECT_EQ(
            errorOf(call(one, "speedup_inventory/use_march_speedup", {{"army_id", key}, {"item_id", 901}, {"buy", 1}})),
            "marchintroop_speedup_error_desc");
    }
    call(one, "city/noop");
    EXPECT_EQ(records(1, "army")[key]["dest_time"].number(), end);
    EXPECT_EQ(records(1, "army")[key]["state"], "busy");
    EXPECT_EQ(itemsHeld(1), itemsBefore) << "no tick has passed";

    now = end;
    call(one, "city/noop");
    EXPECT_EQ(itemsHeld(1), itemsBefore + 7);
    // On its way home, the army takes a speed-up again.
    EXPECT_EQ(
        errorOf(call(one, "speedup_inventory/use_march_speedup", {{"army_id", key}, {"item_id", 901}, {"buy", 1}})),
        "");
}

/// Called home, the gatherers keep the pieces that the ticks so far gave them; a cache with none left is gone, and an
/// army that bears not one piece goes home without holding the cache.
TEST_F(LootTileRulesTest, ARecallKeepsTheTicksLootAndAnEmptiedCacheIsGone) {
    const Place place = placeOf(ownCache());
    const double itemsBefore = itemsHeld(1);
    const std::string key = gatherAt(place, troopsFor(6));
    const double tick = tileAt(place)["r_tick_duration"].number();
    now += tick * 2.5;
    ASSERT_EQ(errorOf(call(one, "inventory/use_march_recall", {{"army_id", key}, {"item_id", kRecall}, {"buy", 1}})),
              "");
    EXPECT_EQ(itemsHeld(1), itemsBefore + 2) << "two ticks have passed";
    EXPECT_EQ(pieceCount(newestReport(one)["resources"]), 2);
    EXPECT_EQ(tileAt(place)["r_amount"].number(), kPieces - 2);
    EXPECT_FALSE(tileAt(place)["army_id"].isPresent());

    now = records(1, "army")[key]["dest_time"].number();
    call(one, "city/noop");
    const Value weak = call(one, "march/gather", at(place, {{"troops", json::encode(Value{{"1", 1}})}}));
    ASSERT_EQ(errorOf(weak), "");
    const std::string weakKey = "1." + dataOf(weak).text();
    now = records(1, "army")[weakKey]["dest_time"].number();
    call(one, "city/noop");
    EXPECT_FALSE(tileAt(place)["user_id"].isPresent()) << "one swordsman bears no piece";
    EXPECT_EQ(records(1, "army")[weakKey]["state"], "returning");

    now = records(1, "army")[weakKey]["dest_time"].number();
    call(one, "city/noop");
    const std::string allKey = gatherAt(place, troopsFor(kPieces + 5));
    EXPECT_EQ(tileAt(place)["army_load"].number(), kPieces - 2) << "no more than the cache holds";
    now = records(1, "army")[allKey]["dest_time"].number();
    call(one, "city/noop");
    EXPECT_EQ(itemsHeld(1), itemsBefore + kPieces);
    EXPECT_FALSE(tileAt(place).isPresent() && tileAt(place)["r_level"].integer() > 0) << "the emptied cache is gone";
    EXPECT_EQ(caches().size(), 1u);
}

} // namespace
} // namespace veldrane::sandbox
