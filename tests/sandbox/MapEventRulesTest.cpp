#include "base/FunctionRef.h"
#include "platform/app/Process.h"
#include "sandbox/game/GameServer.h"
#include "sandbox/rules/AllRules.h"
#include "sandbox/rules/WorldLayout.h"
#include "support/TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace veldrane::sandbox {
namespace {

constexpr int kProwler = 10;

/// One player in a kingdom whose clock the test holds.
class MapEventRulesTest : public testing::Test {
protected:
    MapEventRulesTest() {
        server.emplace(state.path(), content, rules, "wss://127.0.0.1/realtime");
        server->useClock([this] { return now; });
        server->controlKingdom({.seed = 1, .botCount = 0, .paused = true});
        session = server->startSession("one")["session"]["key"].text();
        // A second player looks at the map, so that looking does not make the first one's calls.
        watcher = server->startSession("two")["session"]["key"].text();
    }

    Value call(const std::string& action, Value params = Value::map()) {
        params.set("_session", session);
        return server->call(action, params);
    }
    static Value dataOf(const Value& messages) { return messages.at(0)["content"]["data"]; }

    std::vector<Value> tilesOf(int province, FunctionRef<bool(const Value&)> wanted) {
        std::vector<Value> found;
        const Value answer = server->call("map/get_province_info", {{"_session", watcher}, {"province_id", province}});
        for (const Value& chunk : dataOf(answer)["chunks"].items())
            for (const Value& tile : chunk["tiles"].items())
                if (wanted(tile))
                    found.push_back(tile);
        return found;
    }
    std::vector<Value> prowlers(int province) {
        return tilesOf(province, [](const Value& tile) { return tile["object_id"].integer() == kProwler; });
    }
    Value market(int province) {
        const std::vector<Value> markets = tilesOf(province, [](const Value& tile) {
            return tile["overlay"].integer() == static_cast<int>(WorldLayout::Overlay::Market);
        });
        return markets.empty() ? Value() : markets.front();
    }
    std::vector<Value> ruins(int province) {
        return tilesOf(province, [](const Value& tile) {
            return tile["overlay"].integer() == static_cast<int>(WorldLayout::Overlay::RuinControlPoint) &&
                   tile["event_id"].integer() > 0;
        });
    }
    static std::string keyOf(const Value& tile) {
        return tile["province_id"].toString() + "." + tile["chunk_id"].toString() + "." + tile["tile_id"].toString();
    }
    Value event() { return server->savedPlayer(1)["records"]["gameevents"]["2"]; }

    double now = 1'800'000'000.0;
    TemporaryDirectory state;
    ContentServer content{platform::findInstallDirectory() + "/content/game"};
    Rules rules = allRules();
    std::optional<GameServer> server;
    std::string session;
    std::string watcher;
};

/// While the market event runs, prowlers and a ruin belonging to it stand near every market; when it ends they leave,
/// a held ruin too, whether or not its holder plays, and the next event brings its own.
TEST_F(MapEventRulesTest, TheMarketsWeekBringsProwlersAndARuinThatLeaveWhenItEnds) {
    call("city/noop");
    server->tick();
    const Value first = event();
    ASSERT_GT(first["end_time"].number(), now) << "the market event runs";
    std::vector<std::string> before;
    for (int province = 1; province <= WorldLayout::kProvinceCount; ++province) {
        const Value shop = market(province);
        ASSERT_TRUE(shop.isPresent()) << province;
        const std::vector<Value> near = prowlers(province);
        ASSERT_EQ(near.size(), 2u) << province;
        const WorldLayout::Point centre =
            WorldLayout::pointOf({province, shop["chunk_id"].integer(), shop["tile_id"].integer()});
        for (const Value& tile : near) {
            EXPECT_EQ(tile["overlay"].integer(), static_cast<int>(WorldLayout::Overlay::Creature));
            EXPECT_EQ(tile["event_id"].integer(), 2) << "the tile names the event it belongs to";
            EXPECT_GT(tile["max_health"].number(), 0);
            EXPECT_EQ(tile["health"], tile["max_health"]) << "a new prowler's bar is full";
            const int away = WorldLayout::distance(
                WorldLayout::pointOf({province, tile["chunk_id"].integer(), tile["tile_id"].integer()}), centre);
            EXPECT_GE(away, 2);
            EXPECT_LE(away, 6);
            before.push_back(std::to_string(province) + "." + tile["chunk_id"].toString() + "." +
                             tile["tile_id"].toString());
        }
    }
    // Beside each market stands the event's mill, a ruin for anyone to take; the first province's is held here.
    std::vector<Value> mills = ruins(1);
    ASSERT_EQ(mills.size(), 1u);
    EXPECT_EQ(mills.front()["event_id"].integer(), 2);
    EXPECT_EQ(mills.front()["event_end_time"].number(), first["end_time"].number());
    EXPECT_FALSE(mills.front()["user_id"].integer() > 0);
    EXPECT_EQ(ruins(2).size(), 1u);
    const std::string mill = keyOf(mills.front());
    server->change(1, [&](Call& call) { call.kingdom.set("tile", mill, {{"user_id", 1}}); });

    // Another tick of the same event brings no more.
    call("city/noop");
    server->tick();
    EXPECT_EQ(prowlers(1).size(), 2u);

    // Past the event's end its creatures and ruins are gone, the held one too, on the kingdom's tick and with no call
    // of its holder's; the next event brings its own.
    now = first["end_time"].number() + 1;
    server->tick();
    int left = -1;
    server->change(2, [&](Call& look) {
        left = 0;
        for (const Value& tile : look.kingdom.records("event_tile"))
            left += tile["event_start"] == first["start_time"];
    });
    EXPECT_EQ(left, 0) << "the ended event's creatures and ruins left the map";
    server->tick();
    EXPECT_GT(event()["end_time"].number(), first["end_time"].number());
    EXPECT_EQ(prowlers(1).size(), 2u);
    const std::vector<Value> next = ruins(1);
    ASSERT_EQ(next.size(), 1u) << "the next event's mill";
    EXPECT_FALSE(next.front()["user_id"].integer() > 0) << "held by nobody";
}

} // namespace
} // namespace veldrane::sandbox
