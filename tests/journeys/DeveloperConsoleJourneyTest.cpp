#include "base/Json.h"
#include "base/Log.h"
#include "framework/core/requests/BulkUpdate.h"
#include "framework/data/User.h"
#include "framework/engine/Localizator.h"
#include "framework/engine/audio/AudioEngine.h"
#include "framework/scene/SceneManager.h"
#include "framework/scene/navigation/DocumentStack.h"
#include "framework/settings/AppSettings.h"
#include "framework/settings/FileCache.h"
#include "framework/settings/GameSettings.h"
#include "framework/ui/widgets/Popup.h"
#include "framework/ui/widgets/Toasts.h"
#include "game/buildings/actions/BuildingActions.h"
#include "game/buildings/model/SyncedBuilding.h"
#include "game/city/City.h"
#include "game/city/Empire.h"
#include "game/city/buffs/Buff.h"
#include "game/city/empire/SyncedUserVip.h"
#include "game/cityscene/CityScene.h"
#include "game/cityscene/CitySceneContext.h"
#include "game/cityscene/map/MapScene.h"
#include "game/devtools/sandbox/SandboxDemoWorldController.h"
#include "game/devtools/testing/TestMenu.h"
#include "game/events/quests/EventQuestLevel.h"
#include "game/events/quests/UserEventQuest.h"
#include "game/items/EmpireInventory.h"
#include "game/items/catalogue/FavorItem.h"
#include "game/items/catalogue/use/ItemUse.h"
#include "game/military/heroes/Hero.h"
#include "game/military/troops/Unit.h"
#include "game/modes/caves/model/EmpireDungeon.h"
#include "game/modes/dungeon/model/DungeonHero.h"
#include "game/modes/dungeon/model/DungeonPartyFloorInfo.h"
#include "game/modes/dungeon/model/EmpireExplorerDungeon.h"
#include "game/modes/dungeon/scene/DungeonScene.h"
#include "game/store/PromotionController.h"
#include "game/tutorial/TutorialManager.h"
#include "game/tutorial/scripts/TutorialScript.h"
#include "game/world/WorldScene.h"
#include "platform/app/Application.h"
#include "platform/app/EngineSettings.h"
#include "platform/app/NotificationNames.h"
#include "platform/app/ServerTime.h"
#include "platform/app/ZRNotificationCenter.h"
#include "platform/device/TranslationEngine.h"
#include "platform/devtools/DeveloperConsole.h"
#include "platform/gfx/Alert.h"
#include "platform/input/Input.h"
#include "platform/net/Http.h"
#include "platform/storage/FileManager.h"
#include "platform/storage/Files.h"
#include "support/Journey.h"
#include "support/Meetings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace veldrane {
namespace {

constexpr std::string_view kConsole = "debug_console.rml";

/// A developer's client: the commands on, and a kingdom that answers their requests.
struct DeveloperJourney {
    DeveloperJourney() : journey({"-udebug_commands=true"}) { journey.sandbox.developerRequests(true); }

    /// The developer key (F2) shows the console, or hides it.
    void pressConsoleKey() {
        platform::DeveloperConsole::GetInstance().toggle();
        journey.client.frames(2);
    }

    /// Types a line into the open console and runs it with its Run button.
    void run(const std::string& line) {
        journey.screen.type("command", line);
        journey.screen.tap("run");
        journey.client.frames(2);
    }

    /// Opens the console if it is closed, and runs one line.
    void command(const std::string& line) {
        if (!journey.screen.isOpen(kConsole))
            pressConsoleKey();
        run(line);
    }

    Journey journey;
};

/// Whether the element is there and reads so.
bool reads(const Screen& screen, std::string_view id, std::string_view text) {
    return screen.find(id) && screen.text(id) == text;
}

double food() {
    return City::current()->getResourceByUID("cur_food");
}

/// Whether the city holds no more food than it had at `since`, give or take what its farms made since then.
bool noFoodGrantedSince(double before, double since) {
    const double made = std::ceil(City::current()->getIncome("food") * (serverTime() - since) / 3600) + 1;
    return food() <= before + made;
}

/// The developer key opens the console; a line runs the command whose form fits it, the kingdom answers its request,
/// and the console says what ran and keeps the line. Its Logs button shows the log and sets its level, its Menu the
/// debug menu, whose "Create Jira Issue" files an issue with the kingdom.
TEST(DeveloperConsoleJourney, ALineTypedInTheConsoleRunsItsCommandAndTheMenuFilesAnIssue) {
    DeveloperJourney developer;
    Journey& journey = developer.journey;
    TestClient& client = journey.client;
    Screen& screen = journey.screen;
    ASSERT_TRUE(journey.reachGame());
    ASSERT_TRUE(client.runUntil([] { return bool(City::current()); }));

    developer.pressConsoleKey();
    ASSERT_TRUE(client.runUntil([&] { return screen.isOpen(kConsole); }));
    EXPECT_EQ(screen.text("outcome"), "Type a command such as /logs, then Run.");
    const double before = food();
    developer.run("/resources");
    EXPECT_EQ(screen.text("outcome"), "Ran increase_resources");
    ASSERT_TRUE(client.runUntil([&] { return food() >= before + 100'000; })) << "the kingdom grants the resources";
    EXPECT_EQ(screen.text("command"), "");

    developer.run("/resourcez");
    EXPECT_EQ(screen.text("outcome"), "No command fits /resourcez");
    EXPECT_EQ(screen.text("history"), "/resourcez/resources") << "newest first";
    screen.tap(screen.find("history")->GetLastChild());
    EXPECT_EQ(screen.text("command"), "/resources") << "a tap on a kept line brings it back";
    screen.tap("run");
    ASSERT_TRUE(client.runUntil([&] { return food() >= before + 200'000; })) << "and Run runs it again";
    // Return in the field runs the typed line as Run does.
    screen.type("command", "/resources");
    input::Input::GetInstance().pressKey(input::Key::Enter);
    ASSERT_TRUE(client.runUntil([&] { return food() >= before + 300'000; })) << "Return runs the line";
    EXPECT_EQ(screen.text("outcome"), "Ran increase_resources");
    EXPECT_EQ(screen.text("command"), "");
    screen.shoot("journey_developer_console");

    screen.tap("logs");
    ASSERT_TRUE(client.runUntil([&] { return screen.isOpen("logs.rml"); }));
    EXPECT_NE(screen.text("lines").find("increase_resources"), std::string::npos) << "the lines kept since start";
    screen.tap("level_warning");
    client.frames(2);
    EXPECT_TRUE(screen.hasClass("level_warning", "selected"));
    EXPECT_FALSE(screen.hasClass("level_info", "selected"));
    screen.tap("level_info");
    client.frames(2);
    EXPECT_TRUE(screen.hasClass("level_info", "selected"));
    screen.tap("clear");
    client.frames(2);
    screen.shoot("journey_developer_logs");
    screen.tap("close");
    ASSERT_TRUE(client.runUntil([&] { return !screen.isOpen("logs.rml"); }));

    developer.run("/log_depth 3");
    ASSERT_TRUE(client.runUntil([&] { return bool(Popup::GetPopup("error_popup.rml")); }));
    EXPECT_NE(screen.text("description").find("'3'"), std::string::npos);
    screen.tap("ok");
    ASSERT_TRUE(client.runUntil([] { return !Popup::GetPopup("error_popup.rml"); }));

    screen.tap("menu");
    ASSERT_TRUE(client.runUntil([&] { return screen.isOpen("debug_menu.rml"); }));
    EXPECT_EQ(screen.text("title"), "Debug menu");
    Ref<rml::Element> fileIssue;
    for (Ref<rml::Element> entry = screen.find("entries")->GetFirstChild(); entry; entry = entry->GetNextSibling())
        if (entry->GetInnerText() == "Create Jira Issue")
            fileIssue = entry;
    ASSERT_TRUE(fileIssue) << screen.text("entries");
    screen.shoot("journey_developer_menu");
    // Back at the menu's top closes it; the console's Menu opens it again.
    screen.tap("back");
    ASSERT_TRUE(client.runUntil([&] { return !screen.isOpen("debug_menu.rml"); }));
    screen.tap("menu");
    ASSERT_TRUE(client.runUntil([&] { return screen.isOpen("debug_menu.rml"); }));
    fileIssue = nullptr;
    for (Ref<rml::Element> entry = screen.find("entries")->GetFirstChild(); entry; entry = entry->GetNextSibling())
        if (entry->GetInnerText() == "Create Jira Issue")
            fileIssue = entry;
    ASSERT_TRUE(fileIssue);
    screen.tap(fileIssue);
    ASSERT_TRUE(client.runUntil([&] { return bool(screen.find("send_button")); }));
    EXPECT_FALSE(screen.isOpen("debug_menu.rml"));

    screen.tap("send_button");
    client.frames(2);
    EXPECT_EQ(screen.text("status"), "Write a summary first.");
    screen.type("summary", "The farm flickers");
    screen.type("details", "Seen after a long march.");
    screen.tap("send_button");
    ASSERT_TRUE(client.runUntil([&] { return screen.text("status") == "Filed as DEV-1"; })) << screen.text("status");
    screen.shoot("journey_developer_issue");
    screen.tap("close_button");
    client.frames(2);

    // A comment names the issue it adds the client's state to; the kingdom knows only the one filed.
    developer.command("/jira dev-9");
    ASSERT_TRUE(client.runUntil([&] { return reads(screen, "description", "There is no issue of that key."); }));
    screen.tap("ok");
    ASSERT_TRUE(client.runUntil([] { return !Popup::GetPopup("error_popup.rml"); }));
    developer.run("/jirad dev-1");
    ASSERT_TRUE(client.settle());
    EXPECT_FALSE(Popup::GetPopup("error_popup.rml"));

    developer.pressConsoleKey();
    EXPECT_FALSE(screen.isOpen(kConsole)) << "the key hides it again";
}

/// The overlays of the console lay the ids over the screen; the test tool opens from its command and stays for the
/// next starts until its Hide button, and its demo world shows a made-up player's province.
TEST(DeveloperConsoleJourney, TheOverlaysAndTheTestToolOpenFromTheirCommands) {
    DeveloperJourney developer;
    Journey& journey = developer.journey;
    TestClient& client = journey.client;
    Screen& screen = journey.screen;
    ASSERT_TRUE(journey.reachGame());
    ASSERT_TRUE(client.runUntil([] { return bool(City::current()); }));

    developer.command("/sad");
    ASSERT_TRUE(client.runUntil([&] { return screen.isOpen("id_overlay.rml"); }));
    ASSERT_TRUE(client.runUntil([&] {
        return screen.text("labels").find("devtools.console.run") != std::string::npos;
    })) << "the console's own automation ids are laid over it";
    screen.shoot("journey_developer_overlay");
    developer.run("/sad");
    ASSERT_TRUE(client.runUntil([&] { return !screen.isOpen("id_overlay.rml"); }));
    developer.run("/sd");
    ASSERT_TRUE(client.runUntil([&] { return screen.isOpen("id_overlay.rml"); }));
    ASSERT_TRUE(client.runUntil([&] { return screen.text("labels").find("run") != std::string::npos; }));
    developer.run("/sd");
    ASSERT_TRUE(client.runUntil([&] { return !screen.isOpen("id_overlay.rml"); }));

    developer.run("/testtool");
    developer.pressConsoleKey();
    ASSERT_TRUE(client.runUntil([&] { return screen.isOpen("test_menu.rml"); }));
    EXPECT_EQ(screen.text("auto_tutorial"), "Start tutorial test");
    EXPECT_EQ(screen.text("results"), "0 slices recorded");
    screen.tap("auto_tutorial");
    ASSERT_TRUE(client.runUntil([&] { return screen.text("auto_tutorial") == "Stop tutorial test"; }));
    EXPECT_TRUE(TestTutorial::IsRunning());
    screen.tap("auto_tutorial");
    ASSERT_TRUE(client.runUntil([&] { return screen.text("auto_tutorial") == "Start tutorial test"; }));
    screen.tap("clear_results");
    client.frames(2);
    screen.shoot("journey_developer_test_tool");

    client.restart();
    ASSERT_TRUE(journey.reachGame());
    ASSERT_TRUE(client.runUntil([&] { return screen.isOpen("test_menu.rml"); })) << "it stays for the next start";

    screen.tap("demo_world");
    ASSERT_TRUE(client.runUntil([&] {
        const Ref<WorldScene> world = WorldScene::GetInstance();
        return world && world->isReady() && dynamic_cast<SandboxDemoWorldController*>(world->getController().get()) &&
               SceneManager::GetInstance().getActiveSceneName() == std::optional<std::string>("Field");
    }));
    EXPECT_FALSE(screen.isOpen("test_menu.rml")) << "Demo world hides the menu";
    client.frames(10);
    screen.shoot("journey_developer_demo_world");
    screen.tap("nav_scene");
    ASSERT_TRUE(client.runUntil([] {
        return SceneManager::GetInstance().getActiveSceneName() == std::optional<std::string>("City");
    })) << "the city button leads home from the demo world";
    ASSERT_TRUE(client.settle());

    developer.command("/testtool");
    ASSERT_TRUE(client.runUntil([&] { return screen.isOpen("test_menu.rml"); }));
    screen.tap("close");
    ASSERT_TRUE(client.runUntil([&] { return !screen.isOpen("test_menu.rml"); }));
    client.restart();
    ASSERT_TRUE(journey.reachGame());
    client.frames(30);
    EXPECT_FALSE(screen.isOpen("test_menu.rml")) << "Hide keeps it away at the next start";
}

/// The capture of a page's requirements starts with one run of its command and shows what the client asked for at
/// the next; the menu switches the document event tracker, and the memory link says that nothing is tracked.
TEST(DeveloperConsoleJourney, TheCaptureOfAPageListsTheBonusesItReadAndTheMenuTracksEvents) {
    DeveloperJourney developer;
    Journey& journey = developer.journey;
    TestClient& client = journey.client;
    Screen& screen = journey.screen;
    ASSERT_TRUE(journey.reachGame());
    ASSERT_TRUE(client.runUntil([] { return bool(City::current()); }));

    developer.command("/capture_feature");
    ASSERT_TRUE(client.runUntil([&] { return screen.find("text") && screen.find("close_button"); }));
    EXPECT_NE(screen.text("text").find("Tracking Features"), std::string::npos) << screen.text("text");
    screen.tap("close_button");
    client.frames(2);
    developer.pressConsoleKey();
    // The page under study: the city's storehouse of items, whose counts and limits read the city's bonuses.
    screen.tap("nav_items");
    ASSERT_TRUE(client.settle());
    client.advance(2);
    developer.command("/capture_feature");
    ASSERT_TRUE(client.runUntil(
        [&] { return screen.find("text") && screen.text("text").find("Captured Requirements") != std::string::npos; }));
    EXPECT_NE(screen.text("text").find("BONUSES"), std::string::npos) << screen.text("text");
    screen.shoot("journey_developer_capture");
    screen.tap("close_button");
    client.frames(2);

    developer.run("/get_link_source 12");
    ASSERT_TRUE(client.runUntil([&] { return reads(screen, "title", "No live objects"); }));
    screen.tap("ok");
    ASSERT_TRUE(client.runUntil([] { return !Popup::GetPopup("error_popup.rml"); }));

    const auto tracking = [] { return SceneManager::GetInstance().getUIContext().get()->IsEventTrackerEnabled(); };
    const bool before = tracking();
    screen.tap("menu");
    ASSERT_TRUE(client.runUntil([&] { return screen.isOpen("debug_menu.rml"); }));
    Ref<rml::Element> toggle;
    for (Ref<rml::Element> entry = screen.find("entries")->GetFirstChild(); entry; entry = entry->GetNextSibling())
        if (entry->GetInnerText() == "Toggle Event Tracker")
            toggle = entry;
    ASSERT_TRUE(toggle) << screen.text("entries");
    screen.tap(toggle);
    client.frames(2);
    EXPECT_NE(tracking(), before) << "the entry runs its command";
}

/// The commands whose answers are shown: the install and login times that the kingdom set, each schedule of the
/// subscription's payouts, the team scores of the kingdom event, the search for a heroic monster; and the grant of
/// every item.
TEST(DeveloperConsoleJourney, TheKingdomsAnswersToTheServerCommandsAreShown) {
    DeveloperJourney developer;
    Journey& journey = developer.journey;
    TestClient& client = journey.client;
    Screen& screen = journey.screen;
    ASSERT_TRUE(journey.reachGame());
    ASSERT_TRUE(client.runUntil([] { return bool(City::current()); }));

    const auto closeNotice = [&] {
        screen.tap("ok_button");
        ASSERT_TRUE(client.runUntil([&] { return !screen.find("ok_button"); }));
    };
    developer.command("/fake_install_ts 1600000000");
    ASSERT_TRUE(client.runUntil([&] { return screen.find("content") && screen.find("ok_button"); }));
    EXPECT_EQ(screen.text("title"), "SUCCESS");
    EXPECT_TRUE(screen.text("content").starts_with("User Install Time overridden to ")) << screen.text("content");
    EXPECT_NE(screen.text("content").find("9/13/20"), std::string::npos)
        << "the time the kingdom set, as a date: " << screen.text("content");
    screen.shoot("journey_developer_install_time");
    closeNotice();
    developer.run("/fake_login 1700000000");
    ASSERT_TRUE(client.runUntil([&] { return screen.find("content") && screen.find("ok_button"); }));
    EXPECT_TRUE(screen.text("content").starts_with("Login Time overridden to ")) << screen.text("content");
    EXPECT_NE(screen.text("content").find("/23 "), std::string::npos);
    closeNotice();
    EXPECT_EQ(journey.sandbox.savedPlayer(1)["records"]["user"]["1"]["login_ts"].number(), 1.7e9);

    developer.run("/subs_all_payouts 1");
    ASSERT_TRUE(client.runUntil([&] { return screen.isOpen("debug_popup.rml"); }));
    ASSERT_TRUE(client.runUntil([&] { return !screen.text("schedules").empty(); }));
    const std::string schedules = screen.text("schedules");
    EXPECT_NE(schedules.find("1. "), std::string::npos) << schedules;
    EXPECT_NE(schedules.find("7. "), std::string::npos) << "the club's seven days" << schedules;
    EXPECT_EQ(schedules.find("\u2713"), std::string::npos) << "none collected";
    screen.shoot("journey_developer_payouts");
    screen.tap("close");
    ASSERT_TRUE(client.runUntil([&] { return !screen.isOpen("debug_popup.rml"); }));

    developer.run("/team_score 1,2");
    ASSERT_TRUE(client.runUntil([&] { return screen.isOpen("msg_popup.rml"); }));
    EXPECT_EQ(screen.text("title"), "summer game country score");
    EXPECT_EQ(screen.text("description"), "") << "no kingdom event has been scored in";
    Popup::Close("msg_popup.rml");
    ASSERT_TRUE(client.runUntil([&] { return !screen.isOpen("msg_popup.rml"); }));
    // The solo form asks of the solo events, which keep no teams either.
    developer.run("/team_score_solo 1");
    ASSERT_TRUE(client.runUntil([&] { return screen.isOpen("msg_popup.rml"); }));
    EXPECT_EQ(std::ranges::count(journey.sandbox.requests(), "game_events/check_team_score_for_debug"), 2);
    EXPECT_EQ(screen.text("description"), "");
    Popup::Close("msg_popup.rml");
    ASSERT_TRUE(client.runUntil([&] { return !screen.isOpen("msg_popup.rml"); }));

    // The first lessons' end, signalled to the kingdom as the tutorial would.
    developer.run("/tutorial_event_signal");
    ASSERT_TRUE(
        client.runUntil([&] { return std::ranges::count(journey.sandbox.requests(), "tutorial/completed_fte") == 1; }));

    developer.run("/reveal_pve_7");
    ASSERT_TRUE(client.runUntil([&] { return screen.isOpen("ok_popup.rml"); }));
    EXPECT_EQ(screen.text("title"), "No Heroic Monster");
    EXPECT_EQ(screen.text("description"), "None found");
    screen.tap("ok");
    ASSERT_TRUE(client.runUntil([&] { return !screen.isOpen("ok_popup.rml"); }));
    EXPECT_EQ(SceneManager::GetInstance().getActiveSceneName(), std::optional<std::string>("City"))
        << "confirming it goes nowhere";

    // The server's inspections of what the client reads: a feature gate, a search of them, a bonus, the events.
    const auto inspection = [&](const std::string& line) {
        developer.run(line);
        EXPECT_TRUE(client.runUntil([&] { return screen.find("text") && screen.find("close_button"); })) << line;
        const std::string text = screen.text("text");
        screen.tap("close_button");
        EXPECT_TRUE(client.runUntil([&] { return !screen.find("close_button"); })) << line;
        return text;
    };
    EXPECT_TRUE(inspection("/check_feature PrizeCaveAutoplay").starts_with("PrizeCaveAutoplay is on since "));
    EXPECT_EQ(inspection("/check_feature NoSuchGate"), "NoSuchGate is off");
    EXPECT_NE(inspection("/find_feature prizecave").find("\"PrizeCaveAutoplay\": true"), std::string::npos);
    EXPECT_EQ(inspection("/get_bonus no_such_bonus"), "no_such_bonus : 0");
    EXPECT_NE(inspection("/capture_event").find("\"kingdom_event\""), std::string::npos);

    // Broken spike pits at the wall, two of them sent to be mended from the console: the wall's healing begins.
    const std::int64_t user = User::current()->id();
    journey.sandbox.setRecords(user, {{"city_unit", {{"1.7", {{"unit_id", 7}, {"injured_count", 4}}}}}});
    ASSERT_TRUE(client.runUntil([] { return City::current()->countForInjuredUnit(7) == 4; }));
    developer.run("/heal_trap trap_spikes 2");
    ASSERT_TRUE(client.runUntil([] { return City::current()->countForInjuredUnit(7) == 2; }))
        << "two of the four are being mended";
    const Value healing = journey.sandbox.savedPlayer(user)["records"]["healing"]["1"];
    EXPECT_EQ(healing["count"].number(), 2);
    EXPECT_EQ(healing["location"].integer(), Unit::LocationId::WALL) << "at the wall";
    EXPECT_EQ(journey.sandbox.savedPlayer(user)["records"]["city_unit"]["1.7"]["in_heal_count"].number(), 2);

    // The VIP commands move the level with its points, as the kingdom answers them.
    const auto vipLevel = [] { return SyncedUserVip::current() ? SyncedUserVip::current()->vip_level() : -1; };
    developer.run("/add_vip_points 350");
    ASSERT_TRUE(client.runUntil([&] { return vipLevel() == 2; })) << vipLevel();
    developer.run("/add_vip_levels 1");
    ASSERT_TRUE(client.runUntil([&] { return vipLevel() == 3; }));
    developer.run("/set_vip_level 0");
    ASSERT_TRUE(client.runUntil([&] { return vipLevel() == 0; }));
    developer.run("/gain_all_vip");
    ASSERT_TRUE(client.runUntil([&] { return vipLevel() == 3; })) << "the sheet's highest level";

    // The hero commands: a level, the top level, and the energy, which then fills on from there.
    const auto levelledUp = [&](int level) {
        EXPECT_TRUE(client.runUntil([&] { return Hero::current() && Hero::current()->level() == level; })) << level;
        EXPECT_TRUE(client.runUntil([&] { return screen.isOpen("hero_levelup_popup.rml"); })) << "the hero's news";
        EXPECT_EQ(screen.text("new_level"), "Level " + std::to_string(level));
        screen.tap("ok");
        EXPECT_TRUE(client.runUntil([&] { return !screen.isOpen("hero_levelup_popup.rml"); }));
    };
    developer.run("/set_hero_level 5");
    levelledUp(5);
    developer.run("/max_hero_level");
    levelledUp(20);
    developer.run("/set_hero_energy 30");
    ASSERT_TRUE(client.runUntil([] { return std::floor(Hero::current()->getCurrentEnergy()) == 30; }))
        << Hero::current()->getCurrentEnergy();
    developer.run("/set_hero_energy nobody");
    ASSERT_TRUE(client.runUntil([&] { return reads(screen, "title", "Invalid Energy Amount"); }))
        << "without an amount nothing is sent";
    screen.tap("ok");
    ASSERT_TRUE(client.runUntil([] { return !Popup::GetPopup("error_popup.rml"); }));

    // Each resource raised by the amount typed; the boosts that run are ended at once.
    const double food = City::current()->getResourceByUID("cur_food");
    developer.run("/add_to_all_resources 5000");
    ASSERT_TRUE(client.runUntil([&] { return City::current()->getResourceByUID("cur_food") >= food + 5000; }));
    EXPECT_TRUE(client.logged("Successful preset/add_to_all_resources_debug"));
    const FavorItem& harvest = *FavorItem::GetByUID("pi_harvest_boost");
    const double harvests = harvest.getCount();
    ItemUse::requestUse(harvest.id(), false, {});
    ASSERT_TRUE(client.runUntil([&] { return Buff::HasActiveBuff("buff_food_production_25"); }));
    EXPECT_EQ(harvest.getCount(), harvests - 1);
    developer.run("/clear_boost_timers");
    ASSERT_TRUE(client.runUntil([&] { return !Buff::HasActiveBuff("buff_food_production_25"); }))
        << "the harvest boost ends";

    // A preset of player state, by its name or by a level: the kingdom has none.
    developer.run("/preset starter_kit");
    ASSERT_TRUE(client.runUntil([&] { return reads(screen, "title", "Invalid sheet name"); }));
    EXPECT_EQ(screen.text("description"), "The kingdom has no preset sheet named starter_kit.");
    screen.tap("ok");
    ASSERT_TRUE(client.runUntil([] { return !Popup::GetPopup("error_popup.rml"); }));
    developer.run("/level 5");
    ASSERT_TRUE(client.runUntil(
        [&] { return reads(screen, "description", "The kingdom has no preset sheet named level 5."); }));
    screen.tap("ok");
    ASSERT_TRUE(client.runUntil([] { return !Popup::GetPopup("error_popup.rml"); }));

    const double speedups = EmpireInventory::CountItemById(101);
    developer.run("/gain_all_items");
    ASSERT_TRUE(client.runUntil([&] { return EmpireInventory::CountItemById(101) >= speedups + 1; }))
        << "one of every item";
}

/// The local tools: the log level, the log viewer, the stress test of pings, an action list run by /eval, the
/// proof-of-work marker, the translation switch, a quest set on the quest bar, and the tile-cache overlay of the
/// world map, which the kingdom answers.
TEST(DeveloperConsoleJourney, TheLocalToolsChangeTheClientAndTheTileCacheShowsTheKingdomsTiles) {
    DeveloperJourney developer;
    Journey& journey = developer.journey;
    TestClient& client = journey.client;
    Screen& screen = journey.screen;
    ASSERT_TRUE(journey.reachGame());
    ASSERT_TRUE(client.runUntil([] { return bool(City::current()); }));

    const auto notice = [&](std::string_view title) {
        return client.runUntil([&] { return reads(screen, "title", title) && screen.find("description"); });
    };
    const auto closeNotice = [&] {
        screen.tap("ok");
        ASSERT_TRUE(client.runUntil([] { return !Popup::GetPopup("error_popup.rml"); }));
    };
    developer.command("/log_level warning");
    ASSERT_TRUE(notice("Log Level Set"));
    EXPECT_EQ(screen.text("description"), "Set Log Level to warning");
    EXPECT_EQ(log::getLevel(), log::Level::Warning);
    closeNotice();
    developer.run("/log_level shouting");
    ASSERT_TRUE(notice("Log Level Set Error"));
    EXPECT_EQ(screen.text("description"), "Could not find log level for shouting");
    closeNotice();
    developer.run("/log_level info");
    ASSERT_TRUE(notice("Log Level Set"));
    closeNotice();
    // A friends' campaign started for no province at all is refused before anything is sent.
    developer.run("/af_start   ascend_campaign");
    ASSERT_TRUE(notice("Invalid"));
    EXPECT_EQ(screen.text("description"), "Invalid Parameters");
    closeNotice();
    EXPECT_EQ(std::ranges::count_if(journey.sandbox.requests(),
                                    [](const std::string& request) { return request.starts_with("ascend_friend/"); }),
              0);

    developer.run("/logs");
    ASSERT_TRUE(client.runUntil([&] { return screen.isOpen("logs.rml"); }));
    screen.tap("close");
    ASSERT_TRUE(client.runUntil([&] { return !screen.isOpen("logs.rml"); }));

    const auto pings = [&] { return std::ranges::count(journey.sandbox.requests(), "ping/pinger"); };
    const auto before = pings();
    developer.run("/stressnet 2");
    ASSERT_TRUE(client.runUntil([&] { return pings() >= before + 3; })) << "pings 0 to 2, one after the other";
    client.advance(2);
    EXPECT_EQ(pings(), before + 3);
    // A ping that the server fails does not stop those after it.
    journey.sandbox.fail({.match = "ping/pinger", .count = 1});
    developer.run("/stressnet 1");
    ASSERT_TRUE(client.runUntil([&] { return pings() >= before + 5; })) << "the second ping follows the failed first";
    ASSERT_TRUE(client.settle());
    EXPECT_EQ(pings(), before + 5);

    // The alliance gift commands want a membership, and a player in no alliance is told so in the log.
    for (const auto& [line, told] : std::initializer_list<std::pair<std::string, std::string>>{
             {"/add_alliance_gift_points 5", "You must be in an Alliance to call add_alliance_gift_points"},
             {"/set_alliance_group_gift_level 2",
              "You must be in an Alliance Group to call set_alliance_group_gift_level"}}) {
        client.expectLog(told);
        developer.run(line);
        EXPECT_TRUE(client.logged(told)) << line;
    }
    EXPECT_EQ(std::ranges::count_if(journey.sandbox.requests(),
                                    [](const std::string& request) { return request.starts_with("giftdebug/"); }),
              0);

    // A sale shown by its id, once the sales have been fetched afresh: the store opens at it. An id that no sale has
    // is told in the log.
    developer.run("/sale 9031");
    ASSERT_TRUE(client.runUntil([&] { return screen.isOpen("gold_store_page.rml") && screen.find("sale_9031"); }))
        << testing::PrintToString(screen.documents());
    client.frames(3);
    screen.shoot("journey_developer_login_sale");
    for (int i = 0; i < 4 && screen.isOpen("gold_store_page.rml"); ++i) {
        screen.pressBack();
        client.advance(0.5);
    }
    ASSERT_FALSE(screen.isOpen("gold_store_page.rml"));
    client.expectLog("No active sale has the id 4");
    developer.command("/sale 4");
    EXPECT_TRUE(client.runUntil([&] { return client.logged("No active sale has the id 4"); }));
    EXPECT_FALSE(screen.isOpen("gold_store_page.rml"));

    // The settings go back to their defaults.
    std::string option;
    for (const auto& [name, value] : GameSettings::GetOptions().fields())
        if (value.isNumber() && option.empty())
            option = std::string(name);
    ASSERT_FALSE(option.empty()) << "the settings hold a number";
    const double initial = GameSettings::GetDefault(Key(option)).number();
    GameSettings::SetOption(Key(option), initial + 1);
    developer.run("/settings");
    EXPECT_EQ(GameSettings::GetOption(Key(option)).number(), initial) << option;

    developer.run("/eval loadPopup('debug_popup.rml')");
    ASSERT_TRUE(client.runUntil([&] { return screen.isOpen("debug_popup.rml"); })) << "the action list ran";
    screen.tap("close");
    ASSERT_TRUE(client.runUntil([&] { return !screen.isOpen("debug_popup.rml"); }));

    const std::string marker = platform::FileManager::GetInstance().getDocumentDirectory() + "/pow";
    developer.run("/test_pow_on");
    EXPECT_TRUE(platform::files::isFile(marker));
    developer.run("/test_pow_on");
    EXPECT_TRUE(platform::files::isFile(marker)) << "already on";
    developer.run("/test_pow_off");
    EXPECT_FALSE(platform::files::isFile(marker));

    platform::TranslationEngine& translation = platform::TranslationEngine::GetInstance();
    const bool translating = translation.isLocalizationEnabled();
    developer.run("/loc");
    EXPECT_NE(translation.isLocalizationEnabled(), translating);
    developer.run("/loc");
    EXPECT_EQ(translation.isLocalizationEnabled(), translating);

    developer.pressConsoleKey();
    ASSERT_TRUE(client.runUntil([&] { return screen.find("quest_name") != nullptr; }));
    const std::string recommended = screen.text("quest_name");
    developer.command("/quest quest_build_hospital");
    ASSERT_TRUE(client.runUntil([&] { return screen.text("quest_name") == localize("quest_build_hospital"); }))
        << screen.text("quest_name");
    developer.run("/clear_quest");
    ASSERT_TRUE(client.runUntil([&] { return screen.text("quest_name") == recommended; }));

    // The developer pages that the sample content does not hold open the placeholder page, titled for each.
    for (const auto& [line, title] :
         std::initializer_list<std::pair<std::string, std::string>>{{"/nt", "Narratives"},
                                                                    {"/chapter_quests", "Chapter quests"},
                                                                    {"/showTrackableEvents", "Trackable events"},
                                                                    {"/world_vfx", "World effects"},
                                                                    {"/riopen", "Radar intel"},
                                                                    {"/rml", "Components"},
                                                                    {"/mr", "Mail reports"}}) {
        developer.run(line);
        EXPECT_TRUE(client.runUntil([&] { return reads(screen, "title", title) && screen.find("close"); })) << line;
        screen.tap("close");
        EXPECT_TRUE(client.runUntil([&] { return !reads(screen, "title", title); })) << line;
    }
    // The invitation to like the game opens as the launches bring it, and its Not Now puts it away.
    developer.run("/fb_likeus");
    ASSERT_TRUE(client.runUntil([&] { return screen.isUncovered("later"); }));
    EXPECT_EQ(screen.text("title"), localize("likeus_popup_title"));
    screen.tap("later");
    EXPECT_TRUE(client.runUntil([&] { return !screen.isOpen("likeus_popup.rml"); }));
    developer.run("/mvc_open ok_popup");
    ASSERT_TRUE(client.runUntil([&] { return bool(screen.find("ok_button")); })) << "a view opened by its name";
    screen.tap("ok_button");
    ASSERT_TRUE(client.runUntil([&] { return !screen.find("ok_button"); }));

    developer.run("/tilemap");
    ASSERT_TRUE(notice("Error"));
    EXPECT_EQ(screen.text("description"), "Please initialize the WorldScene by visiting it first!");
    closeNotice();
    developer.pressConsoleKey();
    screen.tap("nav_scene");
    ASSERT_TRUE(client.runUntil([] {
        const Ref<WorldScene> world = WorldScene::GetInstance();
        return world && world->isReady();
    }));
    developer.command("/tilemap");
    ASSERT_TRUE(client.runUntil([&] { return screen.find("text") && screen.find("close_button"); }));
    EXPECT_NE(screen.text("text").find("\"province_id\": 1"), std::string::npos) << screen.text("text");
    EXPECT_NE(screen.text("text").find("\"tiles\""), std::string::npos);
    screen.shoot("journey_developer_tile_cache");
    screen.tap("close_button");
    client.frames(2);
    EXPECT_TRUE(WorldScene::GetInstance()->enable_debug_visualize_redis_tile_cache);
    developer.run("/tilemap");
    EXPECT_FALSE(WorldScene::GetInstance()->enable_debug_visualize_redis_tile_cache) << "the second run turns it off";
}

/// The side modes' commands: the dungeon's keys and items, the levels of the city's dungeon, the prize cave's attack
/// modes, and, in a run, the hero's health, mana and moves topped up and a jump to another floor.
TEST(DeveloperConsoleJourney, TheModesCommandsGrantKeysLevelsAndModesAndRefillTheRunsHero) {
    DeveloperJourney developer;
    Journey& journey = developer.journey;
    TestClient& client = journey.client;
    ASSERT_TRUE(journey.reachGame());
    ASSERT_TRUE(client.runUntil([] { return City::current() && EmpireExplorerDungeon::current(); }));

    const double keys = EmpireInventory::CountItemById(3702);
    const double kits = EmpireInventory::CountItemById(3703);
    developer.command("/gain_all_dungeon_keys");
    ASSERT_TRUE(client.runUntil([&] { return EmpireInventory::CountItemById(3702) == keys + 5; }));
    developer.run("/gain_all_dungeon_items");
    ASSERT_TRUE(client.runUntil([&] { return EmpireInventory::CountItemById(3703) == kits + 5; }));
    EXPECT_EQ(EmpireInventory::CountItemById(3702), keys + 5) << "the items hold no key";

    developer.run("/unlock_city_dungeon_levels 2");
    ASSERT_TRUE(client.runUntil([] { return CityExplorerDungeonLevel::GetUnlockedLevel(1, 1) == 2; }));
    EXPECT_FALSE(CityExplorerDungeonLevel::forceSync()) << "a record of the city has come";
    developer.run("/unlock_all_city_dungeon_levels");
    ASSERT_TRUE(client.runUntil([] { return CityExplorerDungeonLevel::GetUnlockedLevel(1, 1) == 3; }));

    journey.sandbox.setRecords(1, {{"empire_dungeon", {{"1", {{"has_high_roller_mode", 0}}}}}});
    ASSERT_TRUE(client.runUntil([] { return EmpireDungeon::current()->number("has_high_roller_mode"_k) == 0; }));
    developer.run("/gain_dungeon_hr_mode");
    ASSERT_TRUE(client.runUntil([] { return EmpireDungeon::current()->number("has_high_roller_mode"_k) == 1; }));
    developer.run("/gain_dungeon_ua_mode");
    ASSERT_TRUE(client.settle());
    EXPECT_EQ(EmpireDungeon::current()->number("has_ultimate_attack_mode"_k), 1);
    developer.pressConsoleKey();

    EmpireExplorerDungeon::current()->enterDungeon(1, "ed_city_crypt");
    ASSERT_TRUE(client.runUntil([] {
        const Ref<DungeonScene> scene = DungeonScene::GetActiveDungeonScene();
        return scene && scene->isLoadedFully() && DungeonHero::current();
    }));
    journey.sandbox.setRecords(1, {{"DungeonHero", {{"1", {{"hp", 1}, {"mp", 0}}}}}});
    ASSERT_TRUE(client.runUntil([] { return DungeonHero::current()->hp() == 1; }));
    const Fields stats = DungeonHero::current()->stats();
    const double moves = DungeonHero::current()->moves();
    developer.command("/dungeon_gain_hp");
    ASSERT_TRUE(client.runUntil([&] { return DungeonHero::current()->hp() == stats.number("max_hp"_k); }));
    developer.run("/dungeon_gain_mana");
    ASSERT_TRUE(client.runUntil([&] { return DungeonHero::current()->mp() == stats.number("max_mp"_k); }));
    developer.run("/dungeon_gain_moves");
    ASSERT_TRUE(client.runUntil([&] { return DungeonHero::current()->moves() > moves; }));
    developer.pressConsoleKey();
    client.frames(5);
    journey.screen.shoot("journey_developer_dungeon_refill");

    // A jump to the crypt's last floor: the run goes on from its entrance, as the next entry shows.
    ASSERT_EQ(DungeonScene::GetActiveDungeonScene()->floorId(), 1);
    developer.command("/jump_dungeon_floor 3");
    ASSERT_TRUE(client.runUntil([] { return DungeonHero::current()->number("floor_id"_k) == 3; }));
    developer.pressConsoleKey();
    journey.screen.pressBack();
    ASSERT_TRUE(client.runUntil([] { return !DungeonScene::GetActiveDungeonScene(); }));
    EmpireExplorerDungeon::current()->reenterDungeon();
    ASSERT_TRUE(client.runUntil([] {
        const Ref<DungeonScene> scene = DungeonScene::GetActiveDungeonScene();
        return scene && scene->isLoadedFully();
    }));
    EXPECT_EQ(DungeonScene::GetActiveDungeonScene()->floorId(), 3);
}

/// The commands of a developer's tests and switches: a grant typed with and without its amount, a log level by its
/// number, a script error and the crash kinds that harm nothing, the parameter test, the city's states cycled, the
/// overlays hidden for every scene, the world map's grid and the forced interface theme.
TEST(DeveloperConsoleJourney, TheTestAndDisplayCommandsGrantLogAndSwitchWhatTheyName) {
    DeveloperJourney developer;
    Journey& journey = developer.journey;
    TestClient& client = journey.client;
    Screen& screen = journey.screen;
    ASSERT_TRUE(journey.reachGame());
    ASSERT_TRUE(client.runUntil([] { return bool(City::current()); }));

    const double oneMinute = EmpireInventory::CountItemById(101);
    developer.command("/ss_award pi_speedup_1m 2");
    ASSERT_TRUE(client.runUntil([&] { return EmpireInventory::CountItemById(101) == oneMinute + 2; }));
    developer.run("/item pi_speedup_1m");
    ASSERT_TRUE(client.runUntil([&] { return EmpireInventory::CountItemById(101) == oneMinute + 3; }))
        << "one when no amount is typed";

    developer.run("/log_level 3");
    ASSERT_TRUE(client.runUntil([&] { return reads(screen, "description", "Set Log Level to warning"); }));
    screen.tap("ok");
    ASSERT_TRUE(client.runUntil([] { return !Popup::GetPopup("error_popup.rml"); }));
    developer.run("/log_level info");
    ASSERT_TRUE(client.runUntil([&] { return reads(screen, "description", "Set Log Level to info"); }));
    screen.tap("ok");
    ASSERT_TRUE(client.runUntil([] { return !Popup::GetPopup("error_popup.rml"); }));

    developer.run("/crashtest 7");
    EXPECT_TRUE(client.logged("### Crash types:"));
    EXPECT_TRUE(client.logged("4 = uncaught exception")) << "it lists the kinds, and a kind past them crashes nothing";
    developer.run("/param_test a1 12 XY zz");
    EXPECT_TRUE(client.logged("param1= a1 param2= 12 param3= XY param4= zz"));

    developer.run("/cityfun");
    const Ref<MapScene> city = CitySceneContext::current();
    ASSERT_TRUE(city);
    EXPECT_TRUE(city->debugCityPolish);
    client.skip(21);
    ASSERT_TRUE(client.runUntil([&] { return city->state != CityState::kDefaultStateStr; })) << "the states cycle";
    // On the first login a theme changes nothing, not even the state that a new palette would have to apply again.
    const std::string shown = city->state;
    developer.run("/theme Default");
    EXPECT_EQ(city->state, shown);
    developer.run("/cityfun");
    EXPECT_FALSE(city->debugCityPolish);

    // The diagnostics switches: the audio's verbose log, the contextual sale's page name, and the audio events view.
    const bool verbose = AudioEngine::GetInstance().IsVerboseLogging();
    developer.run("/audioLogs");
    EXPECT_NE(AudioEngine::GetInstance().IsVerboseLogging(), verbose);
    developer.run("/audioLogs");
    EXPECT_EQ(AudioEngine::GetInstance().IsVerboseLogging(), verbose);
    developer.run("/contextual_sale");
    EXPECT_TRUE(PromotionController::GetInstance().showContextualSalePageName);
    developer.run("/contextual_sale");
    EXPECT_FALSE(PromotionController::GetInstance().showContextualSalePageName);
    developer.run("/show_audio_events_info_view");
    ASSERT_TRUE(client.runUntil([&] { return screen.isVisible("events"); }));
    // Its close puts the view away, to come back as it was at the next run of the command.
    screen.tap("close_button");
    ASSERT_TRUE(client.runUntil([&] { return !screen.isVisible("events"); }));
    developer.run("/show_audio_events_info_view");
    ASSERT_TRUE(client.runUntil([&] { return screen.isVisible("events"); }));
    screen.tap("close_button");
    ASSERT_TRUE(client.runUntil([&] { return !screen.isVisible("events"); }));

    developer.run("/themedark");
    EXPECT_EQ(GameSettings::GetOption("custom_ui_theme"_k).text(), "dark");
    developer.run("/theme");
    EXPECT_EQ(GameSettings::GetOption("custom_ui_theme"_k).text(), "") << "the theme of the game again";

    // Everything over the scenes stays hidden from the next scene on, until the command is run again.
    developer.run("/hideall");
    developer.pressConsoleKey();
    screen.tap("nav_scene");
    ASSERT_TRUE(client.runUntil([] {
        const Ref<WorldScene> world = WorldScene::GetInstance();
        return world && world->isReady();
    }));
    client.frames(3);
    EXPECT_FALSE(screen.isVisible("power_btn")) << "the overlays stay away";
    developer.command("/grid");
    EXPECT_TRUE(WorldScene::GetInstance()->display_grid);
    developer.run("/grid");
    EXPECT_FALSE(WorldScene::GetInstance()->display_grid);
    developer.run("/hideall");
    developer.pressConsoleKey();
    SceneManager::GetInstance().setActiveScene("City", true);
    ASSERT_TRUE(client.runUntil([&] { return screen.isVisible("power_btn"); })) << "and come back with the city";

    // The script error test raises an error that reaches the application's handling of errors; a number past its
    // kinds raises none.
    client.expectLog("testLuaError: a test of the script error handling");
    developer.command("/testLuaError 0");
    EXPECT_EQ(client.countLogged("testLuaError: a test of the script error handling"), 1);
    developer.run("/testLuaError 99");
    EXPECT_EQ(screen.text("outcome"), "Ran testLuaError");
    EXPECT_EQ(client.countLogged("testLuaError"), 1);

    // While the city's test switch is on, every return to the city shows the battle, with a scout's drone over it.
    developer.run("/cityfun");
    EXPECT_TRUE(city->debugCityPolish);
    developer.pressConsoleKey();
    screen.tap("nav_scene");
    ASSERT_TRUE(
        client.runUntil([] { return SceneManager::GetInstance().getActiveSceneName() == WorldScene::GetName(); }));
    SceneManager::GetInstance().setActiveScene("City", true);
    ASSERT_TRUE(client.runUntil([&] {
        return SceneManager::GetInstance().getActiveSceneName() == "City" &&
               city->state == CityState::kBattleStateStr && !city->scouts.empty();
    })) << city->state;
    EXPECT_FALSE(city->attackers.empty()) << "the battle's attacker";
    ASSERT_TRUE(client.runUntil([&] { return !screen.isOpen("v_loading_screen.rml"); }));
    client.frames(3);
    screen.shoot("city_polish_battle");
    developer.pressConsoleKey();
    developer.run("/cityfun");
    EXPECT_FALSE(city->debugCityPolish);
}

/// "/newempire auto_tutorial" lets go of the player's empire and arms the tutorial test: the game starts again as a new
/// player, whose first visit to the city starts the test, which plays the first lessons by itself, a step every tick,
/// and keeps what it recorded when the game goes to the background.
TEST(DeveloperConsoleJourney, ANewEmpireArmedForTheTutorialTestPlaysItsFirstLessonsByItself) {
    DeveloperJourney developer;
    Journey& journey = developer.journey;
    TestClient& client = journey.client;
    Screen& screen = journey.screen;
    ASSERT_TRUE(journey.reachGame());
    ASSERT_TRUE(client.runUntil([] { return bool(City::current()); }));
    const std::int64_t first = User::current()->id();
    journey.sandbox.firstTimeTutorial(true);

    developer.command("/newempire auto_tutorial");
    ASSERT_TRUE(client.runUntil([] { return platform::Application::GetInstance().getRestartRequest().has_value(); }))
        << "the game starts again once the kingdom has let the empire go";
    client.restart();
    ASSERT_TRUE(journey.reachGame());
    EXPECT_NE(User::current()->id(), first) << "a new player, with an empire of its own";
    // The device's old key names nobody now: the start says so, and OK plays on as the new player.
    ASSERT_TRUE(client.runUntil([] {
        return gfx::Alert::Top() && gfx::Alert::Top()->options().title == localize("client_token_unknown_title");
    }));
    gfx::Alert::Top()->dismiss(gfx::AlertResult::Confirm);
    ASSERT_TRUE(client.runUntil([] { return TestTutorial::IsRunning(); })) << "the first city starts the armed test";
    EXPECT_TRUE(TutorialManager::getInstance().isActive());

    // Each tick plays the step on screen: the welcome, then the box over the resource bar, then the gift.
    ASSERT_TRUE(client.advanceUntil([&] { return screen.isOpen("FTE_resources.rml"); }))
        << testing::PrintToString(screen.documents());
    screen.shoot("journey_developer_tutorial_test");

    ZRNotificationCenter::GetInstance().post(platform::notifications::kApplicationBackground);
    client.frames(2);
    const Value kept = FileCache::Get("tutorial_result", "tutorial_result"_k);
    EXPECT_EQ(kept["user_id"_k].integer64(), User::current()->id());
    EXPECT_TRUE(kept["slices"_k].isTable()) << "the slices told for the new player are kept";
    ZRNotificationCenter::GetInstance().post(platform::notifications::kApplicationForeground);
}

/// A developer who started over as a new empire goes back to the first one by its name; then starts over as a new
/// account, and runs the restart test.
TEST(DeveloperConsoleJourney, ADeveloperLeavesForANewEmpireAndComesBackToTheFirstByItsName) {
    DeveloperJourney developer;
    Journey& journey = developer.journey;
    TestClient& client = journey.client;
    ASSERT_TRUE(journey.reachGame());
    ASSERT_TRUE(client.runUntil([] { return City::current() && Empire::current(); }));
    const std::int64_t first = User::current()->id();
    const std::string name = Empire::current()->getName();

    developer.command("/newempire");
    ASSERT_TRUE(client.runUntil([] { return platform::Application::GetInstance().getRestartRequest().has_value(); }));
    client.restart();
    ASSERT_TRUE(journey.reachGame());
    ASSERT_TRUE(client.runUntil([] { return bool(gfx::Alert::Top()); }));
    gfx::Alert::Top()->dismiss(gfx::AlertResult::Confirm);
    ASSERT_TRUE(client.runUntil([] { return City::current() && Empire::current(); }));
    ASSERT_NE(User::current()->id(), first);
    EXPECT_FALSE(TestTutorial::IsRunning()) << "no option, no tutorial test";

    developer.command("/empire " + name);
    ASSERT_TRUE(client.runUntil([] { return platform::Application::GetInstance().getRestartRequest().has_value(); }));
    client.restart();
    ASSERT_TRUE(journey.reachGame());
    ASSERT_TRUE(client.runUntil([] { return City::current() && Empire::current(); }));
    EXPECT_EQ(User::current()->id(), first) << "the first empire again";
    EXPECT_EQ(Empire::current()->getName(), name);
    client.frames(5);
    EXPECT_FALSE(gfx::Alert::Top()) << "the device's key names a player";

    // A new account starts over as a new empire too, and with the application's marks cleared: the like-us offer,
    // declined before, may come again.
    AppSettings::Set(AppSettings::LIKE_US, "1");
    developer.command("/newaccount");
    ASSERT_TRUE(client.runUntil([] { return platform::Application::GetInstance().getRestartRequest().has_value(); }));
    client.restart();
    ASSERT_TRUE(journey.reachGame());
    ASSERT_TRUE(client.runUntil([] { return bool(gfx::Alert::Top()); }));
    gfx::Alert::Top()->dismiss(gfx::AlertResult::Confirm);
    ASSERT_TRUE(client.runUntil([] { return City::current() && Empire::current(); }));
    EXPECT_NE(User::current()->id(), first);
    EXPECT_EQ(AppSettings::Get(AppSettings::LIKE_US), "0");

    // The restart test: the game starts again as the same player, and the function it names runs after the restart
    // with the test's parameters.
    const std::int64_t latest = User::current()->id();
    developer.command("/appRestart");
    ASSERT_TRUE(client.runUntil([] { return platform::Application::GetInstance().getRestartRequest().has_value(); }));
    EXPECT_EQ(platform::Application::GetInstance().getRestartRequest()->function, "AppRestart_PostTest");
    client.restart();
    ASSERT_TRUE(journey.reachGame());
    ASSERT_TRUE(client.runUntil([] { return bool(User::current()); }));
    EXPECT_EQ(User::current()->id(), latest);
    EXPECT_TRUE(client.runUntil([&] { return client.logged("### AppRestart_PostTest()"); }));
    EXPECT_TRUE(client.logged("\"login\""));

    // The console's logout starts the game again, as the same player.
    developer.command("/logout");
    ASSERT_TRUE(client.runUntil([] { return platform::Application::GetInstance().getRestartRequest().has_value(); }));
    EXPECT_TRUE(client.logged("Logging out of the game, to start again"));
    client.restart();
    ASSERT_TRUE(journey.reachGame());
    ASSERT_TRUE(client.runUntil([] { return bool(User::current()); }));
    EXPECT_EQ(User::current()->id(), latest);
}

/// A developer's launch link asks for the start-up checks: a platform that the link does not list brings the
/// configuration alert, whose Ignore lets the start go on; the game server answers the reachability check, and the
/// game starts.
TEST(DeveloperConsoleJourney, ALaunchLinksChecksAskAboutAnUnlistedPlatformAndReachTheServerBeforeTheGame) {
    Journey journey({"veldrane://zrengine/opts?check_reachability=true&supported_platforms=%5B%22nowhere%22%5D"});
    TestClient& client = journey.client;
    client.expectLog("Configuration Error Detected");
    ASSERT_TRUE(client.runUntil(
        [] { return gfx::Alert::Top() && gfx::Alert::Top()->options().title == "Configuration Error Detected"; }));
    const gfx::AlertOptions& asked = gfx::Alert::Top()->options();
    EXPECT_NE(asked.message.find("is not available on the server"), std::string::npos) << asked.message;
    EXPECT_NE(asked.message.find("[\"nowhere\"]"), std::string::npos) << "it names the platforms listed";
    EXPECT_EQ(asked.confirmText, "Ignore");
    EXPECT_EQ(asked.cancelText, "Abort");
    gfx::Alert::Top()->dismiss(gfx::AlertResult::Confirm);

    ASSERT_TRUE(journey.reachGame()) << "the server answers, so the reachability check lets the start go on";
    EXPECT_EQ(client.countLogged("DeveloperUtils: Checking hook CheckGameServerReachability"), 1);
    EXPECT_EQ(client.countLogged("DeveloperUtils: hook CheckGameServerReachability skipped"), 0);
    EXPECT_EQ(client.countLogged("The game server is unreachable"), 0);
    EXPECT_FALSE(gfx::Alert::Top());
}

/// A port of this machine that is taken and never listened at: a connection to it is refused at once.
class RefusingPort {
public:
    /// A listening port takes the connection and then never says a word.
    explicit RefusingPort(bool listening = false) : _socket(::socket(AF_INET, SOCK_STREAM, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        if (_socket < 0 || ::bind(_socket, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
            ::getsockname(_socket, reinterpret_cast<sockaddr*>(&address), &size) != 0)
            ADD_FAILURE() << "no port to refuse at";
        if (listening && ::listen(_socket, 4) != 0)
            ADD_FAILURE() << "no port to listen at";
        _port = ntohs(address.sin_port);
    }
    RefusingPort(const RefusingPort&) = delete;
    ~RefusingPort() { ::close(_socket); }
    int port() const { return _port; }

private:
    int _socket;
    int _port = 0;
};

/// A game server that nobody answers at brings the alert that says so, with the address and the error; Abort ends
/// the application.
TEST(DeveloperConsoleJourney, AnUnreachableGameServerIsToldAtTheStartAndAbortEndsTheApplication) {
    const RefusingPort refusing;
    const std::string server = "https://127.0.0.1:" + std::to_string(refusing.port()) + "/index.php";
    Journey journey({"veldrane://zrengine/opts?check_reachability=true&zrconfig_properties=" +
                     platform::percentEncode(json::encode(Value::list({Value::list({"ssl_server", server})})))});
    TestClient& client = journey.client;
    client.expectLog("Configuration Error Detected");
    ASSERT_TRUE(client.runUntil(
        [] { return gfx::Alert::Top() && gfx::Alert::Top()->options().title == "Configuration Error Detected"; }));
    const std::string message = gfx::Alert::Top()->options().message;
    EXPECT_TRUE(message.starts_with("The game server is unreachable.")) << message;
    EXPECT_NE(message.find("URL:" + server), std::string::npos) << message;
    EXPECT_NE(message.find("\nError:"), std::string::npos) << message;
    gfx::Alert::Top()->dismiss(gfx::AlertResult::Cancel);
    ASSERT_TRUE(client.runUntil([] { return platform::Application::GetInstance().getExitStatus() == 1; }));
}

/// A game server that takes the connection but never answers is told as a timeout once the check's time is up;
/// Ignore lets the start go on past the checks.
TEST(DeveloperConsoleJourney, AGameServerThatNeverAnswersIsToldAsATimeoutAndIgnoreGoesOn) {
    const RefusingPort silent(true);
    const std::string server = "https://127.0.0.1:" + std::to_string(silent.port()) + "/index.php";
    Journey journey({"veldrane://zrengine/opts?check_reachability=true&zrconfig_properties=" +
                     platform::percentEncode(json::encode(Value::list({Value::list({"ssl_server", server})})))});
    TestClient& client = journey.client;
    client.expectLog("Configuration Error Detected");
    client.allowLog(server);
    ASSERT_TRUE(client.runUntil(
        [] { return gfx::Alert::Top() && gfx::Alert::Top()->options().title == "Configuration Error Detected"; }));
    const std::string message = gfx::Alert::Top()->options().message;
    // The check's own time limit comes first; on a machine whose start-up frames stall, the transfer's own limit, a
    // second later, may be seen in the same frame.
    const bool toldAsTimeout = message.find("Code:N/A\nError:Timeout") != std::string::npos ||
                               message.find("No answer within") != std::string::npos;
    EXPECT_TRUE(toldAsTimeout) << message;
    EXPECT_TRUE(message.starts_with("The game server is unreachable.")) << message;
    gfx::Alert::Top()->dismiss(gfx::AlertResult::Confirm);
    ASSERT_TRUE(client.runUntil([&] { return client.logged("DeveloperUtils: All hooks completed!"); }))
        << client.recentLog(20);
    EXPECT_FALSE(platform::Application::GetInstance().getExitStatus()) << "Ignore does not end the application";
}

/// A kingdom that does not take developer commands refuses their requests, and the console's client says so.
TEST(DeveloperConsoleJourney, AKingdomWithoutDeveloperRequestsRefusesTheCommands) {
    DeveloperJourney developer;
    Journey& journey = developer.journey;
    journey.sandbox.developerRequests(false);
    ASSERT_TRUE(journey.reachGame());
    ASSERT_TRUE(journey.client.runUntil([] { return bool(City::current()); }));
    const double before = food();
    const double beforeAt = serverTime();
    developer.command("/resources");
    ASSERT_TRUE(journey.client.runUntil(
        [&] { return reads(journey.screen, "description", "This kingdom does not take developer commands."); }));
    EXPECT_TRUE(noFoodGrantedSince(before, beforeAt)) << food() << " from " << before;

    // A quiet command's refusal comes as a toast, where the others bring the error popup.
    journey.screen.tap("ok");
    ASSERT_TRUE(journey.client.runUntil([] { return !Popup::GetPopup("error_popup.rml"); }));
    const auto refusalToasted = [] {
        for (const Toast& toast : Toasts::getToasts())
            if (toast.content.toMarkup().str().find("hero/hero_skills_to_level") != std::string::npos)
                return true;
        return false;
    };
    // With toasts switched off from the console, the refusal comes and goes unseen; switched on, it shows.
    developer.run("/toast");
    developer.run("/hero_skills_to_level 3");
    ASSERT_TRUE(journey.client.settle());
    EXPECT_FALSE(refusalToasted()) << "toasts are off";
    developer.run("/toast");
    developer.run("/hero_skills_to_level 3");
    ASSERT_TRUE(journey.client.runUntil(refusalToasted));
    EXPECT_FALSE(Popup::GetPopup("error_popup.rml"));

    // A refused grant of every item still closes the bracket that it opened for the item lists.
    std::optional<bool> changed;
    const Connection bracket = ZRNotificationCenter::GetInstance().addObserver(
        kReceiveBulkUpdateNotification,
        [&](const platform::Notification& notification) { changed = notification.userInfo["changed"_k].truthy(); });
    developer.run("/gain_all_items");
    ASSERT_TRUE(journey.client.runUntil([&] { return changed.has_value(); }));
    EXPECT_FALSE(*changed) << "nothing was granted";
    for (int shown = 0; shown < 3 && journey.screen.isOpen("error_popup.rml"); ++shown) {
        journey.screen.tap("ok");
        journey.client.frames(2);
    }

    // An issue filed there is refused too, and its form says why.
    developer.run("/create_jira");
    ASSERT_TRUE(journey.client.runUntil([&] { return bool(journey.screen.find("send_button")); }));
    journey.screen.type("summary", "The farm flickers");
    journey.screen.tap("send_button");
    ASSERT_TRUE(journey.client.runUntil([&] {
        return journey.screen.text("status") == "This kingdom does not take developer commands.";
    })) << journey.screen.text("status");
    for (int shown = 0; shown < 3 && journey.screen.isOpen("error_popup.rml"); ++shown) {
        journey.screen.tap("ok");
        journey.client.frames(2);
    }
    journey.screen.tap("close_button");
    ASSERT_TRUE(journey.client.runUntil([&] { return !journey.screen.find("send_button"); }));
    EXPECT_FALSE(journey.screen.isOpen("error_popup.rml"));

    // A command that waits for its answer says in the log that it failed.
    journey.client.expectLog("Failed preset/add_to_all_resources_debug");
    const double beforeAdding = food();
    const double addedAt = serverTime();
    developer.run("/add_to_all_resources 5");
    ASSERT_TRUE(
        journey.client.runUntil([&] { return journey.client.logged("Failed preset/add_to_all_resources_debug"); }));
    EXPECT_TRUE(noFoodGrantedSince(beforeAdding, addedAt)) << food() << " from " << beforeAdding;
}

/// The tutorial's free alliance help, given from the console, goes to the job whose help the player has asked for:
/// with none asked the command sends nothing; once the stronghold's upgrade has asked, the kingdom takes the help's
/// time off it.
TEST(DeveloperConsoleJourney, TheTutorialsFreeHelpShortensTheJobWhoseHelpWasAsked) {
    DeveloperJourney developer;
    Journey& journey = developer.journey;
    TestClient& client = journey.client;
    Screen& screen = journey.screen;
    ASSERT_TRUE(journey.reachGame());
    ASSERT_TRUE(foundAlliance(client, screen, "Night Owls", "OWL"));
    closeAllNavDocuments();
    ASSERT_TRUE(client.settle());
    Popup::CloseAll();
    const auto stronghold = [] { return City::current()->getBuildingAtSlot(1); };
    const BuildingContext upgrade = BuildingUtils::GetCityBuildingContext(
        {.uid = stronghold()->uid(), .slot_id = 1, .building = stronghold()}, BuildingUtils::kUpgrade);
    BuildingUtils::Upgrade(upgrade, {}, BuildingUtils::GetDefaultUpgradeCallbacks(upgrade));
    ASSERT_TRUE(client.runUntil([&] { return !stronghold()->_expected() && stronghold()->isInAction(); }));
    Popup::CloseAll();
    const auto helps = [&] { return std::ranges::count(journey.sandbox.requests(), "tutorial/free_alliance_help"); };

    developer.command("/free_help 1 1");
    ASSERT_TRUE(client.settle());
    EXPECT_EQ(helps(), 0) << "no job has asked for help";
    developer.pressConsoleKey();

    CityScene::GetInstance()->clickTarget(1);
    ASSERT_TRUE(client.runUntil([&] { return screen.isVisible("help_btn"); }));
    ASSERT_TRUE(client.advanceUntil([&] { return screen.isUncovered("help_btn"); }, 2));
    screen.tap("help_btn");
    ASSERT_TRUE(client.runUntil([&] { return !screen.isVisible("help_btn"); })) << "the help is asked";
    ASSERT_TRUE(stronghold()->ends());
    const double ends = *stronghold()->ends();
    developer.command("/free_help 1 1");
    ASSERT_TRUE(client.runUntil([&] { return helps() == 1; }));
    EXPECT_TRUE(client.runUntil([&] { return !stronghold()->ends() || *stronghold()->ends() < ends; }))
        << "the help's time comes off the upgrade";
}

/// With the remote debugger switched on in the configuration, every document that a scene loads is handed to it, at
/// the endpoint that the game server's address gives: the debugger's port on the developer's own machine.
TEST(DeveloperConsoleJourney, TheRemoteDebuggerSwitchHandsEachDocumentAScenesLoadsToItsEndpoint) {
    Journey journey({"-uchrome_remote_debugger=true"});
    ASSERT_TRUE(journey.reachGame());
    TestClient& client = journey.client;
    EXPECT_TRUE(platform::EngineSettings::GetInstance().remoteDebugger) << "the interface's debugger is on";
    const log::Level level = log::setLevel(log::Level::Debug);
    const int before = client.countLogged("Remote debugger: ");
    journey.screen.tap("nav_scene");
    ASSERT_TRUE(client.runUntil([] {
        const Ref<WorldScene> world = WorldScene::GetInstance();
        return world && world->isReady();
    }));
    EXPECT_GT(client.countLogged("Remote debugger: "), before) << "the world map's documents are attached";
    EXPECT_TRUE(client.logged("attached for wss://127.0.0.1:9222/ws"));
    log::setLevel(level);
}

/// A developer starts over as a new player in a tutorial sequence: the kingdom lets the empire go, the game starts
/// again, and the new player's lessons run in that sequence, the one sequence that the kingdom keeps.
TEST(DeveloperConsoleJourney, ANewPlayerStartsInTheTutorialSequenceAskedFor) {
    DeveloperJourney developer;
    Journey& journey = developer.journey;
    TestClient& client = journey.client;
    ASSERT_TRUE(journey.reachGame());
    ASSERT_TRUE(client.runUntil([] { return bool(City::current()); }));
    const std::int64_t first = User::current()->id();
    journey.sandbox.firstTimeTutorial(true);

    developer.command("/sequence 1");
    ASSERT_TRUE(client.runUntil([] { return platform::Application::GetInstance().getRestartRequest().has_value(); }));
    ASSERT_TRUE(client.runUntil([&] {
        return std::ranges::count(journey.sandbox.requests(), "empire/unbind_current_debug") == 1;
    })) << "the kingdom is asked to let the empire go";
    ASSERT_TRUE(client.settle());
    client.restart();
    ASSERT_TRUE(journey.reachGame());
    ASSERT_TRUE(client.runUntil([] { return bool(gfx::Alert::Top()); }));
    gfx::Alert::Top()->dismiss(gfx::AlertResult::Confirm);
    ASSERT_TRUE(client.runUntil([] { return User::current() && TutorialManager::getInstance().isActive(); }));
    EXPECT_NE(User::current()->id(), first) << "a new player";
    EXPECT_EQ(TutorialManager::getInstance().sequence_id.integer(), 1);
}

/// A scripted lesson run from the console, outside any tutorial: it points at the hero hall and waits for the tap on
/// it, and the tap ends it. Then the exit test ends the application.
TEST(DeveloperConsoleJourney, AScriptedLessonRunFromTheConsoleWaitsForTheTapOnItsBuilding) {
    constexpr int kHallSlot = 36;
    DeveloperJourney developer;
    Journey& journey = developer.journey;
    TestClient& client = journey.client;
    ASSERT_TRUE(journey.reachGame());
    ASSERT_TRUE(client.runUntil([] { return City::current() && CityScene::GetInstance(); }));
    EXPECT_EQ(TutorialScript::RunningCount(), 0u);
    developer.command("/ts waitForBuildingClick 36");
    developer.pressConsoleKey();
    ASSERT_TRUE(client.runUntil([] { return TutorialScript::RunningCount() == 1; }));
    ASSERT_TRUE(client.runUntil([] { return TutorialManager::getInstance().locked; })) << "it waits for the tap";
    EXPECT_FALSE(TutorialManager::getInstance().isActive()) << "no tutorial runs";
    CityScene::GetInstance()->clickTarget(kHallSlot);
    ASSERT_TRUE(client.runUntil([] { return TutorialScript::RunningCount() == 0; })) << "the tap ends the lesson";
    EXPECT_FALSE(TutorialManager::getInstance().locked);

    // The exit test: a kind that it lacks does nothing; kind 0 shuts the application down in good order.
    developer.command("/testExit 9");
    client.frames(2);
    EXPECT_FALSE(platform::Application::GetInstance().getExitStatus());
    developer.run("/testExit 0");
    ASSERT_TRUE(client.runUntil([] { return platform::Application::GetInstance().getExitStatus() == 0; }));
}

/// The daily quests' commands fill every quest of the day's category to its last level, each level waiting to be
/// claimed, and take them back to their start.
TEST(DeveloperConsoleJourney, TheDailyQuestsCommandsFillAndEmptyTheDaysQuests) {
    DeveloperJourney developer;
    Journey& journey = developer.journey;
    TestClient& client = journey.client;
    ASSERT_TRUE(journey.reachGame());
    ASSERT_TRUE(
        client.runUntil([] { return bool(UserEventQuestCategory::GetCurrentDisplayableDailyQuestCategory()); }));
    const auto daily = [] { return UserEventQuestCategory::GetCurrentDisplayableDailyQuestCategory()->userQuests(); };
    ASSERT_FALSE(daily().empty());
    const auto allWaiting = [&] {
        return std::ranges::all_of(daily(), [](const Ref<UserEventQuest>& quest) { return quest->hasPendingClaims(); });
    };
    const auto noneStarted = [&] {
        return std::ranges::all_of(daily(), [](const Ref<UserEventQuest>& quest) {
            return quest->score().value_or(0) == 0 && !quest->hasPendingClaims();
        });
    };
    EXPECT_FALSE(allWaiting());

    developer.command("/dqcomplete");
    ASSERT_TRUE(client.runUntil([&] {
        return std::ranges::count(journey.sandbox.requests(), "debug_event_quest/complete_daily_quests") == 1;
    }));
    ASSERT_TRUE(client.runUntil(allWaiting)) << "each daily quest waits to be claimed";
    for (const Ref<UserEventQuest>& quest : daily()) {
        for (const Ref<EventQuestLevel>& level : quest->questLevels())
            EXPECT_TRUE(level->isClaimable()) << "level " << level->level() << " waits to be claimed";
    }

    developer.command("/dqreset");
    ASSERT_TRUE(client.runUntil(noneStarted)) << "and none is begun after the reset";
}

} // namespace
} // namespace veldrane
