/*
 * Follows push notifications from the device to the server and to the page they open, and covers
 * the player's notification preferences. A test hands a token or a note to PushService, or launch
 * options to the handler, and runs a frame; it then reads the scripted server's requests, the log
 * and the current navigation document. The PushNotification sheet maps a note's uid to a location.
 * Whether a note opens its page at once or waits depends on flags raised by the sync and resume
 * notifications.
 */
#include "framework/net/PubSubConstants.h"
#include "framework/scene/SceneManager.h"
#include "framework/scene/navigation/UINavScene.h"
#include "game/app/GotoManager.h"
#include "game/app/flow/ResumeController.h"
#include "game/app/push/PushNotifController.h"
#include "game/app/push/PushNotificationHandler.h"
#include "game/app/push/PushNotificationSetting.h"
#include "game/app/push/SettingPushNotificationsHelper.h"
#include "platform/app/ApplicationInfo.h"
#include "platform/app/NotificationNames.h"
#include "platform/app/ZRNotificationCenter.h"
#include "platform/device/ExternalServices.h"
#include "support/PlainPlayer.h"
#include "support/Records.h"
#include "support/TestClient.h"

#include <gtest/gtest.h>

namespace veldrane {
namespace {

// The game's own data sits under "qd", beside the platform's "aps" part. The handler reads the uid
// and the delivery time from "qd" alone.
Value note(const Value& qd) {
    return {{"qd", qd}, {"aps", {{"alert", "Your city needs you"}}}};
}

void post(std::string_view name) {
    ZRNotificationCenter::GetInstance().post(name);
}

// The goto column turns a uid into a location, so "pushnote_buff_expiring" leads to "buff". The
// last row leaves it empty to reach the fallback to the city view.
constexpr std::string_view kNotes = R"([
    {"id": 1, "uid": "pushnote_buff_expiring", "goto": "buff", "active": 1, "preference": "boosts"},
    {"id": 2, "uid": "pushnote_vip_expiring", "goto": "vip", "active": 1, "preference": "misc"},
    {"id": 3, "uid": "pushnote_daily_quest_complete", "goto": "daily_quest", "active": 1, "preference": "misc"},
    {"id": 4, "uid": "pushnote_empire_quest_complete", "goto": "empire_quest", "active": 1, "preference": "misc"},
    {"id": 5, "uid": "pushnote_unknown", "goto": "", "active": 1, "preference": "misc"}
])";

std::optional<std::string> navDocument() {
    return UINavScene::GetInstance()->getCurrentDocumentName();
}

// The order of the members matters, as they are initialised from top to bottom: the client has to
// exist before the sheet is defined, and both come before the handler and the push service are
// fetched.
struct PushFixture {
    TestClient client{{.game = true}};
    // The value itself carries nothing. The comma expression makes the sheet's definition and the
    // scenes' initialisation part of construction, between the client and the handler.
    bool sheet = (defineSheet("PushNotification", kNotes), SceneManager::GetInstance().initializeManagedScenes(), true);
    PushNotificationHandler& handler = PushNotificationHandler::GetInstance();
    platform::PushService& push = platform::PushService::GetInstance();

    void deliver(const Value& qd) {
        push.deliverNotification(note(qd));
        client.frame();
    }
};

TEST(PushNotificationHandler, RegistersTheTokenOnceItArrives) {
    PushFixture f;
    // A game that has started but has no token yet must not send a registration.
    EXPECT_EQ(f.client.server().count("push/set_token"), 0);
    f.push.deliverToken("tok-123", "fcm");
    f.client.frame();
    ScriptedRequest& request = f.client.server().next("push/set_token");
    EXPECT_EQ(request.params["device_token"], "tok-123");
    EXPECT_EQ(request.params["device_type"], "fcm");
    // With a service name given, the bundle id is the app's own; without one it is taken from the
    // push app id.
    EXPECT_EQ(request.params["bundle_id"], "org.veldrane.client");
    request.answer();
    f.client.frame();
    EXPECT_TRUE(f.client.logged("Registered push token with server"));

    // The login sends the token again without a new delivery, so the handler has kept it. A failed
    // registration ends in a log line.
    f.handler.handleEmpireLogin();
    f.client.server().next("push/set_token").fail("push_down");
    f.client.allowLog("push_down");
    f.client.frame();
    EXPECT_TRUE(f.client.logged("Failed to register push token with server"));
}

TEST(PushNotificationHandler, AndroidWithoutAServiceNameUsesThePushAppId) {
    // The service name is empty, so the manufacturer decides: Amazon gives "adm" and Google "gcm".
    // The bundle id follows the app id: "1234" is sent as it is, while an empty one becomes
    // "gcm_fake_bundle_id", for either maker.
    const struct {
        const char* manufacturer;
        const char* appId;
        const char* deviceType;
        const char* bundleId;
    } cases[] = {{"Google", "1234", "gcm", "1234"},
                 {"Google", "", "gcm", "gcm_fake_bundle_id"},
                 {"Amazon", "", "adm", "gcm_fake_bundle_id"}};
    for (const auto& c : cases) {
        auto device = platform::DeviceDescription::Sample(platform::DeviceFamily::Android);
        device.osName = "Android";
        device.manufacturer = c.manufacturer;
        TestClient client({.device = device, .game = true});
        if (std::string_view(c.manufacturer) == "Amazon")
            client.expectLog("Amazon ADM client should have sent a push_service item");
        // The app id is set before the token is registered, because the request is built from it.
        platform::PushService::GetInstance().gcmAppId = c.appId;
        PushNotificationHandler::GetInstance().registerPushToken("tok", "");
        const ScriptedRequest& request = client.server().next("push/set_token");
        EXPECT_EQ(request.params["device_type"], c.deviceType);
        EXPECT_EQ(request.params["bundle_id"], c.bundleId);
    }
}

TEST(PushNotificationHandler, ADeliveredNoteIsReportedWaitsForTheSyncAndOpensItsPage) {
    PushFixture f;
    f.deliver({{"uid", "pushnote_buff_expiring"}, {"delivered", 1700000100}});
    ScriptedRequest& report = f.client.server().next("push/report_push_note");
    EXPECT_EQ(report.params["uid"], "pushnote_buff_expiring");
    // The delivery time is a number in the note and text in the request.
    EXPECT_EQ(report.params["delivered_ts"], "1700000100");
    // The report goes out straight away, but the page has to wait until the game has synchronised.
    EXPECT_FALSE(f.client.logged("attempt to navigate"));
    report.answer();
    f.client.frame();

    // A second note while the first waits is reported and dropped.
    f.deliver({{"uid", "pushnote_vip_expiring"}, {"delivered", 1700000200}});
    EXPECT_EQ(f.client.server().count("push/report_push_note"), 2);
    EXPECT_TRUE(f.client.logged("ignoring pushnote_vip_expiring push note!"));

    // The notification releases the one note that was kept. Since there is a single place to wait,
    // the dropped one does not follow it.
    post(ResumeController::kSyncCompleteNotif);
    f.client.frame();
    EXPECT_TRUE(f.client.logged("pushnote_buff_expiring attempt to navigate to buff was successful"));
    EXPECT_EQ(navDocument(), "buff_popup.rml");
    EXPECT_FALSE(f.client.logged("pushnote_vip_expiring attempt"));

    // The flag is still up: the next note goes at once, and that uses it up.
    f.deliver({{"uid", "pushnote_daily_quest_complete"}});
    EXPECT_EQ(navDocument(), "daily_quest.rml");
    // The quest page takes the place of the buff popup instead of lying on top of it, so the stack
    // stays at 1.
    EXPECT_EQ(UINavScene::GetInstance()->getStackSize(), 1);
    f.deliver({{"uid", "pushnote_empire_quest_complete"}});
    EXPECT_FALSE(f.client.logged("pushnote_empire_quest_complete attempt"));
    // This notification releases a waiting note just as the completed sync does, and it navigates
    // inside the post: no frame is run before the page is checked.
    post(PubSubConstants::gNote_RteManagerResumed);
    EXPECT_EQ(navDocument(), "empire_quest.rml");
}

TEST(PushNotificationHandler, NotesThatLeadNowhere) {
    PushFixture f;
    // With the flag raised, a note that can be routed would go at once. The mass note and the one
    // without "qd" do not use it up, as the unknown note further down is still routed immediately.
    post(ResumeController::kSyncCompleteNotif);

    // Mass notes are reported and not routed; a note without "qd" sends nothing.
    f.deliver({{"delivered", 5}});
    EXPECT_EQ(f.client.server().next("push/report_push_note").params["uid"], "pushnote_mass");
    f.push.deliverNotification({{"aps", Value::map()}});
    f.client.frame();
    EXPECT_EQ(f.client.server().count("push/report_push_note"), 1);

    f.deliver({{"uid", "pushnote_unknown"}});
    EXPECT_TRUE(f.client.logged("PushNotification: defaulting to city view"));

    // Going to the background drops notes and lowers the flags.
    post(platform::notifications::kApplicationBackground);
    f.deliver({{"uid", "pushnote_buff_expiring"}, {"delivered", 9}});
    // The total is still the one mass note. The unknown note carried no delivery time and so was
    // not reported, and this one has a time but arrived in the background, where it is dropped
    // before any report.
    EXPECT_EQ(f.client.server().count("push/report_push_note"), 1);
    post(platform::notifications::kApplicationForeground);
    // Returning to the foreground does not bring the flag back, so the note waits for a new sync.
    f.deliver({{"uid", "pushnote_buff_expiring"}});
    EXPECT_FALSE(f.client.logged("pushnote_buff_expiring attempt"));
    post(ResumeController::kSyncCompleteNotif);
    EXPECT_TRUE(f.client.logged("pushnote_buff_expiring attempt to navigate to buff was successful"));

    // A quest location with a uid it does not know, and data that is not JSON.
    EXPECT_FALSE(f.handler.gotoLocation("daily_quest", "pushnote_other", Value::map()));
    EXPECT_FALSE(f.handler.gotoLocation("goto_dest", "x", {{"data", "not json"}}));
    EXPECT_TRUE(f.client.logged("PushNotification: Missing data when attempting to navigate to goto"));
    EXPECT_FALSE(f.handler.gotoLocation("watchtower", "x", {{"data", "no colon"}}));
    EXPECT_TRUE(f.client.logged("navigate to watchtower"));
    EXPECT_FALSE(f.handler.gotoLocation("nowhere", "x", Value::map()));
    EXPECT_TRUE(f.client.logged("PushNotification: undefined location = nowhere"));
}

TEST(PushNotificationHandler, ALaunchNoteIsReadFromUnderTheLaunchKey) {
    PushFixture f;
    platform::ApplicationInfo& app = platform::ApplicationInfo::GetInstance();
    app.launchOptions = {{"other", 1}};
    // Launch options without the notification key are passed over, so the single report counted
    // later belongs to the second call.
    f.handler.handleLaunchOptions();
    app.launchOptions = {{PushNotificationHandler::REMOTE_NOTIFICATION_KEY,
                          note({{"uid", "pushnote_empire_quest_complete"}, {"delivered", 7}})}};
    f.handler.handleLaunchOptions();
    EXPECT_EQ(f.client.server().count("push/report_push_note"), 1);
    // A note from the launch waits like a delivered one until the game has resumed.
    post(PubSubConstants::gNote_RteManagerResumed);
    EXPECT_TRUE(f.client.logged("pushnote_empire_quest_complete attempt to navigate to empire_quest"));
}

// Stores what it was sent, so the test can check that both the uid and the rest of the note's data
// got through.
struct QuestDestination final : GotoDestination {
    static constexpr std::string_view LISTENERS[] = {"quest_dest"};

    void go(std::string_view uid, const Value& params, OnFinish onFinish) override {
        reached = uid;
        action = params["action"_k].text();
        onFinish();
    }
    bool canAccess(std::string_view) const override { return true; }
    std::optional<Info> destinationInfo(std::string_view) const override { return Info{"goto_title", "goto_desc"}; }

    std::string reached;
    std::string action;
};

TEST(PushNotificationHandler, DestinationsReadTheirDataOrFallBack) {
    PushFixture f;
    // The mail opens on the player's own mail database.
    syncPlainPlayer();
    // An empty object is valid data, and the mail then falls back to mailbox 1. With
    // {"mailbox_id": 3} it opens 3, in place of the first page.
    const Value emptyData = {{"data", "{}"}};
    EXPECT_TRUE(f.handler.gotoLocation("mail", "pushnote_mail", emptyData));
    EXPECT_EQ(navDocument(), "mail_home.rml");
    EXPECT_EQ(UINavScene::GetInstance()->topDocument()->GetData()["mailbox_id"_k], 1);
    EXPECT_TRUE(f.handler.gotoLocation("mail", "pushnote_mail", {{"data", R"({"mailbox_id": 3})"}}));
    EXPECT_EQ(UINavScene::GetInstance()->topDocument()->GetData()["mailbox_id"_k], 3);
    EXPECT_EQ(UINavScene::GetInstance()->getStackSize(), 1);
    // The text parses as JSON but is a list and not an object, so it is refused where "{}" was
    // accepted.
    EXPECT_FALSE(f.handler.gotoLocation("mail", "pushnote_mail", {{"data", "[1]"}}));
    EXPECT_TRUE(f.client.logged("Missing data when attempting to navigate to mail"));
    // A hero id that is not a number does not stop the navigation, while a game event without its
    // data has nothing to fall back on and fails.
    EXPECT_TRUE(f.handler.gotoLocation("hero", "pushnote_hero", {{"data", R"({"hero_id": "two"})"}}));
    EXPECT_FALSE(f.handler.gotoLocation("gameevent", "pushnote_event", emptyData));

    GotoManager::Register<QuestDestination>();
    // The data is well formed here; it fails because no destination answers to "nowhere".
    EXPECT_FALSE(f.handler.gotoLocation("goto_dest", "pushnote_goto", {{"data", R"({"uid": "nowhere"})"}}));
    EXPECT_TRUE(f.handler.gotoLocation("goto_dest", "pushnote_goto",
                                       {{"data", R"({"uid": "quest_dest", "action": "upgrade"})"}}));
    EXPECT_TRUE(f.client.logged("pushnote_goto attempt to navigate to goto_dest was successful"));
    // The rest of the note's data is what the destination is to do once there.
    const auto destinations = GotoManager::GetInstance().getDestinations("quest_dest");
    ASSERT_FALSE(destinations.empty());
    // The lookup has to return the very object that gotoLocation ran, as a fresh one would have an
    // empty uid and action.
    const auto& reached = static_cast<const QuestDestination&>(*destinations.front().destination);
    EXPECT_EQ(reached.reached, "quest_dest");
    EXPECT_EQ(reached.action, "upgrade");
}

TEST(PushNotificationSetting, TogglesAndSendsTheWholeTable) {
    TestClient client({.game = true});
    PushNotificationSetting::Init();
    EXPECT_FALSE(PushNotificationSetting::IsOn("timers"));
    // Until the server's table has arrived a toggle is ignored and Close sends nothing, so the
    // stored preferences cannot be overwritten by a table that was never loaded. A failed request
    // leaves it that way.
    PushNotificationSetting::Toggle("timers");
    PushNotificationSetting::Close();
    EXPECT_EQ(client.server().count("push/set_user_prefs"), 0);
    client.allowLog("prefs_down");
    client.server().next("push/get_user_prefs").fail("prefs_down");
    client.frame();
    EXPECT_FALSE(PushNotificationSetting::IsOn("timers"));

    bool refreshed = false;
    PushNotificationSetting::Init([&] { refreshed = true; });
    // A value of 4 reads as on, while 2 reads as off although it is not zero.
    client.server().next("push/get_user_prefs").answer({{"notify", {{"timers", 4}, {"combat", 2}}}});
    client.frame();
    EXPECT_TRUE(refreshed);
    EXPECT_TRUE(PushNotificationSetting::IsOn("timers"));
    EXPECT_FALSE(PushNotificationSetting::IsOn("combat"));

    PushNotificationSetting::Toggle("timers");
    // The step depends on whether the value is zero and not on IsOn: combat goes from 2 to 0 here,
    // and the next toggle takes it from 0 to 4.
    PushNotificationSetting::Toggle("combat");
    // This name is not in the server's table, and toggling does not add it, as the table sent at
    // the end shows.
    PushNotificationSetting::Toggle("gifts");
    EXPECT_FALSE(PushNotificationSetting::IsOn("timers"));
    EXPECT_EQ(PushNotifController::GetInstance().getNotifs()["combat"], 0);
    PushNotificationSetting::Toggle("combat");
    EXPECT_TRUE(PushNotificationSetting::IsOn("combat"));

    PushNotificationSetting::Close();
    // A second close sends again even though nothing has changed, hence two requests, each with
    // the whole table.
    PushNotificationSetting::Close();
    EXPECT_EQ(client.server().count("push/set_user_prefs"), 2);
    EXPECT_EQ(client.server().last("push/set_user_prefs").params["push_prefs"],
              R"({"notify":{"timers":0,"combat":4}})");
}

TEST(SettingPushNotificationsHelper, RowsFollowTheActiveNotes) {
    TestClient client({.game = true});
    using SettingPushNotificationsHelper::populateActiveNotifications;
    const auto rows = populateActiveNotifications();
    // The name, text and description lists run side by side, one entry per row, so the first of
    // each describes "timers". Their order is the order of the rows on screen.
    EXPECT_EQ(rows.pushnotif_feature_name,
              (std::vector<std::string>{"timers", "combat", "alliances", "boosts", "social", "misc"}));
    EXPECT_EQ(rows.pushnotif_feature_text.front(), "pushnotification_timers");
    EXPECT_EQ(rows.pushnotif_feature_desc.front(), "Tells you of: finished buildings, finished research.");
    // The active set also holds names that are not rows, such as this one.
    EXPECT_TRUE(rows.active.contains("alliancecitycombat"));

    setFeature("ChatMentionFeature");
    // The rows are built on each call, so they have to be asked for again once the feature is on.
    // It adds three to the six, with the mention of the player last.
    const auto withMentions = populateActiveNotifications();
    ASSERT_EQ(withMentions.pushnotif_feature_name.size(), 9u);
    EXPECT_EQ(withMentions.pushnotif_feature_name.back(), "chatmentionplayer");
    EXPECT_EQ(withMentions.pushnotif_feature_desc.back(), "Tells you of: a chat message that names you");
}

} // namespace
} // namespace veldrane
