#include "platform/app/Process.h"
#include "sandbox/game/GameServer.h"
#include "sandbox/rules/AllRules.h"
#include "sandbox/rules/CityRules.h"
#include "support/TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <optional>

namespace veldrane::sandbox {
namespace {

constexpr int kSiloSlot = 33;
constexpr const char* kRefused = "error_developer_requests_off";

/// One client of the sample kingdom, with a missile preparing in its silo.
class DeveloperRequestsTest : public testing::Test {
protected:
    DeveloperRequestsTest() {
        rules.actions["test/balance"] = [](Call& call) { return Value(balanceOf(call, call.text("uid"))); };
        start();
        server->controlKingdom({.seed = 1, .botCount = 0, .paused = true});
        logIn();
        call("city/grant_building_from_slot", {{"slot_id", kSiloSlot}});
        EXPECT_EQ(errorOf(call("missile/prepare", {{"slot_id", 1}, {"missile_id", 1}})), "");
    }

    void start() {
        server.emplace(state.path(), content, rules, "wss://127.0.0.1/realtime");
        server->useClock([this] { return now; });
    }
    void logIn() {
        const Value started = server->startSession(token);
        token = started["token"].text();
        session = started["session"]["key"].text();
    }
    Value call(const std::string& action, Value params = Value::map()) {
        params.set("_session", session);
        return server->call(action, params);
    }
    static std::string errorOf(const Value& messages) { return messages.at(0)["content"]["error"].text(); }
    static Value dataOf(const Value& messages) { return messages.at(0)["content"]["data"]; }
    double balance(const char* uid) { return dataOf(call("test/balance", {{"uid", uid}})).number(); }
    Value records(const std::string& classKey) { return server->savedPlayer(1)["records"][classKey]; }
    double owned(int itemId) { return records("EmpireInventory")[std::to_string(itemId)]["item_count"].number(); }
    Value tutorialReports() { return server->savedPlayer(1)["notes"]["tutorial"]["reports"]; }

    /// Each developer request, as the developer tools send it.
    struct Request {
        std::string action;
        Value params;
    };
    const std::vector<Request> requests{
        {"preset/increase_resources", Value::map()},
        {"inventory/debug_spreadsheet_award", {{"uid", "pi_speedup_1m"}, {"amount", "3"}}},
        {"missile/missile_ready", {{"slot_id", "1"}}},
        {"missile/missile_finish_cooldown", {{"slot_id", "1"}}},
        {"tutorial/start_slice_debug", {{"slice_id", "101"}, {"client_time", "1"}}},
        {"tutorial/get_sequences_debug", Value::map()},
        {"tutorial/free_alliance_help",
         {{"slice_id", "101"}, {"step_id", "1001"}, {"item_id", "1"}, {"help_type", "1"}}},
        {"jira/create_issue", {{"summary", "It broke"}, {"client_info", "{}"}}},
        {"jira/comment_user_state", {{"ticket_id", "DEV-1"}, {"client_info", "{}"}}},
        {"jira/attach_detailed_state", {{"ticket_id", "DEV-1"}, {"client_info", "{}"}}},
    };

    double now = 1'800'000'000.0;
    TemporaryDirectory state;
    ContentServer content{platform::findInstallDirectory() + "/content/game"};
    Rules rules = allRules();
    std::optional<GameServer> server;
    std::string token = "one";
    std::string session;
};

TEST_F(DeveloperRequestsTest, AKingdomThatWasNotToldRefusesEveryDeveloperRequestAndChangesNothing) {
    const double wood = balance("cur_wood");
    const double speedups = owned(101);
    for (const Request& request : requests)
        EXPECT_EQ(errorOf(call(request.action, request.params)), kRefused) << request.action;

    EXPECT_EQ(balance("cur_wood"), wood);
    EXPECT_EQ(owned(101), speedups);
    EXPECT_EQ(records("EmpireMissile")["1"]["state"].integer(), 0) << "the missile is still preparing";
    EXPECT_EQ(tutorialReports().size(), 0U) << "no forced slice or free help was kept";
    // The ping, which changes nothing, is answered everywhere and without a session.
    EXPECT_EQ(errorOf(server->call("ping/pinger", {{"counter", "4"}})), "");
}

TEST_F(DeveloperRequestsTest, AKingdomToldToAnswersThemUntilItStops) {
    EXPECT_TRUE(server->controlKingdom({.developerRequests = true})["developer_requests"].truthy());
    const double wood = balance("cur_wood");
    const double speedups = owned(101);
    for (const Request& request : requests)
        EXPECT_EQ(errorOf(call(request.action, request.params)), "") << request.action;

    EXPECT_EQ(balance("cur_wood"), wood + 100'000);
    EXPECT_EQ(owned(101), speedups + 3);
    EXPECT_EQ(records("EmpireMissile")["1"]["state"].integer(), 1);
    EXPECT_EQ(dataOf(call("tutorial/get_sequences_debug")).at(0)["sequence_id"].integer(), 1);

    // The setting is never kept with the kingdom: the same kingdom started again refuses them.
    server.reset();
    start();
    logIn();
    EXPECT_FALSE(server->controlKingdom({})["developer_requests"].truthy());
    EXPECT_EQ(errorOf(call("preset/increase_resources")), kRefused);
    EXPECT_EQ(balance("cur_wood"), wood + 100'000);
}

} // namespace
} // namespace veldrane::sandbox
