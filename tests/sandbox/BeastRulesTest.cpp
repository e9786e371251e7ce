#include "platform/app/Process.h"
#include "sandbox/game/GameServer.h"
#include "sandbox/rules/AllRules.h"
#include "sandbox/rules/CityRules.h"
#include "support/TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <optional>

namespace veldrane::sandbox {
namespace {

/// One client of the sample kingdom, whose city stands the den with its drake and wyvern.
class BeastRulesTest : public testing::Test {
protected:
    BeastRulesTest() {
        rules.actions["test/noop"] = [](Call&) { return Value(); };
        rules.actions["test/balance"] = [](Call& call) { return Value(balanceOf(call, call.text("uid"))); };
        rules.actions["test/spend_ore"] = [](Call& call) {
            charge(call, {{"cur_ore", balanceOf(call, "cur_ore") - 100}});
            return Value();
        };
        rules.actions["test/wound"] = [this](Call& call) {
            call.player.set("beast_unit", "1.1", {{"count", 40}, {"regen_start_ts", now}});
            return Value();
        };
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
    std::string act(const std::string& action, int beastId) {
        return errorOf(call("beast/" + action, {{"beast_id", beastId}}));
    }
    double balance(const char* uid) { return call("test/balance", {{"uid", uid}}).at(0)["content"]["data"].number(); }
    Value beast(int id) { return server->savedPlayer(1)["records"]["beast_unit"][Key("1." + std::to_string(id))]; }

    double now = 1'800'000'000.0;
    TemporaryDirectory state;
    ContentServer content{platform::findInstallDirectory() + "/content/game"};
    Rules rules = allRules();
    std::optional<GameServer> server;
    std::string session;
};

TEST_F(BeastRulesTest, TheDensBeastsAreUnlockedLevelledAndTakeTurnsAsTheActiveOne) {
    call("test/noop");
    EXPECT_EQ(server->savedPlayer(1)["records"]["building"]["1.35"]["level"].integer(), 1) << "the den stands";
    EXPECT_EQ(act("level_up_beast", 1), "beast_error_not_found") << "nothing to raise before the unlock";
    EXPECT_EQ(act("unlock_beast", 9), "beast_error_not_found");

    const double food = balance("cur_food");
    const double ore = balance("cur_ore");
    ASSERT_EQ(act("unlock_beast", 1), "");
    EXPECT_EQ(balance("cur_food"), food - 500);
    EXPECT_EQ(balance("cur_ore"), ore - 200);
    const Value drake = beast(1);
    EXPECT_EQ(drake["level"].integer(), 1);
    EXPECT_EQ(drake["unit_id"].integer(), 9);
    EXPECT_TRUE(drake["active"].truthy()) << "the first beast of the den is its active one";
    EXPECT_TRUE(drake["is_in_city"].truthy());
    EXPECT_EQ(drake["count"].number(), 100);
    EXPECT_EQ(drake["max_count"].number(), 100);
    EXPECT_EQ(drake["next_level_power"].number(), 60);
    EXPECT_EQ(drake["total_skill_points_beast"].number(), 1);
    EXPECT_EQ(server->savedPlayer(1)["records"]["empire"]["1"]["power"].number() > 0, true);
    EXPECT_EQ(act("unlock_beast", 1), "beast_error_already_unlocked");

    // A wounded beast keeps its wounds through a level up, and what it regained so far.
    call("test/wound");
    now += 600; // a hundredth of 100 a minute: 10 regained
    const double foodBefore = balance("cur_food");
    ASSERT_EQ(act("level_up_beast", 1), "");
    EXPECT_EQ(beast(1)["level"].integer(), 2);
    EXPECT_EQ(beast(1)["count"].number(), 40 + 10 + 20) << "the new level's extra health comes on top";
    EXPECT_EQ(beast(1)["max_count"].number(), 120);
    EXPECT_EQ(beast(1)["regen_start_ts"].number(), now);
    EXPECT_EQ(beast(1)["total_skill_points_beast"].number(), 3);
    EXPECT_EQ(balance("cur_food"), foodBefore - 800);

    // The wyvern comes in beside the drake, which stays active until the wyvern takes its place.
    ASSERT_EQ(act("unlock_beast", 2), "");
    EXPECT_FALSE(beast(2)["active"].truthy());
    EXPECT_EQ(act("set_active_beast", 1), "beast_error_already_active");
    ASSERT_EQ(act("set_active_beast", 2), "");
    EXPECT_TRUE(beast(2)["active"].truthy());
    EXPECT_FALSE(beast(1)["active"].truthy());

    ASSERT_EQ(act("level_up_beast", 2), "");
    EXPECT_EQ(act("level_up_beast", 2), "beast_level_max") << "the wyvern has two levels";
    EXPECT_EQ(beast(2)["next_level_power"].number(), 45) << "at the last level the next is the same";
}

TEST_F(BeastRulesTest, UnlockingAsksForItsCostsWhichALackRefuses) {
    call("test/noop");
    call("test/spend_ore");
    ASSERT_EQ(balance("cur_ore"), 100);
    EXPECT_NE(act("unlock_beast", 1), "");
    EXPECT_FALSE(beast(1).isPresent());
    EXPECT_EQ(balance("cur_ore"), 100) << "nothing is taken";
}

} // namespace
} // namespace veldrane::sandbox
