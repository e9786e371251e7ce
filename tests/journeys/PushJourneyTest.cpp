/*
 * Drives a whole game client through a Journey and plays push events into it: tokens, a refused
 * registration, and notes that should lead the player to a page or a scene. A note is delivered
 * between the foreground and the active notification, so the game meets it as a player does who
 * taps it outside the game. The tests then poll with runUntil until an open document, a scene, a
 * log line or a request in the sandbox shows the outcome. Sandbox records, clock steps and faults
 * set the stage, and the game's own singletons are read back for the result. ASSERT guards what
 * later steps stand on, while EXPECT lets the journey go on.
 */
#include "base/Strings.h"
#include "framework/data/User.h"
#include "framework/engine/ZRGraphics.h"
#include "framework/net/Net.h"
#include "framework/scene/SceneManager.h"
#include "framework/scene/navigation/DocumentStack.h"
#include "framework/scene/navigation/UINavScene.h"
#include "framework/ui/views/TabViewModel.h"
#include "framework/ui/widgets/Popup.h"
#include "framework/ui/widgets/Toasts.h"
#include "game/alliance/EmpireAllianceGift.h"
#include "game/app/push/PushNotificationHandler.h"
#include "game/boot/AppStartupManager.h"
#include "game/buildings/actions/BuildingActions.h"
#include "game/buildings/model/SyncedBuilding.h"
#include "game/city/City.h"
#include "game/city/Empire.h"
#include "game/city/empire/SyncedUserVip.h"
#include "game/cityscene/CityScene.h"
#include "game/items/catalogue/FavorItem.h"
#include "game/military/heroes/Hero.h"
#include "game/progression/skilltree/SkillTreeEdge.h"
#include "game/progression/skilltree/TreeTopBar.h"
#include "game/quests/model/EmpireQuest.h"
#include "game/skills/BoundSkills.h"
#include "game/skills/LearnSkillCaches.h"
#include "game/skills/hero/HeroSkillHeader.h"
#include "game/skills/hero/HeroSkillScene.h"
#include "game/skills/player/PlayerSkillTreeScene.h"
#include "game/social/mail/MailData.h"
#include "platform/app/ApplicationInfo.h"
#include "platform/app/NotificationNames.h"
#include "platform/app/ZRNotificationCenter.h"
#include "platform/device/ExternalServices.h"
#include "platform/gfx/Window.h"
#include "platform/input/Input.h"
#include "platform/scenegraph/camera/Camera.h"
#include "support/Journey.h"
#include "support/Meetings.h"

#include <fmt/core.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace veldrane {
namespace {

// Whole names are compared, so "push/" would not find "push/set_token". A hit means that the
// request was made, not that it succeeded: the test with failing push requests waits on this as
// well. A name stays found once it is in the list, so a repeated request needs a count instead.
bool sent(const Journey& journey, std::string_view name) {
    const std::vector<std::string> names = journey.sandbox.requests();
    return std::ranges::find(names, name) != names.end();
}

/// The player leaves the game, taps the skill points' note that names the lumber skill, and comes back to it.
void tapTheLumberSkillNote(int delivered) {
    ZRNotificationCenter& center = ZRNotificationCenter::GetInstance();
    center.post(platform::notifications::kApplicationBackground);
    center.post(platform::notifications::kApplicationForeground);
    // The data entry is JSON text inside a string, not a nested value, hence the raw literal. Its
    // uid picks the skill, while the outer uid tells what kind of note it is.
    platform::PushService::GetInstance().deliverNotification(
        {{"qd", {{"uid", "pushnote_skill_points"}, {"delivered", delivered}, {"data", R"({"uid":"pskill_lumber"})"}}}});
    center.post(platform::notifications::kApplicationActive);
}

/// The skill tree is the scene shown, turned to the economy's tab and done laying it out.
bool skillTreeShowsTheEconomy() {
    // Polled while scenes change, so the active scene and the tree are both tested for null before
    // use. The tab's uid alone would not do: callers go on to read nodes by row, which needs the
    // layout task to be finished.
    const Ref<SceneBase> active = SceneManager::GetInstance().getActiveScene();
    const Ref<PlayerSkillTreeScene> tree = PlayerSkillTreeScene::GetInstance();
    return active && active->getName() == PlayerSkillTreeScene::SCENE_NAME && tree &&
           tree->category_uid == "player_skill_cat_economy" && !tree->isTreeTaskRunning();
}

// One long journey from the token to notes for one page after another. The first part checks when
// a note is reported and when it may open its page; the rest sends notes one by one in a single
// game, so later steps build on the stronghold level and the tower made earlier.
TEST(PushJourney, TheTokenAndANoteReachTheServerAndTheNoteOpensItsPage) {
    Journey journey;
    ASSERT_TRUE(journey.reachGame());
    platform::PushService& push = platform::PushService::GetInstance();
    push.deliverToken("device-token-1", "fcm");
    ASSERT_TRUE(journey.client.runUntil([&] { return sent(journey, "push/set_token"); }));

    // The first connection of the real-time channel makes the game ready for notes; a return from the background makes
    // it wait again, for the sync that the return starts. That sync's answer is held back a while, so that a busy
    // machine, which can leave the answer waiting before the next frame, cannot end the wait early.
    ASSERT_TRUE(journey.client.runUntil(Net::isConnected));
    journey.sandbox.fail({.match = "sync/get", .mode = SandboxFault::Mode::Delay, .seconds = 3});
    ZRNotificationCenter& center = ZRNotificationCenter::GetInstance();
    center.post(platform::notifications::kApplicationBackground);
    center.post(platform::notifications::kApplicationForeground);
    push.deliverNotification({{"qd", {{"uid", "pushnote_buff_expiring"}, {"delivered", 1700000000}}}});
    // A single frame gives the game the chance to open the page too early. The check after it
    // compares optionals, so it also passes when no document is open at all.
    journey.client.frame();
    EXPECT_NE(UINavScene::GetInstance()->getCurrentDocumentName(), std::optional<std::string>("buff_popup.rml"));
    // The report goes out while the active notification has not been posted yet: telling the
    // server of the note does not wait for the page to open.
    EXPECT_TRUE(journey.client.runUntil([&] { return sent(journey, "push/report_push_note"); }));

    // From here on the game counts as active again, and the page that was held back may open.
    // Posting this before the checks above would leave nothing to tell an early opening from a
    // timely one.
    center.post(platform::notifications::kApplicationActive);
    ASSERT_TRUE(journey.client.runUntil([] {
        return UINavScene::GetInstance()->getCurrentDocumentName() == std::optional<std::string>("buff_popup.rml");
    }));
    EXPECT_TRUE(PushNotificationHandler::GetInstance().syncedCalled);
    journey.sandbox.reset();

    // Notes that name a building open its page; the watch tower's names the city whose tower saw the army.
    int delivered = 1700000000;
    // Puts the player back to a bare screen, then plays one tapped note. Without closing pages and
    // popups first, a page left over from the previous note could satisfy the next check. The
    // stamp rises before use, so the first note here carries 1700000001 and no two share one.
    const auto note = [&](std::string_view uid, std::string_view data = {}) {
        closeAllNavDocuments();
        Popup::CloseAll();
        journey.client.frame();
        center.post(platform::notifications::kApplicationBackground);
        center.post(platform::notifications::kApplicationForeground);
        Value qd = {{"uid", std::string(uid)}, {"delivered", ++delivered}};
        // A note without data gets no data key at all, rather than an empty text, which is how the
        // notes known by their uid alone are sent.
        if (!data.empty())
            qd.set("data"_k, std::string(data));
        push.deliverNotification({{"qd", qd}});
        center.post(platform::notifications::kApplicationActive);
    };
    // Gives an empty text on success and the page's name on failure, so that EXPECT_EQ against ""
    // prints which page did not come. It asks whether the document is open, not whether it is the
    // topmost one.
    const auto onTop = [&](std::string_view name) {
        return journey.client.runUntil([&] { return journey.screen.isOpen(name); }) ? ""
                                                                                    : "not open: " + std::string(name);
    };
    // These notes carry no data, so the uid alone has to lead to the page.
    note("pushnote_hero_laid_to_rest");
    EXPECT_EQ(onTop("build_graveyard_upgrade.rml"), "");
    note("pushnote_casino_spin");
    EXPECT_EQ(onTop("casino_root.rml"), "");
    // A finished quest's note opens its page: the daily quests or the story.
    note("pushnote_daily_quest_complete");
    EXPECT_EQ(onTop("daily_quest.rml"), "");
    note("pushnote_empire_quest_complete");
    EXPECT_EQ(onTop("empire_quest.rml"), "");
    journey.screen.shoot("push-story-quests");

    // Looks the slot up anew at each call, so a wait sees the building as it stands at that
    // moment. The slot may hold nothing, as slot 11 does before the tower is built, which is why
    // that wait tests the result first.
    const auto at = [](int slot) { return City::current()->getBuildingAtSlot(slot); };
    // A tower asks for a stronghold of level 3.
    journey.sandbox.setRecords(User::current()->id(),
                               {{"building", {{std::to_string(City::current()->id()) + ".1", {{"level", 3}}}}}});
    // The new level has to reach the client before the tower is asked for, since the record was
    // changed on the sandbox's side and arrives some frames later.
    ASSERT_TRUE(journey.client.runUntil([&] { return at(1)->getLevel() == 3; }));
    BuildingUtils::BuildNow(BuildingUtils::GetCityBuildingContext({.uid = "building_c_urban_watchtower", .slot_id = 11},
                                                                  BuildingUtils::kBuild),
                            {{"cur_favor", 1}});
    // The building can be in its slot before it is usable, so presence is not enough: it must be
    // valid and its instant action over before a note may lead to it.
    ASSERT_TRUE(journey.client.runUntil([&] { return at(11) && at(11)->isValid() && !at(11)->inInstantAction(); }));
    ASSERT_TRUE(journey.client.settle());
    // Adding 1000 to the current city's id names another city. With an id of 1 the data reads
    // "city:1.1.1001", while the note further down sends "city:1.1.1" and succeeds.
    note("pushnote_watchtower_alert", "city:1.1." + std::to_string(City::current()->id() + 1000));
    // A page that stays shut gives nothing to wait for, so the wait is on the log line of the
    // refused navigation. It also makes sure that this note is dealt with before the next one,
    // which has the same uid.
    ASSERT_TRUE(journey.client.runUntil([&] {
        return journey.client.logged("pushnote_watchtower_alert attempt to navigate to watchtower was unsuccessful");
    })) << "a city that is not the player's";
    note("pushnote_watchtower_alert", "city:1.1." + std::to_string(City::current()->id()));
    EXPECT_EQ(onTop("build_watchtower_upgrade.rml"), "");
    EXPECT_TRUE(journey.screen.isVisible("tower_section")) << "what the tower tells at its level";
    journey.screen.shoot("push-watchtower");
    // The information popup is reached from the tower's page, so this step depends on the note
    // before it having opened that page.
    journey.screen.tap("info_btn");
    EXPECT_EQ(onTop("build_information_popup.rml"), "");
    journey.screen.shoot("push-watchtower-info");

    // No speed-up treasury stands yet, so its note says how to unlock one.
    note("pushnote_speedup_treasury");
    // The text stops at "was", so the wait ends once the navigation has been tried, whatever its
    // outcome. The error popup checked next is what tells the player that the treasury has to be
    // unlocked.
    ASSERT_TRUE(journey.client.runUntil(
        [&] { return journey.client.logged("pushnote_speedup_treasury attempt to navigate to speeduptreasury was"); }));
    EXPECT_EQ(onTop("error_popup.rml"), "");
}

/// The server's failure to take the token or the report of a note is only logged: the player sees no message, and
/// the note still opens its page.
TEST(PushJourney, AFailedTokenOrNoteReportTellsThePlayerNothingAndTheNoteStillOpensItsPage) {
    Journey journey;
    ASSERT_TRUE(journey.reachGame());
    ASSERT_TRUE(journey.client.settle());
    // Popups from the start of the game must be gone before the fault is set, so that an error
    // popup found at the end can be laid to the failing push requests.
    ASSERT_TRUE(journey.client.runUntil([] { return Popup::Count() == 0; }));
    // The match covers both requests of this test, "push/set_token" and "push/report_push_note".
    // No count is given, unlike in the gift test, where a fault is meant for a single request.
    journey.sandbox.fail({.match = "push/"});
    platform::PushService& push = platform::PushService::GetInstance();
    push.deliverToken("device-token-2", "fcm");
    ASSERT_TRUE(journey.client.runUntil([&] { return sent(journey, "push/set_token"); }));
    ASSERT_TRUE(journey.client.runUntil(Net::isConnected));
    ASSERT_TRUE(journey.client.settle());
    // The player taps the note while the game is in the background.
    ZRNotificationCenter& center = ZRNotificationCenter::GetInstance();
    // The connection and the settling above come first, so the token's failure has run its course
    // before the note is played. The two failures are then told apart by their log lines at the
    // end.
    center.post(platform::notifications::kApplicationBackground);
    center.post(platform::notifications::kApplicationForeground);
    push.deliverNotification({{"qd", {{"uid", "pushnote_buff_expiring"}, {"delivered", 1700000000}}}});
    ASSERT_TRUE(journey.client.runUntil([&] { return sent(journey, "push/report_push_note"); }));
    center.post(platform::notifications::kApplicationActive);
    ASSERT_TRUE(journey.client.runUntil([] {
        return UINavScene::GetInstance()->getCurrentDocumentName() == std::optional<std::string>("buff_popup.rml");
    }));
    // An error popup could still turn up some frames after the failed answer. Letting the client
    // settle first gives the check for its absence a meaning.
    ASSERT_TRUE(journey.client.settle());
    EXPECT_FALSE(Popup::GetPopup("error_popup.rml")) << "no server error is shown";
    // The log lines prove that both failures really reached the client; without them, the lack of
    // a popup could also mean that nothing had failed.
    EXPECT_TRUE(journey.client.logged("Failed to register push token with server"));
    EXPECT_TRUE(journey.client.logged("Failed to report push note to server"));
}

/// A device that already holds its token when the game starts registers it with the push service it came from.
TEST(PushJourney, ATokenHeldAtTheStartIsRegisteredWithTheServiceItCameFrom) {
    Journey journey;
    platform::PushService& push = platform::PushService::GetInstance();
    // Delivered before the game is reached, so no running game is there to take the token as it
    // comes. The game has to pick it up from the push service during its start.
    push.deliverToken("device-token-held", "hms");
    ASSERT_TRUE(journey.reachGame());
    // Reads what the sandbox has saved for the player, not what the client believes. The save
    // follows the request, so the lookup is repeated by the wait until the token appears there.
    const auto savedToken = [&] { return journey.sandbox.savedPlayer(User::current()->id())["notes"]["push_token"]; };
    ASSERT_TRUE(journey.client.runUntil([&] { return savedToken()["device_token"] == "device-token-held"; }));
    // The other tests deliver tokens from "fcm". Using "hms" here shows that the type is carried
    // over from the token and is not a fixed value.
    EXPECT_EQ(savedToken()["device_type"], "hms") << "the token's own service names the device";
}

// Follows a refusal with a token in the same game, to show two things: the refusal sends no
// request and shows no popup, and it does not shut the way for a token that comes later.
TEST(PushJourney, ARegistrationThatThePlatformRefusesIsOnlyLoggedAndALaterTokenIsStillRegistered) {
    Journey refused;
    const std::string message = "no push service on this device";
    // The expected line is announced before the refusal is delivered, and it is built from the
    // same message, so the text that is allowed and the text that is delivered cannot drift apart.
    refused.client.allowLog("Failed to register for push token: " + message);
    ASSERT_TRUE(refused.reachGame());
    ASSERT_TRUE(refused.client.settle());
    platform::PushService::GetInstance().deliverRegistrationFailure(message);
    ASSERT_TRUE(refused.client.runUntil([&] { return refused.client.logged("Failed to register for push token"); }));
    // The two checks that follow are about things that must not happen. Settling first gives a
    // wrong request or popup the time to show itself.
    ASSERT_TRUE(refused.client.settle());
    EXPECT_FALSE(sent(refused, "push/set_token"));
    EXPECT_FALSE(Popup::GetPopup("error_popup.rml")) << "nothing is shown to the player";
    // No token was delivered in this journey before now, so the request awaited next can be laid
    // to this one.
    platform::PushService::GetInstance().deliverToken("device-token-late", "fcm");
    ASSERT_TRUE(refused.client.runUntil([&] { return sent(refused, "push/set_token"); }));
}

// Here the note is not delivered to a running game but lies in the launch options, as when a tap
// on it starts the app. It must be reported after the start is complete, and its page opens on a
// later return to the game.
TEST(PushJourney, TheNoteThatLaunchedTheGameIsTakenOnceTheSplashHasGone) {
    Journey journey;
    // The session's client data name every launch option that is not text.
    journey.client.allowLog("OPTION - UIApplicationLaunchOptionsRemoteNotificationKey");
    // Set before reachGame, because the options belong to the launch itself. Under the remote
    // notification key lies the same "qd" value that a delivered note carries.
    platform::ApplicationInfo::GetInstance().launchOptions = {
        {PushNotificationHandler::REMOTE_NOTIFICATION_KEY,
         {{"qd", {{"uid", "pushnote_buff_expiring"}, {"delivered", 1700000000}}}}}};
    // The flag is captured by reference and declared ahead of the connection, so it outlives the
    // connection's own scope.
    bool reportedBeforeTheStart = false;
    const Connection started =
        ZRNotificationCenter::GetInstance().addObserver(AppStartupManager::GAME_FULLY_STARTED_NOTIFICATION, [&] {
            // Samples the request list at the very moment the start is announced. Looking after
            // reachGame has returned would be too late, since by then the report may rightly have
            // gone out.
            reportedBeforeTheStart = sent(journey, "push/report_push_note");
        });
    ASSERT_TRUE(journey.reachGame());
    EXPECT_FALSE(reportedBeforeTheStart);
    ASSERT_TRUE(journey.client.runUntil([&] { return sent(journey, "push/report_push_note"); }));

    ZRNotificationCenter& center = ZRNotificationCenter::GetInstance();
    // No note is delivered between these notifications. The page that opens afterwards comes from
    // the launch note, which the game has kept until this return.
    center.post(platform::notifications::kApplicationBackground);
    center.post(platform::notifications::kApplicationForeground);
    center.post(platform::notifications::kApplicationActive);
    EXPECT_TRUE(journey.client.runUntil([] {
        return UINavScene::GetInstance()->getCurrentDocumentName() == std::optional<std::string>("buff_popup.rml");
    }));
}

/// A note that names the quests opens their page from the world map, and tells nothing more once it is there.
TEST(PushJourney, ANoteAboutQuestsOpensTheQuestsFromTheMap) {
    Journey journey;
    ASSERT_TRUE(journey.reachGame());
    ASSERT_TRUE(journey.client.runUntil(Net::isConnected));
    journey.screen.tap("nav_scene");
    ASSERT_TRUE(journey.client.runUntil([] { return SceneManager::GetInstance().getActiveSceneName() == "Field"; }));
    // The scene's name changes before the map has come to rest, so the client settles before the
    // note is played over it.
    ASSERT_TRUE(journey.client.settle());
    ZRNotificationCenter& center = ZRNotificationCenter::GetInstance();
    center.post(platform::notifications::kApplicationBackground);
    center.post(platform::notifications::kApplicationForeground);
    // The data's uid names a destination here, not a building or a skill, and the log line awaited
    // below calls it goto_dest accordingly.
    platform::PushService::GetInstance().deliverNotification({{"qd",
                                                               {{"uid", "pushnote_quests_waiting"},
                                                                {"delivered", 1700000002},
                                                                {"data", R"({"uid":"QuestsGotoDestination"})"}}}});
    center.post(platform::notifications::kApplicationActive);
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("quests_root.rml"); }))
        << "the note opened no quests over " << strings::join(journey.screen.documents(), ", ");
    ASSERT_TRUE(journey.client.runUntil([&] { return !journey.screen.isOpen("v_loading_screen.rml"); }));
    // Exactly one success: a navigation that ran again after the loading screen had gone would be
    // counted twice and fail here.
    EXPECT_EQ(journey.client.countLogged("attempt to navigate to goto_dest was successful"), 1);
    // A toast naming the page would come a little after the arrival, so two seconds pass before
    // the toasts are looked through. No toast at all passes as well.
    journey.client.advance(2);
    for (const Toast& toast : Toasts::getToasts())
        EXPECT_NE(toast.unlocalized_title, "quests_page_short_name") << "the quests' page is named although it shows";
    journey.screen.shoot("note_opens_quests");

    // A quest that waits is claimed from its row: the kingdom pays it, and the row leaves the page.
    const Ref<rml::Element> waiting = journey.screen.find("completed_list");
    ASSERT_TRUE(waiting && waiting->GetNumChildren() > 0) << "no quest waits to be claimed";
    // The id is copied as text because the row itself is expected to leave the document once the
    // claim is through. The wait at the end looks the row up by this text instead of holding on to
    // the element.
    const std::string row = waiting->GetChild(0)->GetId();
    // Cuts the six characters of "quest_" off the row's id and reads the rest as a number, so a
    // row "quest_17" stands for quest 17. The number links the row on the page to the quest in the
    // model.
    const int questId = std::stoi(row.substr(std::string_view("quest_").size()));
    // The button is looked up within this row, so that the quest claimed is the one whose id was
    // just read.
    journey.screen.tap(waiting->GetChild(0)->GetElementById("action"));
    ASSERT_TRUE(journey.client.runUntil([&] {
        return std::ranges::any_of(EmpireQuest::GetAll(), [&](const Ref<EmpireQuest>& quest) {
            return quest->quest_id() == questId && quest->isClaimed();
        });
    })) << "the claim of quest "
        << questId << " never came back";
    EXPECT_TRUE(sent(journey, "quest/claim_empire_quest"));
    // The model knows of the claim before the page need have been redrawn, hence a second wait.
    // The list is found anew at each poll, and must itself exist, so a closed page does not pass
    // for a removed row.
    ASSERT_TRUE(journey.client.runUntil([&] {
        const Ref<rml::Element> list = journey.screen.find("completed_list");
        return list && !list->GetElementById(row);
    })) << "the claimed quest stays among those waiting";
}

// Both notes start from the world map, so each has to leave the Field scene's bare view behind:
// the attack leads to the City scene, and the ending VIP opens a page. Neither note carries data.
TEST(PushJourney, NotesOfAnAttackOrAnEndingVipLeadFromTheMapToTheCityAndToTheVipPage) {
    Journey journey;
    ASSERT_TRUE(journey.reachGame());
    ASSERT_TRUE(journey.client.runUntil(Net::isConnected));
    ZRNotificationCenter& center = ZRNotificationCenter::GetInstance();
    const auto deliver = [&](std::string_view uid, double delivered) {
        center.post(platform::notifications::kApplicationBackground);
        center.post(platform::notifications::kApplicationForeground);
        platform::PushService::GetInstance().deliverNotification(
            {{"qd", {{"uid", std::string(uid)}, {"delivered", delivered}}}});
        center.post(platform::notifications::kApplicationActive);
    };

    journey.screen.tap("nav_scene");
    ASSERT_TRUE(journey.client.runUntil([] { return SceneManager::GetInstance().getActiveSceneName() == "Field"; }));
    ASSERT_TRUE(journey.client.settle());
    deliver("pushnote_city_attacked", 1700000010);
    ASSERT_TRUE(journey.client.runUntil([] { return SceneManager::GetInstance().getActiveSceneName() == "City"; }))
        << "the note of an attack leaves the player on the map";
    // Arriving in the city could be seen before the navigation is logged, so the line is waited
    // for as well. The count of one shows that the way was taken a single time.
    EXPECT_TRUE(journey.client.runUntil(
        [&] { return journey.client.countLogged("attempt to navigate to city was successful") == 1; }));
    ASSERT_TRUE(journey.client.runUntil([&] { return !journey.screen.isOpen("v_loading_screen.rml"); }));
    journey.screen.shoot("note_of_attack_opens_city");

    // The attack's note has left the player in the city. Going out to the map again gives the VIP
    // note the same starting point.
    journey.screen.tap("nav_scene");
    ASSERT_TRUE(journey.client.runUntil([] { return SceneManager::GetInstance().getActiveSceneName() == "Field"; }));
    ASSERT_TRUE(journey.client.settle());
    deliver("pushnote_vip_expiring", 1700000020);
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen(SyncedUserVip::kPage); }))
        << "the note opened no VIP page over " << strings::join(journey.screen.documents(), ", ");
    EXPECT_TRUE(journey.client.runUntil(
        [&] { return journey.client.countLogged("attempt to navigate to vip was successful") == 1; }));
    ASSERT_TRUE(journey.client.runUntil([&] { return !journey.screen.isOpen("v_loading_screen.rml"); }));
    journey.screen.shoot("note_of_vip_opens_vip_page");
}

/// A note of new mail opens the mailbox it names, or the inbox; one without its data leaves the player where they are.
/// A note that welcomes the player into an alliance opens the alliance's page, and an embassy's note its page, once
/// there is one.
TEST(PushJourney, NotesOfMailOfTheAllianceAndOfTheEmbassyOpenTheirPages) {
    Journey journey;
    ASSERT_TRUE(journey.reachGame());
    ASSERT_TRUE(journey.client.runUntil(Net::isConnected));
    ASSERT_TRUE(journey.client.settle());
    ZRNotificationCenter& center = ZRNotificationCenter::GetInstance();
    int delivered = 1700000400;
    // Clears pages and popups before the note is played, so that a mailbox or alliance page opened
    // by the step before cannot be taken for this note's doing. The first stamp used is
    // 1700000401.
    const auto note = [&](std::string_view uid, std::string_view data = {}) {
        closeAllNavDocuments();
        Popup::CloseAll();
        journey.client.frame();
        center.post(platform::notifications::kApplicationBackground);
        center.post(platform::notifications::kApplicationForeground);
        Value qd = {{"uid", std::string(uid)}, {"delivered", ++delivered}};
        if (!data.empty())
            qd.set("data"_k, std::string(data));
        platform::PushService::GetInstance().deliverNotification({{"qd", qd}});
        center.post(platform::notifications::kApplicationActive);
    };
    // The line holds "was " before the outcome, so "was successful" is not found inside "was
    // unsuccessful". A logged line stays there to be found, so a combination of uid, location and
    // outcome proves something the first time it is asked for; each one is used once in this test.
    const auto navigated = [&](std::string_view uid, std::string_view location, bool success) {
        const std::string line =
            fmt::format("{} attempt to navigate to {} was {}", uid, location, success ? "successful" : "unsuccessful");
        return journey.client.runUntil([&] { return journey.client.logged(line); }) ? "" : "not logged: " + line;
    };

    // Mailbox 2 holds the reports. The id is checked along with the page, since the mail page
    // opens for the inbox too.
    note("pushnote_mail_received", R"({"mailbox_id":2})");
    EXPECT_EQ(navigated("pushnote_mail_received", "mail", true), "");
    ASSERT_TRUE(journey.client.runUntil([&] {
        return journey.screen.isOpen("mail_home.rml") && MailData::GetInstance().getCurrentMailboxId() == 2;
    })) << "the reports' mailbox";
    EXPECT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("no_messages"); }))
        << "a new player has no reports";
    journey.screen.shoot("push_mail_reports");
    note("pushnote_mail_received", R"({"other":1})");
    // The data is present but names no mailbox, and the mail falls back to mailbox 1. As the step
    // before had left it at 2, reading 1 here shows that the choice was made anew.
    ASSERT_TRUE(journey.client.runUntil([&] {
        return journey.screen.isOpen("mail_home.rml") && MailData::GetInstance().getCurrentMailboxId() == 1;
    })) << "the inbox";
    note("pushnote_mail_received");
    EXPECT_TRUE(journey.client.runUntil(
        [&] { return journey.client.logged("Missing data when attempting to navigate to mail"); }));
    EXPECT_EQ(navigated("pushnote_mail_received", "mail", false), "");
    // The helper closed the mail page before this note was played, so an open one would have come
    // from the note itself.
    EXPECT_FALSE(journey.screen.isOpen("mail_home.rml"));

    // Without an alliance the note leads to the page that finds one.
    note("pushnote_alliance_joined");
    EXPECT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("alliance_noalliance.rml"); }));
    // The page for finding an alliance has to go before one is founded, as the helper works its
    // own way through the screens.
    closeAllNavDocuments();
    ASSERT_TRUE(journey.client.settle());
    ASSERT_TRUE(foundAlliance(journey.client, journey.screen, "Night Owls", "OWL"));
    // The same note as before, now with an alliance: which page opens is decided by the player's
    // membership when the note is taken, not by the note.
    note("pushnote_alliance_joined");
    EXPECT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("alliance.rml"); }));
    EXPECT_EQ(navigated("pushnote_alliance_joined", "alliance_home", true), "");
    journey.screen.shoot("push_alliance_home");

    // No embassy stands in a new city, so its note goes nowhere; once one stands, the note opens its page.
    note("pushnote_embassy_reinforced");
    EXPECT_EQ(navigated("pushnote_embassy_reinforced", "embassy", false), "");
    EXPECT_FALSE(journey.screen.isOpen("build_embassy_upgrade.rml"));
    constexpr int kEmbassySlot = 12;
    BuildingUtils::BuildNow(BuildingUtils::GetCityBuildingContext(
                                {.uid = "building_c_urban_embassy", .slot_id = kEmbassySlot}, BuildingUtils::kBuild),
                            {{"cur_favor", 1}});
    // No capture is needed, since the slot is a compile-time constant passed by value. The
    // building is fetched anew at each call and may be null until it has been made.
    const auto embassy = [] { return City::current()->getBuildingAtSlot(kEmbassySlot); };
    // Checks the uid besides the presence, so that something else in the slot does not end the
    // wait, and lets the instant action finish before the note asks for the building.
    ASSERT_TRUE(journey.client.runUntil([&] {
        return embassy() && embassy()->getUID() == "building_c_urban_embassy" && !embassy()->inInstantAction();
    }));
    ASSERT_TRUE(journey.client.settle());
    note("pushnote_embassy_reinforced");
    EXPECT_EQ(navigated("pushnote_embassy_reinforced", "embassy", true), "");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("build_embassy_upgrade.rml"); }));
    journey.screen.shoot("push_embassy");
}

/// A note of a gift from the alliance opens the alliance and, over it, the page of the alliance's gifts, which lists
/// the members' gifts as they come; one opens from its row and shows what it held.
TEST(PushJourney, ANoteOfAnAllianceGiftOpensTheGiftsPageWhereAGiftIsOpened) {
    Journey journey;
    ASSERT_TRUE(journey.reachGame());
    ASSERT_TRUE(journey.client.runUntil(Net::isConnected));
    ASSERT_TRUE(joinAllianceByTag(journey.client, journey.screen, "IRW"));
    // The popup that greets a new member may or may not come. The short limit of 3 keeps the test
    // from waiting long for it, and its absence is no failure.
    if (journey.client.runUntil([&] { return journey.screen.isOpen("joined_alliance_popup.rml"); }, 3))
        journey.screen.tap("ok");
    closeAllNavDocuments();
    Popup::CloseAll();
    ASSERT_TRUE(journey.client.settle());
    ZRNotificationCenter& center = ZRNotificationCenter::GetInstance();
    center.post(platform::notifications::kApplicationBackground);
    center.post(platform::notifications::kApplicationForeground);
    platform::PushService::GetInstance().deliverNotification(
        {{"qd", {{"uid", "pushnote_alliance_gift"}, {"delivered", 1700000600}}}});
    center.post(platform::notifications::kApplicationActive);
    const std::string line = "pushnote_alliance_gift attempt to navigate to alliance_gifts was successful";
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.client.logged(line); })) << line;
    // The gifts page lies over the alliance's page, so both must be open. The button for opening
    // them together is part of the wait, since a document can be open before its contents show.
    ASSERT_TRUE(journey.client.runUntil([&] {
        return journey.screen.isOpen("alliance_gifts.rml") && journey.screen.isOpen("alliance.rml") &&
               journey.screen.isVisible("gifts_open_all");
    })) << strings::join(journey.screen.documents(), ", ");
    // The members send their gifts as they play on.
    ASSERT_TRUE(journey.client.runUntil([&] {
        // Each poll moves the sandbox's clock on by ten minutes, so the members have time to send
        // something without the test knowing when. How far the clock gets depends on the number of
        // polls.
        journey.sandbox.advanceClock(600);
        return !journey.screen.childTexts("gift_list").empty();
    })) << "no gift came";
    EXPECT_FALSE(journey.screen.isVisible("gifts_empty"));
    journey.client.frames(3);
    journey.screen.shoot("push_alliance_gifts");
    // Takes the first gift of the list that was just seen to be filled. The reference keeps the
    // gift at hand after it is opened, when its row has gone from the page.
    const Ref<EmpireGift> gift = EmpireAllianceGift::GetAllNonInactive().begin()->second;
    // Rebuilds the id of the gift's row from its group and its own id: group 7 with gift 12 gives
    // "gift_7_12". The button is then addressed as "open" below that row.
    const std::string row = fmt::format("gift_{}_{}", gift->getGroupId().text(), gift->getAwardedGiftId().text());
    // An opening that the server fails leaves the gift in the list, to be opened again.
    journey.sandbox.fail({.match = "gift/open_alliance_gift_by_id", .count = 1});
    // The button must be uncovered, not merely there, or the tap would land on whatever lies over
    // it.
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isUncovered(row + "/open"); }));
    journey.screen.tap(row + "/open");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("error_popup.rml"); }));
    Popup::Close("error_popup.rml");
    ASSERT_TRUE(journey.client.runUntil([&] { return !journey.screen.isOpen("error_popup.rml"); }));
    EXPECT_FALSE(journey.screen.isOpen("random_chest_popup.rml"));
    // The failed opening must change neither side: no chest popup is shown, and the gift is still
    // counted among those to be opened.
    EXPECT_TRUE(EmpireAllianceGift::GetAllNonInactive().contains(gift->key()));
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isUncovered(row + "/open"); }));
    // The fault was set for one request and is spent, so the same tap on the same row goes through
    // this time.
    journey.screen.tap(row + "/open");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("random_chest_popup.rml"); }));
    EXPECT_FALSE(journey.screen.childTexts("rows").empty()) << "the opened gift shows nothing received";
    ASSERT_TRUE(sent(journey, "gift/open_alliance_gift_by_id"));
    journey.screen.tap("ok");
    EXPECT_TRUE(journey.client.runUntil([&] { return journey.screen.find(row) == nullptr; })) << "its row goes";

    // Once more gifts have come, the page's own button opens them all at once.
    ASSERT_TRUE(journey.client.runUntil([&] {
        journey.sandbox.advanceClock(600);
        // Two gifts at least, so that opening them together is told apart from opening a single
        // one.
        return journey.screen.childTexts("gift_list").size() >= 2;
    })) << "no more gifts came";
    Popup::CloseAll();
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isUncovered("gifts_open_all"); }));
    journey.client.frames(3);
    journey.screen.shoot("push_alliance_gifts_to_open_all");
    journey.screen.tap("gifts_open_all");
    // Waits on the model first; the page is checked after it, because its rows and its empty
    // notice follow the model with some delay.
    ASSERT_TRUE(journey.client.runUntil([] { return EmpireAllianceGift::GetAllNonInactive().empty(); }))
        << "gifts are left to open";
    EXPECT_TRUE(sent(journey, "gift/open_all_alliance_gifts"));
    EXPECT_TRUE(journey.client.runUntil([&] {
        return journey.screen.isVisible("gifts_empty") && journey.screen.childTexts("gift_list").empty();
    })) << "the page still lists gifts";
    journey.screen.shoot("push_alliance_gifts_all_opened");

    // A fetch of the gifts that the server fails is told, and does not stop the next one: the next gift that is ready
    // fetches them again, and the page lists them.
    const auto syncs = [&] { return std::ranges::count(journey.sandbox.requests(), "gift/sync_alliance_gifts"); };
    // The baseline for the two counts below. The request list already holds fetches from earlier
    // in the journey, so only the difference says something.
    const auto syncsBefore = syncs();
    journey.sandbox.fail({.match = "gift/sync_alliance_gifts", .count = 1});
    ASSERT_TRUE(journey.client.runUntil([&] {
        // The clock moves on until a new fetch goes out and then stands still. If it kept moving,
        // another gift could start a second fetch before the popup is seen, and the count of
        // exactly one more would fail.
        if (syncs() == syncsBefore)
            journey.sandbox.advanceClock(600);
        return journey.screen.isOpen("error_popup.rml");
    })) << "no failed fetch was told";
    EXPECT_EQ(syncs(), syncsBefore + 1);
    Popup::Close("error_popup.rml");
    ASSERT_TRUE(journey.client.runUntil([&] { return !journey.screen.isOpen("error_popup.rml"); }));
    ASSERT_TRUE(journey.client.runUntil([&] {
        journey.sandbox.advanceClock(600);
        // The failed fetch made the count one higher than the baseline, so a further one is
        // needed: from a baseline of 5, the failure makes 6 and the next fetch 7. The list must be
        // filled as well, as a request alone does not show that it was answered.
        return syncs() > syncsBefore + 1 && !journey.screen.childTexts("gift_list").empty();
    })) << "the gifts were not fetched again";
    EXPECT_FALSE(journey.screen.isVisible("gifts_empty"));
}

// Follows skill notes through the different trees in one game: the account's economy tree, its
// military tab and back, then the hero's page, the hero's own tree and the ascended one. A
// research note closes the journey. The steps lean on one another, since the scene left by one
// note is where the next one finds the player.
TEST(PushJourney, NotesThatNameASkillOrTheHeroOpenTheAccountSkillTreeAtThatSkillAndTheHerosPage) {
    Journey journey;
    ASSERT_TRUE(journey.reachGame());
    ASSERT_TRUE(journey.client.runUntil(Net::isConnected));
    tapTheLumberSkillNote(1700000000);

    // Fetches the scene anew at each use rather than keeping a reference across the tab changes
    // and the return to the city.
    const auto tree = [] { return PlayerSkillTreeScene::GetInstance(); };
    ASSERT_TRUE(journey.client.runUntil(skillTreeShowsTheEconomy));
    // The scene remembers where the player came from, and the back button relies on it further
    // down.
    EXPECT_EQ(PlayerSkillTreeScene::State().PrevSceneName, "City");
    const Ref<TreeTopBar> bar = tree()->topBarView ? tree()->topBarView->view<TreeTopBar>() : nullptr;
    ASSERT_TRUE(bar);
    ASSERT_EQ(bar->getTabs().size(), 2u);
    EXPECT_EQ(bar->getTabs()[0]->title, "Economy");
    EXPECT_EQ(bar->getSelectedTab(), "player_skill_cat_economy");

    const Ref<SkillTreeNodeBase> lumber = tree()->nodeAt(3, 1);
    ASSERT_TRUE(lumber);
    EXPECT_EQ(lumber->getViewModel()->uid, "pskill_lumber");
    EXPECT_TRUE(lumber->isLocked()) << "harvest is not learned yet";
    // Two things must hold: the tree has chosen lumber as the node to point at, and the hand
    // really hangs below that node's anchor. An anchor without children is how a hand that was
    // taken away looks, which the tap below makes use of.
    ASSERT_TRUE(journey.client.runUntil([&] {
        return tree()->node_with_pointer == lumber && lumber->handAnchor && !lumber->handAnchor->getChildren().empty();
    })) << "the hand points at it";
    // Goes through the whole list, as other toasts may stand beside the one awaited. The
    // unlocalized title is compared, so the check does not depend on the language.
    EXPECT_TRUE(journey.client.runUntil([] {
        for (const Toast& toast : Toasts::getToasts())
            if (toast.unlocalized_title == "pskill_lumber_name")
                return true;
        return false;
    })) << "the place is named once it is reached";

    // Harvest learnt opens lumber in the tree that shows; a tap on lumber takes the hand away; the economy tree's
    // reset locks it again; the other tab shows the military tree, and back leads to the city.
    ASSERT_TRUE(LearnPlayerSkillCache::GetInstance().upgrade("201"));
    // The node was fetched before harvest was learnt, so its unlocking shows that the standing
    // tree is updated and not laid out again.
    ASSERT_TRUE(journey.client.runUntil([&] { return !lumber->isLocked(); })) << "lumber follows harvest";
    const Ref<scenegraph::Camera> camera = tree()->getCamera();
    // Worked out at each call, because the node's place on the screen shifts whenever the camera
    // moves. The window position is turned into device coordinates, which is what the input
    // expects.
    const auto lumberAt = [&] { return ZRGraphics::windowToDevice(lumber->prefabNode->getScreenPosition(*camera)); };
    // Whatever lies over lumber takes the finger: a request's busy indicator covers the screen for as long as the
    // request takes, and a toast that leads somewhere takes a tap too.
    const auto cover = [&]() -> std::string {
        const Ref<rml::Element> hit =
            journey.screen.context().GetElementAtPoint(gfx::Window::GetInstance().deviceToPixels(lumberAt()));
        // Nothing hit gives an empty text, meaning that the way is free. Otherwise the text names
        // the document in the way, or the element's id in quotes if it belongs to no document, so
        // a failed wait tells what covered lumber.
        return !hit ? "" : hit->GetOwnerDocument() ? hit->GetOwnerDocument()->GetSourceURL() : "'" + hit->GetId() + "'";
    };
    journey.client.awaitUnblockedScreen();
    ASSERT_TRUE(journey.client.runUntil([&] { return cover().empty(); })) << "lumber lies under " << cover();
    // Where the finger fell and what the tree held then, for a hand that stays.
    const auto treeState = [&] {
        const PointF at = lumberAt();
        return fmt::format("lumber at {},{}, {}touched there; {}; the tree {}; the hand's node {}", at.x, at.y,
                           lumber->isTouched(*camera, at) ? "" : "not ",
                           tree()->nodeAt(3, 1) == lumber ? "still the tree's" : "no longer the tree's",
                           tree()->isLoading() ? "loading" : "loaded",
                           tree()->node_with_pointer == lumber ? "lumber"
                           : tree()->node_with_pointer         ? "another"
                                                               : "none");
    };
    // Taken before the tap, as the tap may change what it describes. The failure message can then
    // set the state at the tap against the state at the end.
    const std::string atTap = treeState();
    // A skill node is part of the rendered scene and not an element of a document, so the tap goes
    // in through the input at a point instead of through the screen helper.
    input::Input::GetInstance().tap(lumberAt());
    ASSERT_TRUE(lumber->handAnchor);
    ASSERT_TRUE(journey.client.runUntil([&] { return lumber->handAnchor->getChildren().empty(); }))
        << "the tap took the hand away; at the tap: " << atTap << "; now: " << treeState();
    ASSERT_TRUE(journey.client.runUntil([&] { return sent(journey, "player_skill/learn_skill"); }));
    // The tree was changed in the client at once, ahead of the server. A reset sent before the
    // learning has been saved would be working on a state that the server does not hold yet.
    ASSERT_TRUE(journey.client.settle()) << "the learning is saved before the reset";
    // The reset uses up an item, so the player must own at least one; its id goes into the call
    // below.
    const FavorItem* tome = FavorItem::GetByUID("pi_reset_skills_economy");
    ASSERT_TRUE(tome && tome->getCount() > 0);
    ASSERT_TRUE(LearnPlayerSkillCache::GetInstance().resetSkillTree(1, tome->id(), false));
    // The skill's level falls first and the node's lock follows from it, so the two are awaited in
    // this order.
    ASSERT_TRUE(journey.client.runUntil([&] { return BoundPlayerSkill::GetLevel("pskill_harvest") == 0; }));
    EXPECT_TRUE(journey.client.runUntil([&] { return lumber->isLocked(); })) << "the reset locks lumber again";
    // The tab is found by its label among the visible targets. A null reference comes back when
    // none matches, which lets the wait below poll until the tab is there.
    const auto militaryTab = [&] {
        for (const Ref<rml::Element>& target : journey.screen.visibleTapTargets())
            if (target->GetInnerText() == "Military")
                return target;
        return Ref<rml::Element>();
    };
    ASSERT_TRUE(journey.client.runUntil([&] { return bool(militaryTab()); })) << "the military tab";
    journey.screen.tap(militaryTab());
    ASSERT_TRUE(journey.client.runUntil(
        [&] { return tree()->category_uid == "player_skill_cat_military" && !tree()->isTreeTaskRunning(); }));
    EXPECT_EQ(bar->getSelectedTab(), "player_skill_cat_military");
    ASSERT_TRUE(tree()->nodeAt(1, 3));
    EXPECT_EQ(tree()->nodeAt(1, 3)->getViewModel()->uid, "pskill_drill");
    // A note naming a skill of the other tree, taken while the tree shows, turns the tree to that skill's tab; the
    // way back still leads to the city.
    tapTheLumberSkillNote(1700000050);
    ASSERT_TRUE(journey.client.runUntil([&] {
        return tree()->category_uid == "player_skill_cat_economy" && !tree()->isTreeTaskRunning();
    })) << "the note turns the open tree to the economy";
    EXPECT_EQ(bar->getSelectedTab(), "player_skill_cat_economy");
    EXPECT_EQ(SceneManager::GetInstance().getActiveSceneName(), PlayerSkillTreeScene::SCENE_NAME);
    ASSERT_TRUE(tree()->nodeAt(3, 1));
    EXPECT_EQ(tree()->nodeAt(3, 1)->getViewModel()->uid, "pskill_lumber");
    // Had the second note recorded the tree itself as the scene it came from, the back button
    // would lead from the tree to the tree. The city must still be kept here.
    EXPECT_EQ(PlayerSkillTreeScene::State().PrevSceneName, "City");
    journey.screen.pressBack();
    ASSERT_TRUE(journey.client.runUntil([] { return SceneManager::GetInstance().getActiveSceneName() == "City"; }));

    // A note that names the hero's page opens it over the city.
    ZRNotificationCenter& center = ZRNotificationCenter::GetInstance();
    center.post(platform::notifications::kApplicationBackground);
    center.post(platform::notifications::kApplicationForeground);
    platform::PushService::GetInstance().deliverNotification(
        {{"qd",
          {{"uid", "pushnote_hero_level_gate"},
           {"delivered", 1700000100},
           {"data", R"({"uid":"HeroProfileGotoDestination","action":"unlock_level"})"}}}});
    center.post(platform::notifications::kApplicationActive);
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("hero_equipment_V3.rml"); }));
    // The account tree was left before this note, and the hero's page must not bring it back.
    EXPECT_NE(SceneManager::GetInstance().getActiveSceneName(), PlayerSkillTreeScene::SCENE_NAME);

    // The same note naming one of the hero's skills opens the hero's own tree.
    center.post(platform::notifications::kApplicationBackground);
    center.post(platform::notifications::kApplicationForeground);
    platform::PushService::GetInstance().deliverNotification(
        {{"qd", {{"uid", "pushnote_skill_points"}, {"delivered", 1700000200}, {"data", R"({"uid":"hskill_vigor"})"}}}});
    center.post(platform::notifications::kApplicationActive);
    // The controller is null until the hero's tree page exists, and its state passes through
    // others before it is opened, so both are tested at each poll.
    ASSERT_TRUE(journey.client.runUntil([] {
        const Ref<HeroSkillSceneController> scene = HeroSkillHeader::page_controller();
        return scene && scene->getState() == NodeProgressionSceneController::STATE::OPENED;
    }));
    EXPECT_TRUE(journey.screen.isOpen("hero_skill_header.rml"));

    // A note naming a skill of the ascended tree opens that tree, which Arin keeps on her own page. The stronghold's
    // unlock of skill presets opens its presets to the first hero, so the header offers the preset slots where the
    // tree's banner would stand.
    const auto openAscended = [&](double delivered) {
        // The hero's tree can already be open from the note before, so an opened state is not
        // proof enough. The page's skill type must read "Ascended" too, which tells this tree from
        // the ordinary one.
        center.post(platform::notifications::kApplicationBackground);
        center.post(platform::notifications::kApplicationForeground);
        platform::PushService::GetInstance().deliverNotification({{"qd",
                                                                   {{"uid", "pushnote_skill_points"},
                                                                    {"delivered", delivered},
                                                                    {"data", R"({"uid":"hskill_ascended_wrath"})"}}}});
        center.post(platform::notifications::kApplicationActive);
        return journey.client.runUntil([] {
            const Ref<HeroSkillSceneController> scene = HeroSkillHeader::page_controller();
            return scene && scene->getState() == NodeProgressionSceneController::STATE::OPENED && scene->heroPage() &&
                   scene->heroPage()->skill_type_str == "Ascended";
        });
    };
    ASSERT_TRUE(openAscended(1700000210));
    // Presets and banner share one place in the header, so one is awaited and the other must be
    // absent. With the second hero the same pair is checked the other way round.
    EXPECT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("preset_slots"); }));
    EXPECT_FALSE(journey.screen.isVisible("ascended_banner"));
    // Another hero has no such unlock: while Sela leads, the tree shows its banner in place of the presets.
    journey.sandbox.setRecords(User::current()->id(), {{"hero",
                                                        {{"1", {{"is_active", 0}}},
                                                         {"3",
                                                          {{"id", 3},
                                                           {"name", "hero_sela_name"},
                                                           {"gender", "f"},
                                                           {"portrait_id", 3},
                                                           {"level", 1},
                                                           {"experience", 0},
                                                           {"status", 0},
                                                           {"is_active", 1},
                                                           {"user_id", User::current()->id()},
                                                           {"empire_id", 1},
                                                           {"city_id", 1},
                                                           {"skill_points", 0},
                                                           {"equipment", Value::map()}}}}}});
    // The change of hero is made in the sandbox's records and has to reach the client first;
    // otherwise the note would open the tree while the first hero still leads.
    ASSERT_TRUE(journey.client.runUntil([] { return Hero::current() && Hero::current()->id() == 3; }));
    ASSERT_TRUE(openAscended(1700000220));
    EXPECT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("ascended_banner"); }));
    EXPECT_FALSE(journey.screen.isVisible("preset_slots"));

    // A note that names a research, in a city without an academy, leads back to the city, where the hand points at
    // the plot to build one on.
    center.post(platform::notifications::kApplicationBackground);
    center.post(platform::notifications::kApplicationForeground);
    platform::PushService::GetInstance().deliverNotification(
        {{"qd",
          {{"uid", "pushnote_city_advice"}, {"delivered", 1700000300}, {"data", R"({"uid":"research_t_forestry"})"}}}});
    center.post(platform::notifications::kApplicationActive);
    // No hand may stand in the city beforehand, or the wait that follows would be met without the
    // note having done anything.
    ASSERT_FALSE(CityScene::GetInstance()->handSpriteNode());
    EXPECT_TRUE(journey.client.runUntil([] {
        return SceneManager::GetInstance().getActiveSceneName() == "City" &&
               bool(CityScene::GetInstance()->handSpriteNode());
    })) << "the hand points at a plot for the academy";
    journey.client.frames(3);
    // This picture is saved straight from the window, and just when the environment variable names
    // a folder. If it is unset, getenv gives null and the step is skipped.
    if (const char* folder = std::getenv("VELDRANE_SCREENSHOTS"))
        gfx::Window::GetInstance().saveScreenshot(std::string(folder) + "/push_research.png");
}

/// A player whose stronghold stands at level 3 has learnt harvest: the skill note opens the economy tree with the line
/// from harvest down to lumber lit, since both are open; the tree's reset darkens it and locks lumber again.
TEST(PushJourney, TheSkillTreeLightsTheLineFromALearntSkillToTheSkillItOpens) {
    Journey journey;
    ASSERT_TRUE(journey.reachGame());
    ASSERT_TRUE(journey.client.runUntil(Net::isConnected));
    journey.sandbox.setRecords(User::current()->id(), {{"building", {{"1.1", {{"level", 3}}}}},
                                                       {"boundplayerskill", {{"201", {{"level", 1}, {"type", 1}}}}}});
    // Both records must have arrived before the note is played, since the lock on lumber and the
    // light on its line depend on them.
    ASSERT_TRUE(journey.client.runUntil(
        [] { return Empire::getLevel() == 3 && BoundPlayerSkill::GetLevel("pskill_harvest") == 1; }));
    // The stronghold's news stands over the city first.
    ASSERT_TRUE(journey.client.settle());
    Popup::CloseAll();
    tapTheLumberSkillNote(1700000000);
    const auto tree = [] { return PlayerSkillTreeScene::GetInstance(); };
    ASSERT_TRUE(journey.client.runUntil(skillTreeShowsTheEconomy));
    const Ref<SkillTreeNodeBase> lumber = tree()->nodeAt(3, 1);
    ASSERT_TRUE(lumber);
    EXPECT_FALSE(lumber->isLocked()) << "harvest is learnt";
    // Finds the line by the node it ends at, so the test need not know its tag. If no line leads
    // to lumber the result is a null reference, which the assertion below rules out before the
    // line is used.
    const auto lineToLumber = [&] {
        for (const auto& [tag, edge] : tree()->edges)
            if (edge->dest_node_base_ref == lumber)
                return edge;
        return Ref<SkillTreeEdge>();
    };
    ASSERT_TRUE(lineToLumber()) << "harvest leads to lumber";
    // The light may come on some frames after the layout is done, so it is polled rather than read
    // once. The line's tag is printed if it stays dark.
    EXPECT_TRUE(journey.client.runUntil([&] { return lineToLumber()->is_highlighted; })) << lineToLumber()->tag;
    journey.client.frames(3);
    journey.screen.shoot("skill_tree_lit_line");

    const FavorItem* tome = FavorItem::GetByUID("pi_reset_skills_economy");
    ASSERT_TRUE(tome && tome->getCount() > 0);
    ASSERT_TRUE(LearnPlayerSkillCache::GetInstance().resetSkillTree(1, tome->id(), false));
    // Waits for the skill itself to be gone before looking at the tree; the dark line and the
    // locked node are consequences of that.
    ASSERT_TRUE(journey.client.runUntil([] { return BoundPlayerSkill::GetLevel("pskill_harvest") == 0; }));
    EXPECT_TRUE(journey.client.runUntil([&] { return !lineToLumber()->is_highlighted; })) << "the reset darkens it";
    EXPECT_TRUE(journey.client.runUntil([&] { return lumber->isLocked(); }));

    // The tree's own back button leads back to the city.
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isUncovered("tree_back"); }))
        << strings::join(journey.screen.documents(), ", ");
    // This is the button drawn on the tree's page, where the test before this one used the back
    // press. Both ways out have to end in the city.
    journey.screen.tap("tree_back");
    EXPECT_TRUE(journey.client.runUntil([] { return SceneManager::GetInstance().getActiveSceneName() == "City"; }));
}

} // namespace
} // namespace veldrane
