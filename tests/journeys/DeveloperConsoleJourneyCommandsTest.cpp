#include "support/DeveloperConsoleJourney.h"

// The developer console: typed lines, overlays, page captures and the kingdom's answers to server commands.

namespace veldrane {
namespace {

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

} // namespace
} // namespace veldrane
