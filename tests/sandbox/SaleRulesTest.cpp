/*
 * Checks that sale rewards tied to a milestone stay locked until the player's own records reach
 * it, and that a reward can't be claimed twice. The fixture builds a new server for each test, and
 * the tests send claims to it as client calls and compare the error text that comes back. Between
 * claims they write hero or research levels straight into player 1's records, so no game time has
 * to pass. Claim status is read from the saved player, not from the answer to the claim.
 */
#include "base/Json.h"
#include "platform/app/Process.h"
#include "sandbox/TestStore.h"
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

/// One client of the sample kingdom whose scholar's chain is already bought, so that each reward waits only for the
/// milestone that its rule names.
class SaleRulesTest : public testing::Test {
protected:
    SaleRulesTest() {
        // The store's rules join the set before the server is constructed from it, which is why
        // the server is an optional filled in here.
        addPurchaseRules(rules, store);
        server.emplace(state.path(), content, rules, "wss://127.0.0.1/realtime");
        server->useClock([this] { return now; });
        server->controlKingdom({.seed = 1, .botCount = 0, .paused = true});
        session = server->startSession("one")["session"]["key"].text();
        EXPECT_EQ(call("sync/get", {{"classes", R"(["empireinappsale"])"}}), "");
        // Status 3 is what a successful claim leaves behind, so 9041 counts as claimed without a
        // purchase being played through.
        server->change(1, [](Call& call) { call.player.set("empireinappsale", "9041", {{"claim_status", 3}}); });
    }

    // Returns the error text of the first message; empty means the call was accepted.
    std::string call(const std::string& action, Value params) {
        params.set("_session", session);
        return server->call(action, params).at(0)["content"]["error"].text("");
    }
    std::string claim(int fpId) { return call("purchase/redeem", {{"fp_id", fpId}, {"voucher_version", "1"}}); }
    int claimStatus(int fpId) {
        return server->savedPlayer(1)["records"]["empireinappsale"][std::to_string(fpId)]["claim_status"].integer();
    }

    double now = 1'800'000'000.0;
    TemporaryDirectory state;
    ContentServer content{platform::findInstallDirectory() + "/content/game"};
    Rules rules = allRules();
    TestStore store{state.path(), content};
    // Declared after the state, content, rules and store, so it is destroyed before them.
    std::optional<GameServer> server;
    std::string session;
};

TEST_F(SaleRulesTest, ARewardForAHerosLevelIsClaimedOnceThatHeroReachesIt) {
    ASSERT_EQ(claimStatus(9043), 1) << "Arin at level 30";
    EXPECT_EQ(claim(9043), "sale_error_locked") << "a new player's Arin is far below";
    // One level short of 30, so the next refusal pins the exact threshold.
    server->change(1, [](Call& call) { call.player.set("hero", "1", {{"level", 29}}); });
    EXPECT_EQ(claim(9043), "sale_error_locked");
    server->change(1, [](Call& call) { call.player.set("hero", "1", {{"level", 30}}); });
    EXPECT_EQ(claim(9043), "");
    EXPECT_EQ(claimStatus(9043), 3);
    EXPECT_EQ(claim(9043), "sale_error_unavailable") << "once";
    // A free claim is no purchase: what it held comes as a report of rewards under the sale's title, once, and the
    // refused claim files none. The daily gift is the same.
    EXPECT_EQ(claim(9001), "");
    const Value box = server->call("email/get_message_set", {{"mailbox_id", 2}, {"limit", 50}, {"_session", session}})
                          .at(0)["content"]["data"];
    int purchases = 0;
    std::vector<std::string> rewards;
    for (const Value& message : box["message_list"].items()) {
        // The comparison adds 1 for a match and 0 otherwise.
        purchases += message["subject"].text("") == "purchasereport_subject";
        if (message["subject"].text("") == "rewardreport_subject")
            rewards.push_back(message["preview"]["title"].text(""));
    }
    EXPECT_EQ(purchases, 0) << json::encode(box);
    // Sorted so that the check does not depend on the mailbox's order.
    std::ranges::sort(rewards);
    EXPECT_EQ(rewards, (std::vector<std::string>{"sale_title_daily_gift", "sale_title_progression_scholar_hero"}))
        << json::encode(box);
}

TEST_F(SaleRulesTest, AResearchRewardWaitsForThatResearchAndNoOther) {
    EXPECT_EQ(claim(9042), "sale_error_locked") << "scholarship at level 5";
    // Level 9 is above the 5 required, so only the research's id can cause the refusal.
    server->change(1, [](Call& call) { call.player.set("research", "1001", {{"level", 9}}); });
    EXPECT_EQ(claim(9042), "sale_error_locked") << "forestry does not stand in for scholarship";
    server->change(1, [](Call& call) { call.player.set("research", "1004", {{"level", 5}}); });
    EXPECT_EQ(claim(9042), "");
    EXPECT_EQ(claimStatus(9042), 3);
}

} // namespace
} // namespace veldrane::sandbox
