#include "platform/app/Process.h"
#include "sandbox/game/GameServer.h"
#include "sandbox/rules/AllRules.h"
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
    EXPECT_EQ(first["event_id"].integer(), 900000 + static_cast<std::int64_t>(day)) << "named with its event";
    EXPECT_EQ(first["event_type"], 1);
    EXPECT_EQ(call("get_layout_list")["data"]["layouts"].at(1)["event_id"], 0) << "the standing boards follow";
    EXPECT_TRUE(call("spin", {{"layout_id", "4"}})["data"]["uid"].isText());

    now = day * kDay + 7 * 3600;
    const std::vector<int> after = offeredLayouts();
    EXPECT_EQ(std::ranges::count(after, 4), 0) << "gone with the event";
    EXPECT_GT(after.size(), 0u);
    EXPECT_EQ(call("spin", {{"layout_id", "4"}})["error"], "cas_error_no_layout");
    EXPECT_TRUE(call("spin", {{"layout_id", "1"}})["data"]["uid"].isText()) << "a standing board still spins";
}

} // namespace
} // namespace veldrane::sandbox
