/*
 * Checks that developer requests are refused until the kingdom is told to take them, and what they
 * do once it is. The fixture holds one list of requests that two tests run through, first with the
 * setting off and then with it on, comparing balances, items and the missile before and after.
 * Building the server and logging in are separate steps, so a test can start the same kingdom
 * again from its state directory. The last test looks at single requests and the records they
 * leave, and its later steps build on the state of the earlier ones.
 */
#include "base/Strings.h"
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
    // The silo is granted before the missile is prepared in it. Preparing is an ordinary request
    // that goes through with the setting off; it leaves the missile at state 0, by which the tests
    // tell whether missile/missile_ready has had an effect.
    DeveloperRequestsTest() {
        rules.actions["test/balance"] = [](Call& call) { return Value(balanceOf(call, call.text("uid"))); };
        start();
        server->controlKingdom({.seed = 1, .botCount = 0, .paused = true});
        logIn();
        call("city/grant_building_from_slot", {{"slot_id", kSiloSlot}});
        EXPECT_EQ(errorOf(call("missile/prepare", {{"slot_id", 1}, {"missile_id", 1}})), "");
    }

    // Kept apart from the constructor so that a test can build a second server on the same state
    // directory, which is how a restart is played.
    void start() {
        server.emplace(state.path(), content, rules, "wss://127.0.0.1/realtime");
        server->useClock([this] { return now; });
    }
    // The token that comes back is kept for the next login, so that one reaches the same player;
    // the session key is replaced each time.
    void logIn() {
        const Value started = server->startSession(token);
        token = started["token"].text();
        session = started["session"]["key"].text();
    }
    Value call(const std::string& action, Value params = Value::map()) {
        params.set("_session", session);
        return server->call(action, params);
    }
    // Counts a value that is no table as 0, so a missing table and an empty one read alike.
    static std::size_t fieldsOf(const Value& table) { return table.isTable() ? table.table()->fieldCount() : 0; }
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
    // The list is sent from top to bottom, and with the setting on each request must succeed in
    // the state that the earlier ones leave. A new entry must fit that order, and if it pays wood
    // or adds to item 101 the sums that the tests expect change too.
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
        {"Inventory/gain_all_items", Value::map()},
        {"debug_user/override_login_time", {{"timestamp", "1700000000"}}},
        {"debug_user/override_install_time", {{"timestamp", "1600000000"}}},
        {"subscription/debug_subscription_all_payouts", {{"type", "1"}}},
        {"game_events/check_team_score_for_debug", {{"event_ids", "1,2"}, {"event_type", "0"}}},
        {"map/reveal_pve_7", Value::map()},
        {"map/debug_get_tile_cache_info", Value::map()},
        {"city/debug_check_feature", {{"feature_name", "PrizeCaveAutoplay"}}},
        {"city/debug_find_feature", {{"uid", "cave"}}},
        {"city/debug_get_bonus", {{"uid", "troop_attack_bonus"}}},
        {"game_events/debug_capture_event", Value::map()},
        {"vip/debug_add_vip_points", {{"points", "50"}, {"point_type", "vip_points"}}},
        {"vip/set_vip_level", {{"level", "1"}}},
        {"vip/set_vip_to_max", Value::map()},
        {"vip/debug_add_vip_levels", {{"levels", "-1"}}},
        {"hero/set_hero_level", {{"level", "3"}}},
        {"hero/set_max_hero_level", Value::map()},
        {"hero/debug_set_hero_energy", {{"value", "40"}, {"hero_uid", ""}}},
        {"preset/add_to_all_resources_debug", {{"amount", "7"}}},
        {"preset/set_preset_by_name", {{"preset_name", "level 5"}}},
        {"city/debug_clear_city_buff_timers", Value::map()},
        {"empire/debug_clear_empire_buff_timers", Value::map()},
        {"debug_event_quest/complete_daily_quests", {{"category_id", "1"}}},
        {"debug_event_quest/reset_daily_quests", {{"category_id", "1"}}},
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
    // Read before the loop, since requests in the list would change both figures if they got
    // through.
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

/// The developer tools answer a friend's invitation in the friend's stead: a kingdom that was not told refuses that
/// as it refuses the other developer requests, and one that was told answers it, here that no invitation waits.
TEST_F(DeveloperRequestsTest, AFriendsAnswerIsGivenOnlyWhereDeveloperRequestsAreTaken) {
    // Each round begins and ends with the setting off, so the second action is refused at first
    // just as the first one is. The other error comes from looking for the invitation, which shows
    // that the request got past the setting.
    for (const char* action : {"ascend_friend/debug_accept", "ascend_friend/debug_decline"}) {
        EXPECT_EQ(errorOf(call(action, {{"invitee_name", "Nobody"}})), kRefused) << action;
        server->controlKingdom({.developerRequests = true});
        EXPECT_EQ(errorOf(call(action, {{"invitee_name", "Nobody"}})), "ascend_friend_no_such_invite") << action;
        server->controlKingdom({.developerRequests = false});
    }
}

TEST_F(DeveloperRequestsTest, AKingdomToldToAnswersThemUntilItStops) {
    EXPECT_TRUE(server->controlKingdom({.developerRequests = true})["developer_requests"].truthy());
    const double wood = balance("cur_wood");
    const double speedups = owned(101);
    for (const Request& request : requests)
        EXPECT_EQ(errorOf(call(request.action, request.params)), "") << request.action;

    // The 7 is the amount sent with preset/add_to_all_resources_debug; the 100,000 come from the
    // rest of the list.
    EXPECT_EQ(balance("cur_wood"), wood + 100'000 + 7);
    EXPECT_EQ(owned(101), speedups + 3 + 1) << "the award, then one of every item";
    // The state has gone from 0, still preparing, to 1.
    EXPECT_EQ(records("EmpireMissile")["1"]["state"].integer(), 1);
    EXPECT_EQ(dataOf(call("tutorial/get_sequences_debug")).at(0)["sequence_id"].integer(), 1);

    // The setting is never kept with the kingdom: the same kingdom started again refuses them.
    server.reset();
    start();
    logIn();
    EXPECT_FALSE(server->controlKingdom({})["developer_requests"].truthy());
    EXPECT_EQ(errorOf(call("preset/increase_resources")), kRefused);
    EXPECT_EQ(balance("cur_wood"), wood + 100'000 + 7);
}

TEST_F(DeveloperRequestsTest, TheAnswersShowWhatTheKingdomHolds) {
    server->controlKingdom({.developerRequests = true});
    // The timestamp goes out as text and comes back as a number; text that is no number, such as
    // "soon", is refused.
    EXPECT_EQ(dataOf(call("debug_user/override_install_time", {{"timestamp", "1600000000"}})).number(), 1.6e9);
    EXPECT_EQ(records("user")["1"]["install_ts"].number(), 1.6e9);
    EXPECT_EQ(errorOf(call("debug_user/override_login_time", {{"timestamp", "soon"}})), "error_request_failed");

    // Each schedule of the type, none reached while no subscription of it runs.
    const Value club = dataOf(call("subscription/debug_subscription_all_payouts", {{"type", "1"}}))["all"];
    ASSERT_EQ(fieldsOf(club), 1U);
    EXPECT_EQ(club["1"]["current_index"].integer(), 0);
    EXPECT_EQ(club["1"]["payout_data"]["1"]["item_uid"]["pi_speedup_15m"].integer(), 2);
    EXPECT_EQ(club["1"]["streak_data"]["index"].integer(), 7);
    EXPECT_TRUE(dataOf(call("subscription/debug_subscription_all_payouts", {{"type", "2"}}))["all"]["2"].isTable());

    EXPECT_EQ(
        fieldsOf(dataOf(call("game_events/check_team_score_for_debug", {{"event_ids", "1"}, {"event_type", "1"}}))), 0U)
        << "a solo event has no teams";
    EXPECT_EQ(fieldsOf(dataOf(call("map/reveal_pve_7"))), 0U) << "the kingdom holds no heroic monster";

    // The feature gates and bonuses that the client reads, as the kingdom holds them.
    EXPECT_TRUE(dataOf(call("city/debug_check_feature", {{"feature_name", "PrizeCaveAutoplay"}}))
                    .text()
                    .starts_with("PrizeCaveAutoplay is on since "));
    // A gate that does not exist reads as off, and further down an unknown bonus reads as 0;
    // neither is an error.
    EXPECT_EQ(dataOf(call("city/debug_check_feature", {{"feature_name", "NoSuchGate"}})).text(), "NoSuchGate is off");
    // The search ignores case: "PRIZECAVE" finds PrizeCaveAutoplay, and the loop checks that no
    // unrelated name came back with it.
    const Value found = dataOf(call("city/debug_find_feature", {{"uid", "PRIZECAVE"}}))["features"];
    EXPECT_TRUE(found["PrizeCaveAutoplay"].truthy());
    for (const auto& [name, on] : found.fields())
        EXPECT_NE(strings::lower(name).find("prizecave"), std::string::npos) << name;
    EXPECT_EQ(dataOf(call("city/debug_get_bonus", {{"uid", "no_such_bonus"}})).text(), "no_such_bonus : 0");

    // The VIP level follows the points up and down, within the sheet's levels.
    const auto vip = [&] { return records("UserVip")["1"]; };
    call("vip/debug_add_vip_points", {{"points", "350"}, {"point_type", "vip_points"}});
    EXPECT_EQ(vip()["vip_level"].integer(), 2);
    // Taking 1000 from fewer points than that stops at 0 instead of going below it, and the level
    // falls from 2 to 0 along with the points.
    call("vip/debug_add_vip_points", {{"points", "-1000"}});
    EXPECT_EQ(vip()["vip_points"].number(), 0);
    EXPECT_EQ(vip()["vip_level"].integer(), 0);
    EXPECT_EQ(errorOf(call("vip/debug_add_vip_points", {{"points", "5"}, {"point_type", "gold"}})),
              "bad_vip_point_type");
    // Nine levels up from 0 stop at 3, the sheet's highest, and the points are raised to the 600
    // that go with it.
    call("vip/debug_add_vip_levels", {{"levels", "9"}});
    EXPECT_EQ(vip()["vip_level"].integer(), 3);
    EXPECT_EQ(vip()["vip_points"].number(), 600);
    call("vip/set_vip_level", {{"level", "1"}});
    EXPECT_EQ(vip()["vip_level"].integer(), 1);
    EXPECT_EQ(records("empire")["1"]["vip_level"].integer(), 1) << "the others see it on the empire";

    // The hero rises to the level asked for, and no lower; its energy is set from now on.
    const auto hero = [&] { return records("hero")["1"]; };
    EXPECT_EQ(errorOf(call("hero/set_hero_level", {{"level", "4"}})), "");
    EXPECT_EQ(hero()["level"].integer(), 4);
    EXPECT_EQ(errorOf(call("hero/set_hero_level", {{"level", "2"}})), "cannot_use_hero_lv_item_invalid_lv");
    call("hero/set_max_hero_level", {{"hero_id", "1"}});
    EXPECT_EQ(hero()["level"].integer(), 20);
    EXPECT_EQ(errorOf(call("hero/set_max_hero_level")), "") << "at the top already, it stays";
    call("hero/debug_set_hero_energy", {{"value", "40"}});
    // Energy is stored times 3600, so 40 is kept as 144,000, together with the time it was set.
    EXPECT_EQ(hero()["energy_x_3600"].number(), 40 * 3600);
    EXPECT_EQ(hero()["energy_updated_ts"].number(), now);
    EXPECT_EQ(errorOf(call("hero/debug_set_hero_energy", {{"value", "4"}, {"hero_uid", "nobody"}})),
              "herocontroller_hero_not_found");

    const Value cache = dataOf(call("map/debug_get_tile_cache_info"));

    EXPECT_EQ(cache["province_id"].integer(), 1);
    ASSERT_EQ(fieldsOf(cache["chunks"]), 9U);
    // The tiles are summed over all nine chunks, so the check does not depend on which chunk the
    // city stands in.
    int tiles = 0;
    for (const auto& [chunk, entry] : cache["chunks"].fields())
        tiles += entry["tiles"].integer();
    EXPECT_GT(tiles, 0) << "the player's own city stands in the province";

    EXPECT_EQ(errorOf(call("empire/bind_empire_debug", {{"empire_name", "Nobody Here"}})), "profile_player_not_found");

    // Letting the empire go makes the device's next start a new player.
    EXPECT_EQ(errorOf(call("empire/unbind_current_debug")), "");
    // The token is the one that led to player 1; with the empire let go it no longer does, so a
    // second player is made. This comes last, as the checks above work on player 1 through the
    // session.
    EXPECT_EQ(server->startSession(token)["session"]["user_id"].integer(), 2) << "the same device, a new player";
}

} // namespace
} // namespace veldrane::sandbox
