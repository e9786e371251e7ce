#include "support/DeveloperConsoleJourney.h"

// The developer console: new empires, launch checks, unreachable servers, refused commands, tutorials and quests.

namespace veldrane {
namespace {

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
