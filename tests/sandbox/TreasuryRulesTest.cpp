/*
 * Makes treasury deposits through a game server in the test's own process and checks which record
 * each one leaves, with the concurrent gate on and off. The fixture opens one session, and its
 * call helper signs requests with that session's key and returns the error text, where empty means
 * accepted. Time stands still at the fixture's clock value until a test moves it, so a deposit
 * ends when the test says so.
 */
#include "platform/app/Process.h"
#include "sandbox/game/GameServer.h"
#include "sandbox/rules/AllRules.h"
#include "support/TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <optional>

namespace veldrane::sandbox {
namespace {

/// One client of the sample kingdom with a treasury of the second level, which offers the day's and the week's deposit.
class TreasuryRulesTest : public testing::Test {
protected:
    TreasuryRulesTest() {
        server.emplace(state.path(), content, rules, "wss://127.0.0.1/realtime");
        // The clock reads the member afresh each time, so adding to now is all it takes to move
        // the server's time.
        server->useClock([this] { return now; });
        server->controlKingdom({.seed = 1, .botCount = 0, .paused = true});
        session = server->startSession("one")["session"]["key"].text();
        // The id 1 is fixed here, in gate and in records, so all three rely on the first session
        // of a fresh state directory being player 1.
        server->change(1, [](Call& call) { call.player.set("building", "1.20", {{"building_id", 16}, {"level", 2}}); });
    }

    std::string call(const std::string& action, Value params) {
        params.set("_session", session);
        return server->call(action, params).at(0)["content"]["error"].text("");
    }
    std::string deposit(int depositId) {
        return call("city/new_city_investment", {{"cd_id", depositId}, {"deposit_items", R"({"cur_favor":500})"}});
    }
    Value records(const std::string& kind) { return server->savedPlayer(1)["records"][kind]; }
    void gate(bool on) {
        server->change(1, [on](Call& call) {
            // An open gate holds the time it was opened and a closed one holds false.
            call.player.set("GameFeatureCohort", "Global",
                            {{"TreasuryConcurrentFeature", on ? Value(call.now) : Value(false)}});
        });
    }

    double now = 1'800'000'000.0;
    TemporaryDirectory state;
    ContentServer content{platform::findInstallDirectory() + "/content/game"};
    Rules rules = allRules();
    // Built in the constructor's body; declared after the clock value, state, content and rules,
    // it is destroyed before them.
    std::optional<GameServer> server;
    std::string session;
};

TEST_F(TreasuryRulesTest, WithItsGateTheTreasuryRunsEachDepositBesideTheOthersAndAnEarlierOneAlone) {
    gate(true);
    ASSERT_EQ(deposit(1), "");
    ASSERT_EQ(deposit(2), "") << "the week's beside the day's";
    EXPECT_EQ(deposit(1), "active_deposit_error_message") << "one of each kind at a time";
    // The last part of the key is the deposit's cd_id, so 1.1.1 and 1.1.2 stand side by side,
    // while the lone record 1.1 stays absent.
    EXPECT_TRUE(records("cityinvestmentconcurrenttimer")["1.1.1"].isPresent());
    EXPECT_TRUE(records("cityinvestmentconcurrenttimer")["1.1.2"].isPresent());
    EXPECT_FALSE(records("cityinvestment")["1.1"].isPresent());

    EXPECT_EQ(call("city/withdraw_city_investment", {{"location", 1}, {"cd_id", 1}}), "treasury_error_not_finished");
    ASSERT_EQ(call("city/cancel_city_investment", {{"location", 1}, {"cd_id", 2}}), "");
    EXPECT_FALSE(records("cityinvestmentconcurrenttimer")["1.1.2"].isPresent());
    EXPECT_TRUE(records("cityinvestmentconcurrenttimer")["1.1.1"].isPresent()) << "the other runs on";
    // One second more than a day, which ends the day's deposit that was refused as unfinished
    // above.
    now += 86400 + 1;
    ASSERT_EQ(call("city/withdraw_city_investment", {{"location", 1}, {"cd_id", 1}}), "");
    EXPECT_FALSE(records("cityinvestmentconcurrenttimer")["1.1.1"].isPresent());

    // A deposit made while the gate was off runs alone until it is collected, gate or not.
    gate(false);
    ASSERT_EQ(deposit(1), "");
    EXPECT_TRUE(records("cityinvestment")["1.1"].isPresent());
    gate(true);
    // The week's deposit is refused although its own kind is free, because the lone record blocks
    // both kinds.
    EXPECT_EQ(deposit(2), "active_deposit_error_message");
    ASSERT_EQ(call("city/cancel_city_investment", {{"location", 1}, {"cd_id", 1}}), "");
    EXPECT_EQ(deposit(2), "") << "side by side again once it is collected";
    EXPECT_TRUE(records("cityinvestmentconcurrenttimer")["1.1.2"].isPresent());
}

} // namespace
} // namespace veldrane::sandbox
