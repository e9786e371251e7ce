/*
 * Sends 120 numbered delivery reports over one session of a game server run inside the test, then
 * reads the player's saved record to see which of them were kept. The answers show that no report
 * is refused; the record shows what the trimming left.
 */
#include "platform/app/Process.h"
#include "sandbox/game/GameServer.h"
#include "sandbox/rules/AllRules.h"
#include "support/TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace veldrane::sandbox {
namespace {

/// A client may report the notes it was delivered as often as it likes; the player's record keeps only the latest
/// fifty, in the order they came.
TEST(PreferenceRules, DeliveryReportsKeepTheLatestFiftyInTheirOrder) {
    TemporaryDirectory state;
    ContentServer content{platform::findInstallDirectory() + "/content/game"};
    Rules rules = allRules();
    std::optional<GameServer> server;
    server.emplace(state.path(), content, rules, "wss://127.0.0.1/realtime");
    server->controlKingdom({.seed = 1, .botCount = 0, .paused = true});
    const std::string session = server->startSession({})["session"]["key"].text();
    // The loop number doubles as the timestamp, so the survivors tell which reports went: with 120
    // sent and 50 kept, the oldest left is 120 - 50 + 1 = 71.
    for (int delivered = 1; delivered <= 120; ++delivered) {
        const Value answer = server
                                 ->call("push/report_push_note",
                                        {{"_session", session}, {"uid", "pushnote_mass"}, {"delivered_ts", delivered}})
                                 .at(0)["content"];
        ASSERT_FALSE(answer["error"].isPresent()) << delivered;
    }
    const Value reports = server->savedPlayer(1)["notes"]["push_reports"];
    std::vector<int> delivered;
    for (const Value& report : reports.items()) {
        EXPECT_EQ(report["uid"], "pushnote_mass");
        delivered.push_back(report["delivered_ts"].integer());
    }
    // The test must stop here on a wrong size, because front and back of an empty vector are
    // undefined.
    ASSERT_EQ(delivered.size(), 50u);
    EXPECT_EQ(delivered.front(), 71);
    EXPECT_EQ(delivered.back(), 120);
}

} // namespace
} // namespace veldrane::sandbox
