#include "support/TutorialJourney.h"

// The tutorial: the developer's sequences, failed downloads, skips, the dungeon's first visit, stuck steps and beasts.

namespace veldrane {
namespace {

/// A developer types the tutorial's command into the console: the page of the sequences that the kingdom knows marks
/// the player's own, its search keeps those whose id holds what is typed, and a tap on one takes its arrow and opens
/// its slices.
TEST(TutorialJourney, TheDeveloperCommandListsTheKingdomsSequencesAndOpensTheSlicesOfTheOneTapped) {
    Journey journey({"-udebug_commands=true"});
    journey.sandbox.developerRequests(true);
    Screen& screen = journey.screen;
    ASSERT_TRUE(journey.reachGame());
    ASSERT_TRUE(journey.client.settle());
    platform::DeveloperConsole::GetInstance().toggle();
    ASSERT_TRUE(journey.client.runUntil([&] { return screen.isOpen("debug_console.rml"); }));
    screen.type("command", "/td");
    screen.tap("run");
    ASSERT_TRUE(journey.client.runUntil([&] { return screen.isOpen("FTE_developer_sequences.rml"); }))
        << "the command opened no page over " << strings::join(screen.documents(), ", ");
    if (screen.isOpen("debug_console.rml"))
        platform::DeveloperConsole::GetInstance().toggle();
    ASSERT_TRUE(journey.client.runUntil([&] { return screen.isVisible("id_num"); })) << "the kingdom listed nothing";
    EXPECT_EQ(screen.text("current_sequence_id"), "Current Sequence: 1");
    EXPECT_EQ(screen.text("id_num"), "Id: 1");
    EXPECT_EQ(screen.text("info1"), "Author: sandbox");
    EXPECT_EQ(screen.text("info3"), "Slices: 101,102,103,104");
    EXPECT_TRUE(screen.hasClass("cell_container", "tutorial_entry_current")) << "the player's own is not marked";
    journey.client.frames(2);
    screen.shoot("tutorial_developer_sequences");

    // A search for an id that no sequence holds empties the list; one for the sequence's own brings it back.
    screen.type("search_input_sequence", "2");
    ASSERT_TRUE(journey.client.runUntil([&] { return !screen.find("id_num"); })) << "the search kept sequence 1";
    input::Input::GetInstance().pressKey(input::Key::SelectAll);
    screen.type("search_input_sequence", "1");
    ASSERT_TRUE(journey.client.runUntil([&] { return screen.isVisible("id_num"); }));

    TutorialManager::getInstance().arrow_str.clear();
    screen.tap("cell_container");
    ASSERT_TRUE(journey.client.runUntil([&] {
        return screen.isOpen(PageView::GetRmlFilename("FTE_developer_slices"));
    })) << "no slices over "
        << strings::join(screen.documents(), ", ");
    EXPECT_EQ(TutorialManager::getInstance().arrow_str, "tut_arrow") << "the sequence's arrow was not taken";
    EXPECT_EQ(screen.text("search_input_sequence"), "");
    ASSERT_TRUE(journey.client.settle());
    EXPECT_EQ(screen.text("top_title"), "Tutorial Developer Slices");
    screen.shoot("tutorial_developer_slices");
}

/// The lessons that the player's acts start come from the kingdom once the tour is behind; when that download fails,
/// the player hears nothing of it, and the next try a few seconds later brings them.
TEST(TutorialJourney, ALessonDownloadThatFailsIsTriedAgainAndTheLessonsStillCome) {
    Journey journey;
    journey.sandbox.firstTimeTutorial(true);
    journey.sandbox.fail({.match = "tutorial/get_session_data", .count = 1});
    ASSERT_TRUE(journey.reachGame());
    const auto downloads = [&] { return std::ranges::count(journey.sandbox.requests(), "tutorial/get_session_data"); };
    skipTheTour(journey);
    ASSERT_FALSE(testing::Test::HasFatalFailure());
    ASSERT_TRUE(journey.client.runUntil([&] { return downloads() >= 1; }));
    EXPECT_FALSE(RmlSliceHandler::GetInstance().findSliceBySliceId(209)) << "the failed download brought lessons";
    EXPECT_FALSE(Popup::GetPopup("error_popup.rml")) << "the failed download put up the server's error";
    ASSERT_TRUE(journey.client.runUntil([] { return bool(RmlSliceHandler::GetInstance().findSliceBySliceId(209)); }))
        << "the lessons never came";
    EXPECT_EQ(downloads(), 2);
    journey.screen.tap("nav_items");
    EXPECT_TRUE(opened(journey, "FTE_welcome.rml")) << "the items page's lesson did not start";
}

/// The story of the first raid may be skipped from its card: the lesson ends all the same, and the kingdom hears that
/// its step was skipped.
TEST(TutorialJourney, TheStoryOfTheFirstRaidSkippedFromItsCardEndsTheLessonAsSkipped) {
    Journey journey;
    journey.sandbox.firstTimeTutorial(true);
    ASSERT_TRUE(journey.reachGame());
    skipTheTour(journey);
    ASSERT_FALSE(testing::Test::HasFatalFailure());
    ASSERT_TRUE(journey.client.settle());
    const HighestBuilding stronghold = City::current()->getHighestLevelBuildingWithUID("building_u_stronghold");
    ASSERT_TRUE(stronghold.building);
    journey.sandbox.setRecords(
        User::current()->id(),
        {{"building",
          {{"1." + std::to_string(stronghold.building->slot()), {{"level", 2}, {"completed_action", "upgrade"}}}}}});
    ASSERT_TRUE(opened(journey, "FTE_welcome.rml"));
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("FTE_Welcome_okbutton"); }));
    journey.screen.tap("FTE_Welcome_okbutton");
    ASSERT_TRUE(opened(journey, NarrativeEpisode::kDocument));
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("skip"); }));
    journey.screen.tap("skip");
    ASSERT_TRUE(journey.client.runUntil([&] { return !journey.screen.isOpen(NarrativeEpisode::kDocument); }));
    // The skipped story leaves the lesson's last step, the first farm, to come.
    tapTheFirstFarmOfTheRaidsLesson(journey);
    ASSERT_FALSE(testing::Test::HasFatalFailure());
    ASSERT_TRUE(journey.client.settle());
    bool skipped = false;
    for (const Value& report :
         journey.sandbox.savedPlayer(User::current()->id())["notes"]["tutorial"]["reports"].items()) {
        if (report["action"].text() == "completed_step" && report["params"]["step_id"].integer() == 2004)
            skipped = report["params"]["skipped"].integer() == 1;
    }
    EXPECT_TRUE(skipped) << "the kingdom did not hear that the story was skipped";
}

/// On a developer's client the tour's boxes carry a Skip all of their own, which puts every slice the client knows
/// behind the player at once and tells the kingdom so.
TEST(TutorialJourney, ADevelopersSkipAllPutsTheWholeTourBehindAtOnce) {
    Journey journey({"-udebug_commands=true"});
    journey.sandbox.firstTimeTutorial(true);
    ASSERT_TRUE(journey.reachGame());
    ASSERT_TRUE(opened(journey, "FTE_welcome_skip.rml"));
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("FTE_Welcome_okbutton"); }));
    journey.screen.tap("FTE_Welcome_okbutton");
    ASSERT_TRUE(journey.client.runUntil([&] {
        const Ref<TutorialStep> step = TutorialManager::getInstance().currentStep;
        return step && step->step_id() == 1002 && journey.screen.isVisible("tutorial_skip_all");
    })) << "the box offers no Skip all";
    journey.client.frames(2);
    journey.screen.shoot("tutorial_skip_all");
    journey.screen.tap("tutorial_skip_all");
    ASSERT_TRUE(journey.client.runUntil([] { return !TutorialManager::getInstance().isActive(); }));
    // The client leaves the first-time part and forgets what it knew of it; the kingdom keeps what was skipped.
    EXPECT_FALSE(TutorialManager::getInstance().isActiveFTE());
    ASSERT_TRUE(journey.client.settle());
    std::string told;
    for (const Value& report :
         journey.sandbox.savedPlayer(User::current()->id())["notes"]["tutorial"]["reports"].items()) {
        if (report["action"].text() == "completed_slices")
            told = report["params"]["slice_ids"].text();
    }
    std::vector<std::string> types = strings::split(told, ",", strings::EmptyParts::Skip);
    std::ranges::sort(types);
    // Skip all puts behind every slice the client knows: the tour's, and the lessons' too once their download is in,
    // which on a busy machine can come before the tap.
    EXPECT_TRUE(std::ranges::includes(types, std::vector<std::string>{"1", "2", "3", "4"}))
        << "the kingdom heard " << told;
    EXPECT_EQ(journey.sandbox.savedPlayer(User::current()->id())["notes"]["tutorial"]["fte"].integer(), 0)
        << "the kingdom keeps the first-time part going";

    // The next start has the tour behind the player.
    journey.client.restart();
    ASSERT_TRUE(journey.reachGame());
    ASSERT_TRUE(journey.client.settle());
    for (const int type : {1, 2, 3, 4})
        EXPECT_TRUE(TutorialManager::getInstance().isSliceCompletedByType(type)) << type;
    EXPECT_FALSE(journey.screen.isOpen("FTE_welcome_skip.rml")) << "the tour began again";
}

TEST(TutorialJourney, TheFirstVisitToTheDungeonShowsItsFilmItsMovesAndItsMapBeforeAnyFight) {
    Journey journey;
    journey.sandbox.firstTimeTutorial(true);
    ASSERT_TRUE(journey.reachGame());
    skipTheTour(journey);
    ASSERT_FALSE(testing::Test::HasFatalFailure());

    // From the dungeon's building to its first floor, as a player goes there.
    const HighestBuilding dungeon = City::current()->getHighestLevelBuildingWithUID("building_u_explorer_dungeon");
    ASSERT_TRUE(dungeon.building);
    ASSERT_TRUE(journey.client.runUntil([&] {
        if (journey.screen.isVisible("explore"))
            return true;
        if (SceneManager::GetInstance().getActiveSceneName() == "City" && !journey.screen.isOpen("FTE_box.rml")) {
            CityScene::GetInstance()->moveBuildingIntoScreen(*dungeon.building);
            journey.client.frame();
            tapSlot(journey.client, dungeon.building->slot());
            journey.client.advance(0.5);
        }
        return false;
    })) << strings::join(journey.screen.documents(), ", ");
    journey.screen.tap("explore");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("enter"); }));
    journey.screen.tap("enter");
    // The lesson starts with the scene, before the first room's arrows would let the player walk on.
    ASSERT_TRUE(journey.client.runUntil([] {
        const Ref<DungeonScene> shown = DungeonScene::GetActiveDungeonScene();
        return shown && shown->areArrowsVisible();
    }));
    EXPECT_TRUE(TutorialManager::getInstance().isActive()) << "the first rooms could be walked before the lesson";

    // The film plays first, and goes by itself.
    ASSERT_TRUE(opened(journey, "v_video.rml")) << "no film of the crypt";
    EXPECT_EQ(SceneManager::GetInstance().getActiveSceneName(), DungeonScene::kName);
    const Ref<TutorialSlice> slice = TutorialManager::getInstance().currentSlice;
    ASSERT_TRUE(slice);
    EXPECT_EQ(slice->slice_id(), 206);
    journey.screen.shoot("tutorial_dungeon_film");
    // The fanfare is a step of its own, which goes on at once; then the moves left are lit for a few seconds.
    ASSERT_TRUE(journey.client.runUntil([&] {
        const Ref<TutorialStep> step = TutorialManager::getInstance().currentStep;
        return step && step->step_id() == 2403 && journey.screen.isVisible("popup");
    })) << "no step shows the moves";
    EXPECT_FALSE(journey.screen.isOpen("v_video.rml"));
    EXPECT_EQ(journey.screen.text("header"), "The crypt");
    journey.screen.shoot("tutorial_dungeon_moves");
    const Ref<DungeonScene> scene = DungeonScene::GetActiveDungeonScene();
    ASSERT_TRUE(scene);
    EXPECT_FALSE(scene->isInCombat()) << "a fight began under the lesson";
    EXPECT_FALSE(journey.screen.isVisible("timers")) << "the city's timers stand over the dungeon";
    EXPECT_FALSE(journey.screen.isVisible("city_resource_bar")) << "the city's resources stand over the dungeon";

    // Last the floor's map, which the player opens from its button.
    ASSERT_TRUE(journey.client.runUntil([&] {
        const Ref<TutorialStep> step = TutorialManager::getInstance().currentStep;
        return step && step->step_id() == 2404 && journey.screen.isVisible("highlight_overlay");
    })) << "no step points at the map";
    journey.screen.shoot("tutorial_dungeon_map");
    journey.screen.tap("highlight_overlay");
    ASSERT_TRUE(journey.client.runUntil([] { return !TutorialManager::getInstance().isActive(); }));
    EXPECT_TRUE(TutorialManager::getInstance().isSliceCompletedByType(15));
    EXPECT_TRUE(journey.client.runUntil([&] { return scene->isFullMapShown(); })) << "the tap opened no map";

    ASSERT_TRUE(journey.client.settle());
    const std::int64_t userId = User::current()->id();
    bool recorded = false;
    for (const Value& report : journey.sandbox.savedPlayer(userId)["notes"]["tutorial"]["reports"].items())
        recorded = recorded || (report["action"].text() == "completed_slice_by_type" &&
                                report["params"]["slice_type"].integer() == 15);
    EXPECT_TRUE(recorded) << "the server never heard of the dungeon's lesson";
}

TEST(TutorialJourney, FiveIdleTapsPushAStuckStepOnAndTheBackgroundReportsTheStep) {
    Journey journey;
    journey.sandbox.developerRequests(true);
    ASSERT_TRUE(journey.reachGame());
    const std::int64_t userId = User::current()->id();
    // Steps without a popup or an action: nothing moves them on but the player's taps.
    Value first{{"step_id", 9021}, {"step_num", 1}, {"rml_template", ""}};
    Value second{{"step_id", 9022}, {"step_num", 2}, {"rml_template", ""}};
    Value third{{"step_id", 9023}, {"step_num", 3}, {"rml_template", ""}};
    startSlice(Value::list({first, second, third}));
    ASSERT_TRUE(journey.client.runUntil([] { return TutorialManager::getInstance().isActive(); }));
    ASSERT_TRUE(journey.client.settle());
    const auto stepId = [] { return TutorialManager::getInstance().currentStep->step_id().value_or(0); };
    ASSERT_EQ(stepId(), 9021);

    for (int tap = 0; tap < 4; ++tap) {
        input::Input::GetInstance().tap({320, 600});
        journey.client.advance(0.3);
    }
    EXPECT_EQ(stepId(), 9021) << "four taps are not yet stuck";
    input::Input::GetInstance().tap({320, 600});
    journey.client.advance(0.3);
    EXPECT_EQ(stepId(), 9022);

    GameFlowController::OnSuspend();
    EXPECT_FALSE(TutorialManager::getInstance().isActive()) << "the background aborts the slice";
    ASSERT_TRUE(journey.client.settle());
    bool reported = false;
    for (const Value& log : journey.sandbox.savedPlayer(userId)["notes"]["action_logs"].items()) {
        const Value data =
            log["json_data"].isText() ? json::decode(log["json_data"].text()).value_or(Value()) : log["json_data"];
        const Value extra = data["extra"];
        if ((log["type"].integer() == 1 || log["type"].integer() == 2) && extra["step_id"].integer() == 9022)
            reported = true;
    }
    EXPECT_TRUE(reported) << "the upload names the step the player left";
    bool aborted = false;
    for (const Value& report : journey.sandbox.savedPlayer(userId)["notes"]["tutorial"]["reports"].items())
        aborted = aborted || (report["action"].text() == "completed_slice" && report["params"]["flags"].integer() == 2);
    EXPECT_TRUE(aborted);
}

TEST(TutorialJourney, APlayerOfTheTestsSandboxStartsInTheCityWithTheTutorialBehind) {
    Journey journey;
    ASSERT_TRUE(journey.reachGame());
    journey.client.advance(2);
    EXPECT_FALSE(TutorialManager::getInstance().isActive());
    EXPECT_EQ(SceneManager::GetInstance().getActiveSceneName(), "City");
    EXPECT_TRUE(TutorialManager::getInstance().isSliceCompletedByType(1));
}

/// A player who has slain a beast on the real map before the hunting grounds' lesson comes is told that the hunt
/// holds nothing more to teach, and the lesson ends there as done: no lesson realm, and the real map stays.
TEST(TutorialJourney, APlayerWhoHasSlainABeastIsSparedTheHuntingGroundsAndTheLessonEndsAsDone) {
    constexpr int kWolf = 1;
    Journey journey;
    journey.sandbox.firstTimeTutorial(true);
    ASSERT_TRUE(journey.reachGame());
    skipTheTour(journey);
    ASSERT_FALSE(testing::Test::HasFatalFailure());
    ASSERT_TRUE(journey.client.settle());
    const std::int64_t userId = User::current()->id();

    // The hero slays a wolf near the city: all of a new hero's energy is more than a wolf can take.
    const std::optional<Value> wolf = nearBeast(journey, kWolf);
    ASSERT_TRUE(wolf) << "no wolf near the city";
    bool slain = false;
    NetController::GetInstance().netRequest({.controller = "march",
                                             .action = "attack_creature",
                                             .params = {{"province_id", (*wolf)["province_id"_k]},
                                                        {"chunk_id", (*wolf)["chunk_id"_k]},
                                                        {"tile_id", (*wolf)["tile_id"_k]},
                                                        {"full_energy", true}},
                                             .callback = [&](const Value&) { slain = true; }});
    ASSERT_TRUE(journey.client.runUntil([&] { return slain; }));
    // The lessons before the hunting grounds are behind the player, as the client reports a lesson's end; the next
    // start brings the lessons as the kingdom now serves them.
    for (const int type : {13, 14}) {
        bool told = false;
        NetController::GetInstance().netRequest({.controller = "tutorial",
                                                 .action = "completed_slice_by_type",
                                                 .params = {{"slice_type", type}},
                                                 .callback = [&](const Value&) { told = true; }});
        ASSERT_TRUE(journey.client.runUntil([&] { return told; }));
    }
    journey.client.restart();
    ASSERT_TRUE(journey.reachGame());
    ASSERT_TRUE(journey.client.settle());
    ASSERT_TRUE(TutorialManager::getInstance().isSliceCompletedByType(14));
    ASSERT_FALSE(TutorialManager::getInstance().isSliceCompletedByType(16));

    // Out on the map the lesson starts, and its card tells the hunter why it ends.
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isUncovered("nav_scene"); }))
        << strings::join(journey.screen.documents(), ", ");
    journey.screen.tap("nav_scene");
    ASSERT_TRUE(scriptCardShows(journey, "Hunting grounds", "You have hunted a beast already"))
        << "no card for the hunter over " << strings::join(journey.screen.documents(), ", ");
    EXPECT_EQ(TutorialManager::getInstance().currentSlice->slice_id(), 207);
    EXPECT_TRUE(journey.screen.isVisible("tutorial_hint")) << "the card goes on at a tap anywhere";
    journey.screen.shoot("tutorial_finder_hunted");
    journey.screen.tap("popup");
    ASSERT_TRUE(journey.client.runUntil([] { return TutorialManager::getInstance().isSliceCompletedByType(16); }))
        << "the skipped lesson is not done";
    ASSERT_TRUE(journey.client.runUntil([] {
        const Ref<TutorialSlice> slice = TutorialManager::getInstance().currentSlice;
        return !slice || slice->slice_id() != 207;
    }));
    EXPECT_FALSE(journey.screen.isOpen("v_tutorial_popup_top_left.rml") &&
                 journey.screen.text("header") == "Hunting grounds")
        << "the lesson went on after its end";
    const Ref<WorldScene> world = WorldScene::GetInstance();
    ASSERT_TRUE(world);
    EXPECT_EQ(world->controller.get(), &LegacyPublicWorldController::GetInstance())
        << "the lesson's realm came up for a hunter";
    EXPECT_EQ(SceneManager::GetInstance().getActiveSceneName(), "Field");

    // The kingdom heard one beat, the card, and the slice's end as a normal one.
    ASSERT_TRUE(journey.client.settle());
    const std::vector<ScriptBeat> beats = scriptBeats(journey, userId, 207);
    ASSERT_EQ(beats.size(), 1u);
    EXPECT_EQ(beats.front().name, "talkingHead");
    bool endedNormally = false;
    for (const Value& report : journey.sandbox.savedPlayer(userId)["notes"]["tutorial"]["reports"].items())
        endedNormally = endedNormally ||
                        (report["action"].text() == "completed_slice" &&
                         report["params"]["slice_id"].integer() == 207 && report["params"]["flags"].integer() == 0);
    EXPECT_TRUE(endedNormally) << "the kingdom heard no normal end of the hunting grounds";

    // Out on the map, the lesson on the player's own city ends at the city's tap: no box sends the hunter to a wolf to
    // see what hunting takes. It starts at a check of the lessons' triggers while the map's bar is the last page
    // loaded, which may come on the map that the hunting grounds leave or at the next visit: the player goes to the
    // city and back until it shows.
    ASSERT_TRUE(journey.client.runUntil([&] {
        const Ref<TutorialStep> step = TutorialManager::getInstance().currentStep;
        if (step && step->step_id() == 2901 && journey.screen.isVisible("popup"))
            return true;
        if (!TutorialManager::getInstance().isActive() && journey.screen.isUncovered("nav_scene")) {
            journey.screen.tap("nav_scene");
            journey.client.advance(1);
        }
        return false;
    })) << "no lesson on the player's city over "
        << strings::join(journey.screen.documents(), ", ");
    ASSERT_EQ(SceneManager::GetInstance().getActiveSceneName(), "Field");
    const Ref<WorldMapTile> home =
        shownCity(journey, {City::current()->map()->province_id, City::current()->map()->chunk_id,
                            City::current()->map()->tile_id});
    ASSERT_TRUE(home);
    journey.client.advance(1);
    tapTile(journey.client, *home);
    ASSERT_TRUE(journey.client.runUntil([] { return TutorialManager::getInstance().isSliceCompletedByType(20); }))
        << "the lesson did not end on the city";
    EXPECT_NE(TutorialManager::getInstance().currentStep ? TutorialManager::getInstance().currentStep->step_id() : 0,
              2902)
        << "a box sent the hunter to a wolf";
}

/// A note that names the first farm by the tag that the kingdom gives it, followed on the world map, brings the player
/// home and points at that farm, though another farm stands higher.
TEST(TutorialJourney, ANoteThatNamesTheFirstFarmByItsTagPointsAtThatFarmThoughAnotherStandsHigher) {
    constexpr int kFirstFarm = 21;
    constexpr int kHigherFarm = 24;
    Journey journey;
    ASSERT_TRUE(journey.reachGame());
    TestClient& client = journey.client;
    journey.sandbox.setRecords(
        User::current()->id(),
        {{"building", {{"1." + std::to_string(kHigherFarm), {{"building_id", 3}, {"level", 3}, {"unlock_time", 0}}}}}});
    ASSERT_TRUE(client.runUntil([&] {
        const Ref<City> city = City::current();
        const Ref<SyncedBuilding> tagged = city ? city->getBuildingAtSlot(kFirstFarm) : nullptr;
        const Ref<SyncedBuilding> higher = city ? city->getBuildingAtSlot(kHigherFarm) : nullptr;
        return tagged && tagged->tutorial_tag() == "first_farm" && higher && higher->getLevel() == 3;
    }));
    ASSERT_LT(City::current()->getBuildingAtSlot(kFirstFarm)->getLevel(), 3);
    platform::PushService::GetInstance().deliverToken("device-token-1", "fcm");
    ASSERT_TRUE(client.runUntil([&] {
        const std::vector<std::string> sent = journey.sandbox.requests();
        return std::ranges::find(sent, "push/set_token") != sent.end();
    }));
    ASSERT_TRUE(client.runUntil(Net::isConnected));

    journey.screen.tap("nav_scene");
    ASSERT_TRUE(client.runUntil([] { return SceneManager::GetInstance().getActiveSceneName() == "Field"; }));
    ZRNotificationCenter& center = ZRNotificationCenter::GetInstance();
    center.post(platform::notifications::kApplicationBackground);
    center.post(platform::notifications::kApplicationForeground);
    platform::PushService::GetInstance().deliverNotification(
        {{"qd",
          {{"uid", "pushnote_city_advice"},
           {"delivered", 1700000001},
           {"data", "{\"uid\":\"building_c_rural_farm\",\"tutorial_tag\":\"first_farm\"}"}}}});
    center.post(platform::notifications::kApplicationActive);
    ASSERT_TRUE(client.runUntil([&] {
        const Ref<CityScene> city = CityScene::GetInstance();
        return client.countLogged("attempt to navigate to goto_dest was successful") > 0 &&
               SceneManager::GetInstance().getActiveSceneName() == "City" && city && city->handSpriteNode();
    }));
    const Ref<CityScene> city = CityScene::GetInstance();
    const Vector3f hand = city->handSpriteNode()->getPosition();
    const auto distance = [&](int slot) {
        const Vector3f at = city->getRenderSlotById(slot)->getPosition();
        return std::hypot(hand.x - at.x, hand.y - at.y);
    };
    EXPECT_LT(distance(kFirstFarm), distance(kHigherFarm)) << "the hand points at the higher farm, not the tagged one";
    journey.screen.shoot("goto_first_farm_by_tag");
}

/// Taps through the lesson beyond the walls, which the story of the first raid has left to come, from the advisor's
/// word in the city to the tap on the ruin on the map, which ends it and opens the ruin's page.
void playBeyondTheWallsToTheRuin(Journey& journey) {
    TutorialManager& manager = TutorialManager::getInstance();
    manager.setSliceCompletedByType(11, 202);
    const auto stepNow = [&] {
        const Ref<TutorialStep> step = manager.currentStep;
        return step && journey.screen.isVisible("popup") ? static_cast<int>(step->step_id().value_or(0)) : 0;
    };
    ASSERT_TRUE(journey.client.runUntil([&] {
        switch (stepNow()) {
        case 2200:
            if (journey.screen.isVisible("FTE_Welcome_okbutton"))
                journey.screen.tap("FTE_Welcome_okbutton");
            break;
        case 2201:
        case 2205: input::Input::GetInstance().tap({160, 400}); break;
        case 2202: tapSlot(journey.client, *BuildingSlot::GetFirstUnlockableSlot("urban")); break;
        default: break;
        }
        if (journey.screen.isOpen("v_single_item_popup.rml") && journey.screen.isVisible("close_btn"))
            journey.screen.tap("close_btn");
        return stepNow() == 2203;
    })) << "the lesson never reached the ruin";
    const Ref<WorldScene> world = WorldScene::GetInstance();
    const std::optional<TutorialManager::Target> ruin = manager.watcher().target;
    ASSERT_TRUE(ruin);
    ASSERT_TRUE(journey.client.runUntil([&] {
        const std::optional<RectF> onScreen = world->getTarget2DRect(ruin->key);
        const SizeF window = ZRGraphics::getDimensions();
        return onScreen && std::abs(onScreen->left() + onScreen->size.w / 2 - window.w / 2) < window.w / 8;
    })) << "the camera did not come to the ruin over "
        << strings::join(journey.screen.documents(), ", ");
    journey.client.advance(1);
    const std::optional<WorldMapLocation::Id> at = world->findTarget(ruin->key);
    ASSERT_TRUE(at);
    tapTile(journey.client, *world->getWorldTile(*at));
    ASSERT_TRUE(journey.client.runUntil([&] { return manager.isSliceCompletedByType(13); }));
    ASSERT_TRUE(opened(journey, "ruin_popup.rml"));
    EXPECT_FALSE(manager.isActive()) << "a lesson over the ruin's page";
}

/// A player who has found the mail alone is on the map when the lesson beyond the walls ends there, on the tap that
/// opens the ruin's page: the hunting grounds follow once that page has closed, where they waited until the player had
/// left the map and come back, as by the alliance's page. A player who skipped the tour meets the map first in that
/// lesson, whose camera finds the ruin on the live map around the city, where the map showed no world and the lesson
/// ended on the tutorial's error.
TEST(TutorialJourney, APlayerWhoFoundTheMailAloneGoesFromTheWallsRuinStraightToTheHuntingGrounds) {
    // The hunting grounds' card for a player who hunted in the tour, of a type of its own.
    constexpr int kHuntersCardType = 41;
    for (const bool skipped : {false, true}) {
        SCOPED_TRACE(skipped ? "the tour skipped" : "the tour played");
        Journey journey;
        if (skipped) {
            journey.sandbox.firstTimeTutorial(true);
            ASSERT_TRUE(journey.reachGame());
            skipTheTour(journey);
            ASSERT_FALSE(testing::Test::HasFatalFailure());
            ASSERT_TRUE(journey.client.settle());
        } else {
            reachTheCityPastTheFirstTimeTutorial(journey);
            ASSERT_FALSE(testing::Test::HasFatalFailure());
        }
        ASSERT_TRUE(
            journey.client.runUntil([] { return bool(RmlSliceHandler::GetInstance().findSliceBySliceId(207)); }));
        TutorialManager& manager = TutorialManager::getInstance();
        journey.screen.tap("nav_mail");
        ASSERT_TRUE(opened(journey, "mail_home.rml"));
        ASSERT_TRUE(journey.client.runUntil([&] { return manager.isSliceCompletedByType(37); }));
        ASSERT_TRUE(backToTheCity(journey));
        playBeyondTheWallsToTheRuin(journey);
        ASSERT_FALSE(testing::Test::HasFatalFailure());

        // The page closes, and the hunting grounds begin on the map that the player is on, at the map's next check of
        // the triggers.
        ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("close_btn"); }));
        journey.screen.tap("close_btn");
        ASSERT_TRUE(journey.client.runUntil(
            [&] {
                const Ref<TutorialSlice> slice = manager.currentSlice;
                return slice && slice->slice_type() == (skipped ? 16 : kHuntersCardType);
            },
            20))
            << "no hunting grounds after the ruin's page";
        EXPECT_EQ(SceneManager::GetInstance().getActiveSceneName(), "Field");
        // A player who skipped the tour has hunted no beast yet: the lesson's realm comes, where the finder turns up
        // a beast to hunt, and the real map comes back after the hunt. One who played the tour hunted in its realm,
        // and hears that the hunt holds no more to learn.
        if (skipped) {
            ASSERT_TRUE(playHuntingGrounds(journey,
                                           [&](const std::string& beat) { journey.screen.shoot("tutorial_" + beat); }));
        } else {
            ASSERT_TRUE(scriptCardShows(journey, "Hunting grounds", "You have hunted a beast already"));
            journey.screen.shoot("tutorial_finder_hunted_in_the_tour");
            journey.screen.tap("popup");
        }
        ASSERT_TRUE(
            journey.client.runUntil([&] { return manager.isSliceCompletedByType(skipped ? 16 : kHuntersCardType); }));

        // Out on the map after them, the lesson on the player's city: for the player who has not hunted, it goes on
        // to the wolf nearest to the city and ends on its tap; the one who has heard that the hunt holds no more to
        // learn has no wolf after the city.
        ASSERT_TRUE(journey.client.runUntil([&] {
            const Ref<TutorialStep> step = manager.currentStep;
            if (step && step->step_id() == 2901 && journey.screen.isVisible("popup"))
                return true;
            if (!manager.isActive() && journey.screen.isUncovered("nav_scene")) {
                journey.screen.tap("nav_scene");
                journey.client.advance(1);
            }
            return false;
        })) << "no lesson on the player's city over "
            << strings::join(journey.screen.documents(), ", ");
        const Ref<WorldMapTile> home =
            shownCity(journey, {City::current()->map()->province_id, City::current()->map()->chunk_id,
                                City::current()->map()->tile_id});
        ASSERT_TRUE(home);
        journey.client.advance(1);
        tapTile(journey.client, *home);
        if (!skipped) {
            ASSERT_TRUE(journey.client.runUntil([&] { return manager.isSliceCompletedByType(20); }));
            EXPECT_EQ(manager.previousStep ? manager.previousStep->step_id() : 0, 2901)
                << "a box sent the hunter to a wolf";
            continue;
        }
        const auto stepShows = [&](int stepId) {
            return journey.client.runUntil([&] {
                const Ref<TutorialStep> step = manager.currentStep;
                return step && step->step_id() == stepId && journey.screen.isVisible("popup");
            });
        };
        // The camera then goes on to the wolf nearest to the city, and the lesson waits for the player's tap on it.
        const Ref<WorldScene> realMap = WorldScene::GetInstance();
        ASSERT_TRUE(stepShows(2902)) << "no step on a wolf over " << strings::join(journey.screen.documents(), ", ");
        EXPECT_FALSE(manager.isSliceCompletedByType(20));
        EXPECT_EQ(journey.screen.text("header"), "Beasts of the realm");
        const std::optional<TutorialManager::Target> wolf = manager.watcher().target;
        ASSERT_TRUE(wolf && wolf->isSceneTarget());
        const std::optional<WorldMapLocation::Id> wolfAt = realMap->findTarget(wolf->key);
        ASSERT_TRUE(wolfAt) << "no wolf among the tiles around the city";
        // It is the wolf nearest to the city: no wolf that the map holds stands closer.
        const LocationParts from{City::current()->map()->province_id, City::current()->map()->chunk_id,
                                 City::current()->map()->tile_id};
        const double distance =
            WorldMapLocation::GetDistanceBetweenLocations(WorldMapLocation::PartsFromId(*wolfAt), from);
        for (const auto& [at, tile] : realMap->getWorldTiles()) {
            const WorldMapObjects* other = WorldMapObjects::Get(tile->data.object_id());
            if (other && other->uid() == "wmo_wolf" &&
                WorldMapTileData::GetTileType(tile->data) == WorldMapTileData::Type::Creature)
                EXPECT_GE(WorldMapLocation::GetDistanceBetweenLocations(WorldMapLocation::PartsFromId(at), from),
                          distance);
        }
        Ref<WorldMapTile> wolfTile;
        ASSERT_TRUE(journey.client.runUntil([&] {
            wolfTile = realMap->getWorldTile(*wolfAt);
            return wolfTile && WorldMapTileData::GetTileType(wolfTile->data) == WorldMapTileData::Type::Creature;
        })) << "the target is no beast";
        const WorldMapObjects* beast = WorldMapObjects::Get(wolfTile->data.object_id());
        ASSERT_TRUE(beast);
        EXPECT_EQ(beast->uid(), "wmo_wolf");
        ASSERT_TRUE(journey.client.runUntil([&] {
            const std::optional<RectF> onScreen = realMap->getTarget2DRect(wolf->key);
            const SizeF window = ZRGraphics::getDimensions();
            return onScreen && std::abs(onScreen->left() + onScreen->size.w / 2 - window.w / 2) < window.w / 8 &&
                   std::abs(onScreen->top() + onScreen->size.h / 2 - window.h / 2) < window.h / 8;
        })) << "the camera did not come to the wolf";
        journey.client.advance(1);
        journey.screen.shoot("tutorial_wolf_on_the_map");
        tapTile(journey.client, *wolfTile);
        ASSERT_TRUE(journey.client.runUntil([&] { return manager.isSliceCompletedByType(20); }));
    }
}

} // namespace
} // namespace veldrane
