#include "platform/app/Process.h"
#include "sandbox/game/GameServer.h"
#include "sandbox/rules/AllRules.h"
#include "support/TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace veldrane::sandbox {
namespace {

constexpr int kForestry = 1001;

/// A new player's power as the kingdom keeps it on the empire record, which chains, leaderboards and profiles read.
class PowerRules : public testing::Test {
protected:
    PowerRules() {
        server.emplace(state.path(), content, allRules(), "wss://127.0.0.1/realtime");
        server->controlKingdom({.botCount = 0, .paused = true});
        const Value started = server->startSession({});
        session = started["session"]["key"].text();
        userId = started["session"]["user_id"].integer();
    }

    /// The power after the next call, when the kingdom has brought it up to date.
    double power() {
        server->call("city/has_defensive_reinforcement", {{"_session", session}});
        return server->savedPlayer(userId)["records"]["empire"]["1"]["power"].number();
    }
    void change(const Rules::Step& step) { server->change(userId, step); }

    TemporaryDirectory state;
    ContentServer content{platform::findInstallDirectory() + "/content/game"};
    std::optional<GameServer> server;
    std::string session;
    int userId = 0;
};

TEST_F(PowerRules, ALevelCountsOnceResearchedAndAHeroCountsWhileAlive) {
    const double base = power();
    ASSERT_GT(base, 0);

    // Forestry's levels are worth 10, 20 and 30: the second level counts only once its research is done.
    change([](Call& call) { call.player.set("research", std::to_string(kForestry), {{"level", 1}}); });
    EXPECT_EQ(power(), base + 10);
    change([&](Call& call) {
        call.player.set("research", std::to_string(kForestry), {{"level", 2}, {"ends", call.now + 600}});
    });
    EXPECT_EQ(power(), base + 10) << "the level being researched is not counted yet";
    server->advanceClock(601);
    EXPECT_EQ(power(), base + 20);

    // A hero of level 3 is worth 150; one past the sheet's last level is worth its last row, 1000.
    const struct {
        Value hero;
        double worth;
        const char* what;
    } heroes[] = {
        {{{"level", 3}, {"status", 0}}, 150, "at home"},
        {{{"level", 3}, {"status", 1}}, 150, "captured: it keeps its power"},
        {{{"level", 3}, {"status", 2}}, 0, "dead"},
        {{{"level", 40}, {"status", 0}}, 1000, "past the last level"},
    };
    for (const auto& [hero, worth, what] : heroes) {
        change([&](Call& call) { call.player.set("hero", "9001", hero); });
        EXPECT_EQ(power(), base + 20 + worth) << what;
        change([](Call& call) { call.player.remove("hero", "9001"); });
    }
}

} // namespace
} // namespace veldrane::sandbox
