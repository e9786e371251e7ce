/*
 * Checks the casino's boards: which are offered at which hour, which games are locked, and what a
 * high roller's spin costs and pays. `call` adds the "cas/" prefix and the session and returns the
 * content of the first message, where a test finds `data` or `error`. The server reads its time
 * from the `now` member, so a test moves the clock by assigning to it. Buildings and favor are
 * written with `change`.
 */
#include "platform/app/Process.h"
#include "sandbox/game/GameServer.h"
#include "sandbox/rules/AllRules.h"
#include "sandbox/rules/CityRules.h"
#include "support/TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace veldrane::sandbox {
namespace {

constexpr double kDay = 86400;

/// The kingdom's clock stands in the second hour of a day, while the day's kingdom event runs (its first to its
/// seventh hour).
class CasinoRules : public testing::Test {
protected:
    CasinoRules() {
        server.emplace(state.path(), content, rules, "wss://127.0.0.1/realtime");
        // The clock is put in place before the kingdom and the session are made, so both start at
        // the fixture's hour. The lambda holds `this`, so later assignments to `now` are seen at
        // once.
        server->useClock([this] { return now; });
        server->controlKingdom({.seed = 3, .botCount = 1, .paused = true});
        session = server->startSession({})["session"]["key"].text();
    }

    Value call(const std::string& action, Value params = Value::map()) {
        params.set("_session", session);
        return server->call("cas/" + action, params).at(0)["content"];
    }
    std::vector<int> offeredLayouts() {
        std::vector<int> ids;
        for (const Value& entry : call("get_layout_list")["data"]["layouts"].items())
            ids.push_back(static_cast<int>(entry["layout_id"].integer()));
        return ids;
    }

    // Rounded down to a whole day: 1,800,000,000 / 86,400 gives day 20833. `now` is computed from
    // it and must stay declared after it.
    double day = std::floor(1'800'000'000 / kDay);
    double now = day * kDay + 2 * 3600;
    TemporaryDirectory state;
    ContentServer content{platform::findInstallDirectory() + "/content/game"};
    Rules rules = allRules();
    std::optional<GameServer> server;
    std::string session;
};

TEST_F(CasinoRules, TheEventsBoardIsOfferedFirstAndSpunOnlyWhileTheEventRuns) {
    const Value first = call("get_layout_list")["data"]["layouts"].at(0);
    EXPECT_EQ(first["layout_id"], 4);
    // For day 20833 the event's id is 920833, so each day's event has an id of its own.
    EXPECT_EQ(first["event_id"].integer(), 900000 + static_cast<std::int64_t>(day)) << "named with its event";
    EXPECT_EQ(first["event_type"], 1);
    EXPECT_EQ(call("get_layout_list")["data"]["layouts"].at(1)["event_id"], 0) << "the standing boards follow";
    EXPECT_TRUE(call("spin", {{"layout_id", "4"}})["data"]["uid"].isText());

    // Exactly seven hours into the day the event is already over: its last moment is not included.
    now = day * kDay + 7 * 3600;
    const std::vector<int> after = offeredLayouts();
    EXPECT_EQ(std::ranges::count(after, 4), 0) << "gone with the event";
    // Guards against a list that lacks board 4 merely because it is empty.
    EXPECT_GT(after.size(), 0u);
    EXPECT_EQ(call("spin", {{"layout_id", "4"}})["error"], "cas_error_no_layout");
    EXPECT_TRUE(call("spin", {{"layout_id", "1"}})["data"]["uid"].isText()) << "a standing board still spins";
}

/// The relic game waits for a stronghold of level 3; a casino of level 2 unlocks the high roller, whose spins cost the
/// board's dearer price and pay three times the prize.
TEST_F(CasinoRules, ALockedGameIsRefusedAndTheHighRollerPaysMoreForMore) {
    EXPECT_EQ(call("spin", {{"layout_id", "3"}})["error"], "cas_error_locked");
    EXPECT_EQ(call("set_high_roller", {{"active", "1"}})["error"], "cas_error_no_high_roller");
    server->change(1, [](Call& call) { call.player.set("building", "1.6", {{"building_id", 21}, {"level", 2}}); });
    ASSERT_EQ(call("set_high_roller", {{"active", "1"}})["data"]["spin_hr_active"], true);
    // The choice is kept in the player's saved record and not only repeated in the answer.
    EXPECT_EQ(server->savedPlayer(1)["records"]["EmpireCas"]["1"]["spin_hr_active"], true);

    // `change` is used only to read here, since the balance is worked out from a `Call`.
    const auto favor = [&] {
        double balance = 0;
        server->change(1, [&](Call& call) { balance = balanceOf(call, "cur_favor"); });
        return balance;
    };
    // The high roller is already on, yet the free spin ignores it. Taking it first also makes the
    // next spin a paid one.
    const Value free = call("spin", {{"layout_id", "1"}})["data"];
    EXPECT_EQ(free["free"], true);
    EXPECT_EQ(free["high_roller"], false) << "the day's free spin is an ordinary one";
    // Set after the free spin, so whatever that spin won does not disturb the sums below.
    server->change(1, [](Call& call) { call.player.set("user", "1", {{"favor", 1000}}); });
    const Value dear = call("spin", {{"layout_id", "1"}})["data"];
    EXPECT_EQ(dear["high_roller"], true);
    // The ordinary prize is looked up by its uid in the sheet's first layout, which stands for the
    // board just spun. With no match it stays 0.
    double base = 0;
    for (const Value& prize : content.sheet("CasSpinLayout").at(0)["prizes"].items())
        if (prize["uid"] == dear["uid"])
            base = prize["amount"].number();
    EXPECT_EQ(dear["amount"].number(), 3 * base);
    // The price is 60. A prize that is itself favor flows back into the balance: an ordinary prize
    // of 10 would give 1000 - 60 + 30 = 970, while any other kind leaves 940.
    EXPECT_EQ(favor(), 1000 - 60 + (dear["uid"] == "cur_favor" ? 3 * base : 0));

    // With the building still standing, switching off is enough to make spins ordinary again.
    ASSERT_EQ(call("set_high_roller", {{"active", "0"}})["data"]["spin_hr_active"], false);
    EXPECT_EQ(call("spin", {{"layout_id", "1"}})["data"]["high_roller"], false);
}

} // namespace
} // namespace veldrane::sandbox
