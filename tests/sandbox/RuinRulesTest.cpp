#include "platform/app/Process.h"
#include "sandbox/game/GameServer.h"
#include "sandbox/rules/AllRules.h"
#include "support/TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace veldrane::sandbox {
namespace {

constexpr int kMortar = 3901;

class RuinRulesTest : public testing::Test {
protected:
    RuinRulesTest() {
        server.emplace(state.path(), content, rules, "wss://127.0.0.1/realtime");
        server->useClock([this] { return now; });
        server->controlKingdom({.seed = 1, .botCount = 0, .paused = true});
        session = server->startSession("one")["session"]["key"].text();
    }

    Value call(const std::string& action, Value params = Value::map()) {
        params.set("_session", session);
        return server->call(action, params);
    }
    static std::string errorOf(const Value& messages) { return messages.at(0)["content"]["error"].text(); }
    static Value dataOf(const Value& messages) { return messages.at(0)["content"]["data"]; }

    /// The ruins of the home province, as the map sends them.
    std::vector<Value> ruins() {
        std::vector<Value> found;
        for (const Value& chunk : dataOf(call("map/get_province_info", {{"province_id", 1}}))["chunks"].items())
            for (const Value& tile : chunk["tiles"].items())
                if (tile["overlay"].integer() == 8)
                    found.push_back(tile);
        return found;
    }
    Value ruinOfType(int type) {
        for (const Value& ruin : ruins())
            if (ruin["ruin_type"].integer() == type)
                return ruin;
        return {};
    }
    static std::string keyOf(const Value& ruin) {
        return ruin["province_id"].text() + "." + ruin["chunk_id"].text() + "." + ruin["tile_id"].text();
    }
    Value upgrade(const Value& ruin, int level) {
        return call("ruin/upgrade", {{"tile_key", keyOf(ruin)}, {"expect_level", level}});
    }
    double mortar() {
        return server->savedPlayer(1)["records"]["EmpireInventory"][std::to_string(kMortar)]["item_count"].number();
    }

    double now = 1'800'000'000.0;
    TemporaryDirectory state;
    ContentServer content{platform::findInstallDirectory() + "/content/game"};
    Rules rules = allRules();
    std::optional<GameServer> server;
    std::string session;
};

TEST_F(RuinRulesTest, ANewCityStandsAmongRuinsOfEveryTypeAndHoldsTheFirst) {
    std::vector<int> types;
    for (const Value& ruin : ruins())
        types.push_back(ruin["ruin_type"].integer());
    std::sort(types.begin(), types.end());
    EXPECT_EQ(types, (std::vector<int>{0, 1, 2, 3}));
    const Value held = ruinOfType(0);
    EXPECT_EQ(held["user_id"].integer(), 1);
    EXPECT_EQ(held["ruin_level"].integer(), 1);
    EXPECT_FALSE(ruinOfType(1)["user_id"].isPresent());
    EXPECT_TRUE(ruinOfType(1)["visible"].truthy());
}

TEST_F(RuinRulesTest, AnUpgradeChecksTheHolderAndLevelChargesTheLevelsCostsAndRaisesTheRuin) {
    const Value held = ruinOfType(0);
    EXPECT_EQ(errorOf(upgrade(ruinOfType(1), 2)), "upgrade_not_owner_desc");
    EXPECT_EQ(errorOf(upgrade(held, 3)), "error_request_failed") << "the level it expects is not the next";
    ASSERT_EQ(mortar(), 10);
    EXPECT_EQ(errorOf(upgrade(held, 2)), "");
    EXPECT_EQ(ruinOfType(0)["ruin_level"].integer(), 2);
    EXPECT_EQ(mortar(), 8);
    EXPECT_EQ(errorOf(upgrade(held, 3)), "");
    EXPECT_EQ(mortar(), 5);
    EXPECT_EQ(errorOf(upgrade(held, 4)), "ruin_max_level");
    EXPECT_EQ(mortar(), 5);
}

TEST_F(RuinRulesTest, OnlyTheHoldersRuinHasRoomForReinforcementsAndAnAbandonedRuinIsNoOnesToUpgrade) {
    const Value held = ruinOfType(0);
    const auto room = [&](const Value& ruin) {
        return dataOf(call("ruin/get_ruin_shrine_display_info",
                           {{"province_id", ruin["province_id"]},
                            {"control_point_id", ruin["object_id"]}}))["remaining_count"]["troop"]
            .integer(-1);
    };
    EXPECT_EQ(room(held), 5000);
    EXPECT_EQ(room(ruinOfType(2)), 0);
    EXPECT_EQ(errorOf(call("ruin/abandon", {{"tile_key", keyOf(ruinOfType(1))}})), "upgrade_not_owner_desc");
    EXPECT_EQ(errorOf(call("ruin/abandon", {{"tile_key", keyOf(held)}})), "");
    EXPECT_FALSE(ruinOfType(0)["user_id"].isPresent());
    EXPECT_EQ(room(held), 0);
    EXPECT_EQ(errorOf(upgrade(held, 2)), "upgrade_not_owner_desc");
}

} // namespace
} // namespace veldrane::sandbox
