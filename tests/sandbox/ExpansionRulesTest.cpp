#include "base/Json.h"
#include "platform/app/Process.h"
#include "sandbox/game/GameServer.h"
#include "sandbox/rules/AllRules.h"
#include "sandbox/rules/WorldLayout.h"
#include "support/TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <optional>

namespace veldrane::sandbox {
namespace {

/// Tile expansions of one player on the sample kingdom.
class ExpansionRulesTest : public testing::Test {
protected:
    ExpansionRulesTest() {
        server.emplace(state.path(), content, rules, "wss://127.0.0.1/realtime");
        server->useClock([this] { return now; });
        server->controlKingdom({.seed = 1, .botCount = 0, .paused = true});
        const Value started = server->startSession("");
        session = started["session"]["key"].text();
    }

    Value call(const std::string& action, Value params = Value::map()) {
        params.set("_session", session);
        return server->call(action, params);
    }

    static std::string errorOf(const Value& messages) { return messages.at(0)["content"]["error"].text(); }

    /// Builds on the first tile of the player's chunk that takes it; returns the tile's key.
    std::string buildNearCity(const std::string& uid) {
        const Value map = server->savedPlayer(1)["records"]["city"]["1"]["map"];
        for (int tile = 1; tile <= 256; ++tile) {
            const std::string key =
                map["province_id"].text() + "." + map["chunk_id"].text() + "." + std::to_string(tile);
            if (errorOf(call("tile_expansion/build", {{"tile_key", key}, {"tile_expansion_uid", uid}})).empty())
                return key;
        }
        return {};
    }

    Value expansion(int id) {
        return server->savedPlayer(1)["records"]["EmpireTileExpansion"][Key(std::to_string(id))];
    }

    double now = 1'800'000'000.0;
    TemporaryDirectory state;
    ContentServer content{platform::findInstallDirectory() + "/content/game"};
    Rules rules = allRules();
    std::optional<GameServer> server;
    std::string session;
};

TEST_F(ExpansionRulesTest, ABuildHoldsTheQueueUntilItEndsAndThenTheExpansionStandsOnItsTile) {
    const std::string tile = buildNearCity("te_lumber_camp");
    ASSERT_FALSE(tile.empty());
    EXPECT_EQ(expansion(1)["action"].text(), "build");
    EXPECT_EQ(errorOf(call("tile_expansion/build", {{"tile_key", tile}, {"tile_expansion_uid", "te_watch_fort"}})),
              "tile_expansion_tile_taken");

    now += 21;
    call("map/get_province_info", {{"province_id", 1}});
    EXPECT_EQ(expansion(1)["level"].integer(), 1);
    EXPECT_FALSE(expansion(1)["action"].truthy());

    call("tile_expansion/upgrade", {{"empire_tile_expansion_id", 1}});
    EXPECT_EQ(expansion(1)["action"].text(), "upgrade");
    EXPECT_EQ(errorOf(call("tile_expansion/upgrade", {{"empire_tile_expansion_id", 1}})), "tile_expansion_busy");
    call("tile_expansion/cancel", {{"empire_tile_expansion_id", 1}});
    EXPECT_FALSE(expansion(1)["action"].truthy());
    EXPECT_EQ(expansion(1)["level"].integer(), 1);
}

TEST_F(ExpansionRulesTest, ASecondActionWaitsForTheQueueAndAFreeSpeedUpFinishesAShortOne) {
    ASSERT_FALSE(buildNearCity("te_lumber_camp").empty());
    EXPECT_TRUE(buildNearCity("te_watch_fort").empty());
    call("speedup_inventory/use_free_tile_expansion_speedup", {{"empire_tile_expansion_id", 1}});
    EXPECT_EQ(expansion(1)["level"].integer(), 1);
    EXPECT_FALSE(buildNearCity("te_watch_fort").empty());
}

TEST_F(ExpansionRulesTest, ASpeedUpItemFinishesTheWorkThatItCovers) {
    ASSERT_FALSE(buildNearCity("te_lumber_camp").empty());
    const auto speedUp = [&] {
        return errorOf(
            call("speedup_inventory/use_speedup_item",
                 {{"item_id", "101"}, {"amount", "1"}, {"speedup_type", "TileExpansion"}, {"speedup_target", "1"}}));
    };
    EXPECT_EQ(speedUp(), "");
    EXPECT_EQ(expansion(1)["level"].integer(), 1) << "a minute covers the build";
    EXPECT_FALSE(expansion(1)["ends"].truthy());
    EXPECT_EQ(speedUp(), "item_use_on_timer") << "nothing runs";
    EXPECT_EQ(server->savedPlayer(1)["records"]["EmpireInventory"]["101"]["item_count"].number(), 9);
}

} // namespace
} // namespace veldrane::sandbox
