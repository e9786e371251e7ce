/*
 * Types developer commands into the console and checks what comes of them: a server request, a
 * popup, a toast, a log entry or a stored flag. The fixture installs and starts the tools, and its
 * type method submits a line and runs a frame. The scripted server records each request, and a
 * test then answers or fails it by hand, followed by another frame in which the client reacts. Two
 * tests go round the console and call DebugCommand::ProcessText or DebugCommandHelper directly.
 */
#include "base/Json.h"
#include "base/Log.h"
#include "framework/core/Promise.h"
#include "framework/engine/ZRConfig.h"
#include "framework/settings/FileCache.h"
#include "framework/ui/widgets/CommonPopups.h"
#include "framework/ui/widgets/Toasts.h"
#include "game/devtools/Register.h"
#include "game/devtools/commands/DebugCommand.h"
#include "game/devtools/commands/DebugCommandHelper.h"
#include "platform/devtools/DeveloperConsole.h"
#include "support/LogWatch.h"
#include "support/Screen.h"
#include "support/TestClient.h"

#include <gtest/gtest.h>

namespace veldrane {
namespace {

class GameCommandsTest : public testing::Test {
protected:
    GameCommandsTest() {
        // The switch is set before the tools are installed and started. client and screen exist by
        // then, because members are built before this body runs.
        ZRConfig::set("debug_commands"_k, true);
        DevTools::Install();
        DevTools::Start();
    }

    void type(const std::string& line) {
        platform::DeveloperConsole::GetInstance().submit(line);
        // The frame lets the work that the command started go on, so a test can look for its
        // request or popup right after type returns.
        client.frame();
    }

    TestClient client{{.game = true}};
    Screen screen{client};
};

TEST_F(GameCommandsTest, EveryCommandOfTheListRegistersWithItsHandler) {
    // The exact number guards against a command that is lost or registered twice; it has to be
    // changed along with the list of commands.
    EXPECT_EQ(DebugCommand::CommandCount(), 255U);
    const Value& menu = DebugCommand::GetGuiCommands();
    for (const auto& [display, text] :
         std::vector<std::pair<std::string, std::string>>{{"New Empire", "/newempire"},
                                                          {"Toggle Event Tracker", "/toggleEventTracker"},
                                                          {"Create Jira Issue", "/create_jira"},
                                                          {"Toggle Verbose Audio Logs", "/audioLogs"},
                                                          {"Chapter Quests", "/chapter_quests"}})
        EXPECT_EQ(menu[Key(display)].text(), text) << display;
}

TEST_F(GameCommandsTest, RequestCommandsSendWhatWasTyped) {
    struct Case {
        std::string typed;
        std::string request;
        std::string params;
    };
    // Arguments that are left out get a default: /ss_award gem_1 sends amount 1, /wallfire sends
    // duration -1, /dailyloginff sends 1 day while /dailyloginff12 sends 12. Some typed parts are
    // dropped, such as the 44 after streak_a, the 9 before frame_gold and the x in 5:x:7:2:go,
    // whose empire field is then missing. /rirefresh turns its argument round: 0 gives reset 1,
    // none gives reset 0. A name with a space, like Big Feature, stays whole. The order of the
    // parameters counts too, since they are compared as encoded text.
    const Case cases[] = {
        {"/ss_award gem_1", "inventory/debug_spreadsheet_award", R"({"uid":"gem_1","amount":"1"})"},
        {"/item gem_1 7", "inventory/debug_spreadsheet_award", R"({"uid":"gem_1","amount":"7"})"},
        {"/gain_currency 50", "inventory/debug_gain_currency", R"({"level":"1","amount":"50"})"},
        {"/subs_interval 30", "subscription/debug_set_interval", R"({"interval":"30","type":"1"})"},
        {"/subs_add_index_collect 2 2", "subscription/debug_add_index",
         R"({"add_index":"2","collect_rewards":"true","type":"2"})"},
        {"/give_alliance_gifts 3", "giftdebug/give_alliance_gifts_debug", R"({"amount":"3"})"},
        {"/dailyloginff", "debug_login_streak/daily_login_fast_forward", R"({"days":"1"})"},
        {"/dailyloginff12", "debug_login_streak/daily_login_fast_forward", R"({"days":"12"})"},
        {"/daily_login_next streak_a 44", "debug_login_streak/daily_login_next", R"({"streak_uid":"streak_a"})"},
        {"/wallfire", "debug_city_wall/set_fire", R"({"duration":"-1"})"},
        {"/wallstopfire", "debug_city_wall/instant_stop_fire", "{}"},
        {"/instant_besiege", "debug_city_invasion/instant_besiege", R"({"time_until_invade":"0"})"},
        {"/rirefresh 0", "debug_radar_intel/debug_refresh_all", R"({"reset":"1"})"},
        {"/rirefresh", "debug_radar_intel/debug_refresh_all", R"({"reset":"0"})"},
        {"/award_displayable 9 frame_gold", "displayable_unlocks/set_unlock_status_debug",
         R"({"unlock":"frame_gold","status":"1"})"},
        {"/add_battle_mark 5:6:7", "alliance_battle_mark/add_battle_mark_debug",
         R"({"marked_user_id":"5","marked_empire_id":"6","marked_city_id":"7"})"},
        {"/add_battle_mark_by_type 5:x:7:2:go", "alliance_battle_mark/add_battle_mark_by_type_debug",
         R"({"marked_user_id":"5","marked_city_id":"7","type":"2","comment":"go"})"},
        {"/reset_mount_stables", "beast/reset_beast_building_debug", R"({"slot":"mount_stables"})"},
        {"/set_beast_level 4", "beast/set_beast_level_debug", R"({"new_level":"4","beast_uid":""})"},
        {"/check_feature Big Feature", "city/debug_check_feature", R"({"feature_name":"Big Feature"})"},
        // The forms that took only the digits 1 to 9 take any positive number.
        {"/af_start_iso 10 camp", "ascend_friend/debug_start_campaign_by_iso_id",
         R"({"iso_id":"10","campaign_data_uid":"camp"})"},
        {"/missile_ready 10", "missile/missile_ready", R"({"slot_id":"10"})"},
    };
    for (const Case& test : cases) {
        // Without this the requests of the cases before would be counted as well, and the check
        // for exactly one would fail.
        client.server().clear();
        type(test.typed);
        // An assertion that stops the test, because the next line reads the first name.
        ASSERT_EQ(client.server().names().size(), 1U) << test.typed;
        EXPECT_EQ(client.server().names()[0], test.request) << test.typed;
        // Every parameter crosses the wire as text.
        EXPECT_EQ(json::encode(client.server().last(test.request).params), test.params) << test.typed;
        // Answered so that no request of this case is left open when the next command is typed.
        client.server().last(test.request).answer();
        client.frame();
    }
}

// A form that does not fit makes ProcessText return false. A zero or a leading zero is no positive
// number here: 0 and 05 are refused for /subs_interval, while 30 is taken in the test above. The
// frame before the last check gives a request that was queued by mistake the chance to show up.
TEST_F(GameCommandsTest, FormsThatDoNotFitSendNothing) {
    for (const std::string typed : {"/crashtest 12", "/subs_interval 0", "/subs_interval 05", "/subs_all_payouts",
                                    "/jira ABC", "/af_start_iso 0 camp", "/missile_ready 0", "/eval a[1]"}) {
        EXPECT_FALSE(DebugCommand::ProcessText(typed)) << typed;
    }
    client.frame();
    EXPECT_TRUE(client.server().names().empty());
}

TEST_F(GameCommandsTest, FriendCampaignAnswersGoToTheLog) {
    LogWatch log;
    for (const auto& [typed, request] : std::vector<std::pair<std::string, std::string>>{
             {"/af_delete_all", "ascend_friend/debug_delete_all"},
             {"/af_accepted_by Kara", "ascend_friend/debug_accept"},
             {"/af_start_iso 20 camp_b", "ascend_friend/debug_start_campaign_by_iso_id"}}) {
        type(typed);
        ASSERT_FALSE(client.server().names().empty()) << typed;
        // The typed line itself is sent back as the state, so each case looks for its own text and
        // the count of 1 cannot come from another one.
        client.server().next(request).answer({{"campaign_state", typed}});
        client.frame();
        EXPECT_EQ(log.count(typed), 1) << typed;
    }
}

TEST_F(GameCommandsTest, ADebugRequestIsFulfilledWithNothingWhetherTheServerTakesItOrNot) {
    LogWatch log;
    // The refusal is logged on purpose. Both the client and the LogWatch look at the log, so each
    // has to be told that the entry is fine.
    client.allowLog("Failed giftdebug/set_alliance_gift_level");
    log.allow("Failed giftdebug/set_alliance_gift_level");
    // Two requests are under way at once, and the server settles them by name: the first fails,
    // the second succeeds. Code that waits for such a promise therefore goes on in both cases and
    // learns the outcome from the log alone, where it reads Failed or Successful before the
    // request name.
    const Promise<Value> refused =
        DebugCommandHelper::net_request_async("giftdebug", "set_alliance_gift_level", {{"level", 3}});
    const Promise<Value> taken = DebugCommandHelper::net_request_async("giftdebug", "add_alliance_gift_points");
    client.frame();
    ScriptedRequest& first = client.server().next("giftdebug/set_alliance_gift_level");
    // The level went in as the number 3 and is read back as text.
    EXPECT_EQ(first.params["level"_k].text(), "3");
    first.fail("no_alliance");
    client.server().next("giftdebug/add_alliance_gift_points").answer({{"points", 9}});
    client.frame();
    EXPECT_TRUE(refused.isFulfilled());
    EXPECT_TRUE(taken.isFulfilled());
    EXPECT_EQ(log.count("Failed giftdebug/set_alliance_gift_level"), 1);
    EXPECT_EQ(log.count("Successful giftdebug/add_alliance_gift_points"), 1);
}

// The same server error reaches the developer in two ways. After /resources it is the description
// of a popup, which is tapped away so that the second half starts without it. After /research no
// error popup may open, and the text has to be found in a single toast instead.
TEST_F(GameCommandsTest, ARefusedCommandIsToldAlsoWhenItsRequestKeepsQuiet) {
    constexpr const char* kRefusal = "This kingdom does not take developer commands.";
    type("/resources");
    client.server().next("preset/increase_resources").fail("error_developer_requests_off");
    client.frame();
    EXPECT_EQ(screen.text("description"), kRefusal);
    screen.tap("ok");

    type("/research");
    client.server().next("preset/give_all_research").fail("error_developer_requests_off");
    client.frame();
    EXPECT_FALSE(screen.isOpen(CommonPopups::kErrorPopup)) << "the quiet request opens no error popup";
    const std::vector<Toast> toasts = Toasts::getToasts();
    ASSERT_EQ(toasts.size(), 1U);
    EXPECT_NE(toasts[0].content.toMarkup().str().find(kRefusal), std::string::npos);
}

// The option has to follow the command name directly and end the line: a trailing space, a
// shortened word or no option leaves the flag alone. The forms that must not arm come first, since
// the flag stays in FileCache once it is set and would spoil their check.
TEST_F(GameCommandsTest, OnlyTheExactOptionArmsTheTutorialTest) {
    // Reads the cache anew on each call, so it shows the state after the command just typed.
    const auto armed = [] { return FileCache::Get("tutorial", "test_tutorial"_k)["auto_tutorial"_k].truthy(); };
    for (const std::string typed : {"/newempire auto_tutorial ", "/newempire auto", "/newempire"}) {
        type(typed);
        EXPECT_FALSE(armed()) << typed;
    }
    type("/newempireauto_tutorial");
    EXPECT_TRUE(armed());
}

TEST_F(GameCommandsTest, CommandsThatCheckTheirArgumentsSayWhatIsWrong) {
    // Two spaces leave the place of the amount empty, with hero_a as the argument after it;
    // /af_start below is typed in the same way.
    type("/set_hero_energy  hero_a");
    EXPECT_EQ(screen.text("title"), "Invalid Energy Amount");
    screen.tap("ok");
    type("/af_start  camp");
    EXPECT_EQ(screen.text("description"), "Invalid Parameters");
    screen.tap("ok");
    type("/get_link_source 12");
    EXPECT_EQ(screen.text("title"), "No live objects");
    // Covers the three commands together: each one stops at its message and sends nothing.
    EXPECT_TRUE(client.server().names().empty());
}

TEST_F(GameCommandsTest, ServerAnswersShowInTheDebugTextPopup) {
    type("/get_bonus bonus_a");
    client.server().next("city/debug_get_bonus").answer({{"value", 12}});
    client.frame();
    // The space after the colon belongs to the text looked for, so the answer has to be shown in
    // spaced JSON and not in the compact form.
    EXPECT_NE(screen.text("text").find("\"value\": 12"), std::string::npos);
}

TEST_F(GameCommandsTest, TheIssueFormFilesWithTheClientState) {
    type("/create_jira");
    screen.type("summary", "The farm flickers");
    screen.tap("send_button");
    ScriptedRequest& filed = client.server().next("jira/create_issue");
    EXPECT_EQ(filed.params["summary"_k].text(), "The farm flickers");
    // The client state travels as one text parameter next to the summary; finding EN_VERSION in it
    // shows that it was filled in without the user typing it.
    EXPECT_NE(filed.params["client_info"_k].text().find("EN_VERSION"), std::string::npos);
    filed.answer({{"ticket_id", "DEV-12"}});
    client.frame();
    EXPECT_EQ(screen.text("status"), "Filed as DEV-12");
}

TEST_F(GameCommandsTest, TheIdOverlayLabelsAutomationIds) {
    screen.openMarkup("<div id='plain' aid='shop.buy'>Buy</div>");
    type("/sad");
    // The overlay gets a second of client time before its labels are read. The label is the aid,
    // shop.buy, and not the id, plain.
    client.advance(1);
    EXPECT_TRUE(screen.isOpen("id_overlay.rml"));
    EXPECT_EQ(screen.text("labels"), "shop.buy");
    // The same command closes the overlay again.
    type("/sad");
    EXPECT_FALSE(screen.isOpen("id_overlay.rml"));
}

} // namespace
} // namespace veldrane
