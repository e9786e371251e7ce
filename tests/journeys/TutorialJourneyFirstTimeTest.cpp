#include "support/TutorialJourney.h"

// The tutorial: the first-time tour, the lesson realm, taps beside a building and the idle player's lessons.

namespace veldrane {
namespace {

TEST(TutorialJourney, ANewPlayerIsLedThroughTheFirstTimeTutorialAndNeverSeesItAgain) {
    Journey journey;
    journey.sandbox.firstTimeTutorial(true);
    std::vector<std::pair<std::string, double>> notes;
    Connections observers;
    ASSERT_TRUE(journey.reachGame());
    for (const std::string_view name :
         {TutorialManager::kNotificationTutorialEnding, TutorialManager::kNotificationTutorialEnded})
        observers += ZRNotificationCenter::GetInstance().addObserver(
            name, [&notes, name] { notes.emplace_back(std::string(name), systemTime()); });

    ASSERT_TRUE(opened(journey, "FTE_welcome_skip.rml"));
    EXPECT_TRUE(TutorialManager::getInstance().isActive());
    EXPECT_EQ(journey.screen.text("header"), "Welcome, my liege");
    journey.screen.tap("FTE_Welcome_okbutton");

    ASSERT_TRUE(opened(journey, "FTE_box.rml"));
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("highlight_overlay"); }));
    journey.screen.shoot("tutorial_highlight");
    const RectF arrow = journey.screen.find("arrow")->GetRenderedBounds();
    const RectF timers = journey.screen.find("timers")->GetRenderedBounds();
    EXPECT_GT(arrow.left(), timers.left() + timers.size.w + 4)
        << " the arrow to the resource bar stands clear of the timers and their buttons";
    EXPECT_GT(arrow.size.w * arrow.size.h, 0);
    expectShadeAroundTarget(journey, "city_resource_bar");
    journey.screen.tap("highlight_overlay");

    ASSERT_TRUE(opened(journey, "FTE_resources.rml"));
    EXPECT_EQ(journey.screen.childTexts("resources").size(), 2u);
    journey.screen.shoot("tutorial_resources");
    // The card shows the gift, and the city has it once the player collects it.
    ASSERT_TRUE(journey.client.settle());
    const double wood = City::current()->getResourceByUID("cur_wood");
    const double stone = City::current()->getResourceByUID("cur_stone");
    journey.client.advance(2);
    EXPECT_LT(City::current()->getResourceByUID("cur_wood"), wood + 100) << "the wood came before Collect";
    journey.screen.tap("FTE_Welcome_okbutton");
    ASSERT_TRUE(journey.client.runUntil([&] { return City::current()->getResourceByUID("cur_wood") >= wood + 500; }));
    EXPECT_GE(City::current()->getResourceByUID("cur_stone"), stone + 200);
    ASSERT_TRUE(opened(journey, "FTE_gold.rml"));
    journey.screen.shoot("tutorial_gold");
    journey.screen.tap("FTE_Welcome_okbutton");
    ASSERT_TRUE(opened(journey, "FTE_newrealm_popup.rml"));
    journey.screen.tap("FTE_Welcome_okbutton");
    ASSERT_TRUE(playLessonWorld(journey));

    // Frame by frame on the client's clock, since a frame of the world map may take longer than the gap.
    ASSERT_TRUE(journey.client.advanceUntil([&] { return notes.size() >= 2; }));
    EXPECT_FALSE(TutorialManager::getInstance().isActive());
    EXPECT_FALSE(TutorialManager::getInstance().isActiveFTE());
    EXPECT_EQ(notes[0].first, TutorialManager::kNotificationTutorialEnding);
    EXPECT_EQ(notes[1].first, TutorialManager::kNotificationTutorialEnded);
    EXPECT_NEAR(notes[1].second - notes[0].second, 0.2, 0.1);

    ASSERT_TRUE(journey.client.settle());
    const std::int64_t userId = User::current()->id();
    const std::vector<std::string> reports = keptReports(journey, userId);
    // The reports go out at once, each on its own, so they may reach the server in another order than they left.
    for (const char* report :
         {"set_step_index", "completed_step", "completed_slice_by_type", "completed_fte", "completed_tutorial"})
        EXPECT_NE(std::find(reports.begin(), reports.end(), report), reports.end())
            << report << " in " << strings::join(reports, ", ");
    EXPECT_EQ(std::count(reports.begin(), reports.end(), "start_slice"), 4);
    EXPECT_EQ(std::count(reports.begin(), reports.end(), "completed_slice"), 4);
    const Value saved = journey.sandbox.savedPlayer(userId)["notes"]["tutorial"];
    EXPECT_EQ(saved["completed"].text(), "1E");
    EXPECT_EQ(saved["fte"].integer(), 0);

    journey.client.restart();
    ASSERT_TRUE(journey.reachGame());
    journey.client.advance(3);
    EXPECT_FALSE(journey.screen.isOpen("FTE_welcome_skip.rml"));
    EXPECT_FALSE(TutorialManager::getInstance().isActive());
    EXPECT_FALSE(TutorialManager::getInstance().isActiveFTE());
    EXPECT_TRUE(TutorialManager::getInstance().isSliceCompletedByType(3));
}

TEST(TutorialJourney, ANewPlayerWhoSkipsTheTourHasItBehindAndIsNotLedThroughItAgain) {
    Journey journey;
    journey.sandbox.firstTimeTutorial(true);
    ASSERT_TRUE(journey.reachGame());
    ASSERT_TRUE(opened(journey, "FTE_welcome_skip.rml"));
    journey.screen.tap("FTE_Welcome_okbutton");
    // The box that points at the resource bar offers the skip, inside the box.
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("tutorial_skip"); }));
    journey.screen.shoot("tutorial_skip_offered");
    journey.screen.tap("tutorial_skip");
    ASSERT_TRUE(journey.client.runUntil([] { return !TutorialManager::getInstance().isActive(); }));
    journey.client.advance(3);
    EXPECT_FALSE(TutorialManager::getInstance().isActive()) << "a skipped tour goes on with its next slice";
    for (const int type : {2, 3, 4})
        EXPECT_TRUE(TutorialManager::getInstance().isSliceCompletedByType(type)) << type;
    ASSERT_TRUE(journey.client.settle());
    const std::int64_t userId = User::current()->id();
    const std::vector<std::string> reports = keptReports(journey, userId);
    EXPECT_NE(std::find(reports.begin(), reports.end(), "completed_slices"), reports.end())
        << strings::join(reports, ", ");
    const Value saved = journey.sandbox.savedPlayer(userId)["notes"]["tutorial"];
    EXPECT_EQ(saved["completed"].text(), "1E");
    EXPECT_EQ(saved["fte"].integer(), 0) << "the skip left the first-time part open on the server";

    journey.client.restart();
    ASSERT_TRUE(journey.reachGame());
    journey.client.advance(3);
    EXPECT_FALSE(journey.screen.isOpen("FTE_welcome_skip.rml"));
    EXPECT_FALSE(TutorialManager::getInstance().isActive());
    EXPECT_FALSE(TutorialManager::getInstance().isActiveFTE()) << "the next start still counts the player as new";
}

TEST(TutorialJourney, ANewPlayerPlaysTheLessonRealmFromTheContentAndIsLeftOnTheRealMap) {
    Journey journey;
    journey.sandbox.firstTimeTutorial(true);
    ASSERT_TRUE(journey.reachGame());
    ASSERT_TRUE(opened(journey, "FTE_welcome_skip.rml"));
    journey.screen.tap("FTE_Welcome_okbutton");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("highlight_overlay"); }));
    journey.screen.tap("highlight_overlay");
    for (const char* document : {"FTE_resources.rml", "FTE_gold.rml", "FTE_newrealm_popup.rml"}) {
        ASSERT_TRUE(opened(journey, document));
        journey.screen.tap("FTE_Welcome_okbutton");
    }

    ASSERT_TRUE(playLessonWorld(journey, [&](const std::string& beat) { journey.screen.shoot("tutorial_" + beat); }));
    ASSERT_TRUE(journey.client.runUntil([] { return !TutorialManager::getInstance().isActive(); }))
        << "the lesson's end ends the tutorial";
    EXPECT_TRUE(TutorialManager::getInstance().isSliceCompletedByType(4));
    EXPECT_FALSE(TutorialManager::getInstance().isActiveFTE());

    // The player is left on the world map, at the real city.
    const auto home = City::current()->map();
    const Ref<WorldMapTile> real = shownCity(journey, {home->province_id, home->chunk_id, home->tile_id});
    ASSERT_TRUE(real);
    EXPECT_EQ(real->data.user_id(), User::current()->id());
    journey.screen.shoot("tutorial_lesson_done");

    // The server heard the lesson beat by beat.
    ASSERT_TRUE(journey.client.settle());
    std::vector<std::string> beats;
    // Where the camera called, by the number of the beat: the alliance's cities, and the enemy city that stands.
    std::map<int, std::int64_t> friends;
    std::int64_t rival = 0, home_call = 0;
    for (const Value& report :
         journey.sandbox.savedPlayer(User::current()->id())["notes"]["tutorial"]["reports"].items()) {
        if (report["action"].text() != "completed_script_step" || report["params"]["slice_id"].integer() != 104)
            continue;
        const Value data = json::decode(report["params"]["script_data"].text()).value_or(Value());
        beats.push_back(data["script_step_name"].text());
        if (data["script_step_name"].text() == "waitFor-cameraAtFriend")
            friends[data["script_step_index"].integer()] = data["script_step_data"].integer64();
        if (data["script_step_name"].text() == "waitFor-cameraAtRival")
            rival = data["script_step_data"].integer64();
        if (data["script_step_name"].text() == "waitFor-cameraAtHome")
            home_call = data["script_step_data"].integer64();
    }
    const auto lesson = TutorialWorldController::GetInstance<FTUETutorialWorldController>();
    std::vector<std::int64_t> called, allies;
    for (const auto& [index, place] : friends)
        called.push_back(place);
    for (const WorldMapTileData& tile : lesson->getAllAllyTiles())
        allies.push_back(tile.locationId());
    EXPECT_EQ(called, allies) << "the camera did not call at each allied city in turn";
    EXPECT_EQ(rival, lesson->getAllEnemyTiles().at(1).locationId()) << "another city than the next that stands";
    EXPECT_EQ(home_call, lesson->playerLocationId())
        << "after the allies the camera did not come back to the player's city";
    // Each report goes out on its own, so the server may have taken them in another order.
    std::sort(beats.begin(), beats.end());
    std::vector<std::string> expected = {"talkingHead",
                                         "waitFor-cameraAtFriend",
                                         "waitForSeconds",
                                         "waitFor-WaitForSeconds",
                                         "waitFor-cameraAtFriend",
                                         "waitForSeconds",
                                         "waitFor-WaitForSeconds",
                                         "waitFor-cameraAtFriend",
                                         "waitForSeconds",
                                         "waitFor-WaitForSeconds",
                                         "waitFor-cameraAtHome",
                                         "talkingHead",
                                         "waitFor-cameraAtAlly",
                                         "click",
                                         "waitFor-reinforcementArrived",
                                         "talkingHead",
                                         "waitFor-cameraAtEnemy",
                                         "click",
                                         "waitFor-attackArrived",
                                         "waitFor-attackReturned",
                                         "talkingHead",
                                         "waitFor-cameraAtRival",
                                         "click",
                                         "talkingHead",
                                         "waitForSeconds",
                                         "waitFor-WaitForSeconds",
                                         "waitFor-cameraAtBeast",
                                         "click",
                                         "waitFor-beastReached",
                                         "waitFor-beastLeft",
                                         "talkingHead",
                                         "waitFor-realMap",
                                         "talkingHead"};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(beats, expected) << strings::join(beats, ", ");
}

TEST(TutorialJourney, FiveTapsBesideTheBuildingOfAStepWithoutABoxTapTheBuildingForThePlayer) {
    Journey journey;
    journey.sandbox.developerRequests(true);
    ASSERT_TRUE(journey.reachGame());
    const HighestBuilding stronghold = City::current()->getHighestLevelBuildingWithUID("building_u_stronghold");
    ASSERT_TRUE(stronghold.building);
    // A step that shows no box: only a tap on the stronghold, or a player stuck beside it, moves it on.
    Value atStronghold{{"step_id", 9031},
                       {"step_num", 1},
                       {"rml_template", ""},
                       {"action_name", "SliceScript"},
                       {"action_params", "waitForBuildingClickByUID[\"building_u_stronghold\"]"}};
    Value after{{"step_id", 9032}, {"step_num", 2}, {"rml_template", ""}};
    startSlice(Value::list({atStronghold, after}));
    const Ref<CityScene> city = CityScene::GetInstance();
    ASSERT_TRUE(journey.client.runUntil([&] { return city->focusSlot == stronghold.building->slot(); }));
    journey.client.advance(6);
    ASSERT_TRUE(journey.client.settle());
    const auto stepId = [] {
        const Ref<TutorialStep> step = TutorialManager::getInstance().currentStep;
        return step ? step->step_id().value_or(0) : 0;
    };
    ASSERT_EQ(stepId(), 9031);

    // The player taps the city beside the stronghold, on ground that the stronghold's outline does not hold and where
    // no piece of the display lies: right of the timer bar, below the resources.
    const SizeF window = gfx::Window::GetInstance().getFrame().size;
    const PointF beside{window.w * 0.73, window.h * 0.88};
    ASSERT_FALSE(city->getRenderSlotById(stronghold.building->slot())
                     ->touchedInRadius(*city->getCamera(), ZRGraphics::windowToDevice(beside)))
        << "the tap lands on the stronghold";
    const auto tapBeside = [&] {
        input::Input::GetInstance().tap(ZRGraphics::windowToDevice(beside));
        journey.client.advance(0.3);
    };
    for (int tap = 0; tap < 4; ++tap)
        tapBeside();
    EXPECT_EQ(stepId(), 9031) << "four taps beside it are not yet stuck";
    EXPECT_EQ(city->focusSlot, stronghold.building->slot());
    journey.screen.shoot("tutorial_stuck_beside_building");

    // The fifth: the lesson takes the player for stuck, and the city taps the stronghold of the step for them, which
    // ends the step as the player's own tap does.
    tapBeside();
    ASSERT_TRUE(journey.client.runUntil([&] { return stepId() == 9032; })) << "the stuck step stayed";
    EXPECT_EQ(city->focusSlot, MapScene::kNoFocus) << "the step left its building in focus";
    bool tapped = false, recovered = false;
    for (const Value& action : UserActions::GetInstance().actions()) {
        tapped = tapped || (action["event"_k].text() == "touch_building" &&
                            action["slot"_k].integer() == stronghold.building->slot());
        recovered =
            recovered || action["message"_k].text() == "Player stuck. Unlocked and advanced slice:901 step:9031";
    }
    EXPECT_TRUE(tapped) << "the stronghold was never tapped";
    EXPECT_TRUE(recovered) << "the step moved on without the stuck recovery";
    journey.screen.shoot("tutorial_stuck_tapped_for_player");
}

TEST(TutorialJourney, AnIdlePlayerIsShownABuildingAndItsTapRunsTheStepsSequenceToTheEnd) {
    Journey journey;
    reachTheCityPastTheFirstTimeTutorial(journey);
    ASSERT_FALSE(testing::Test::HasFatalFailure());
    const std::int64_t userId = User::current()->id();
    const std::size_t before = keptReports(journey, userId).size();

    // A minute without a tap starts the slice for idle builders.
    journey.client.advance(65);
    ASSERT_TRUE(opened(journey, "FTE_contextual_start.rml"));
    journey.screen.tap("FTE_Welcome_okbutton2");
    ASSERT_TRUE(opened(journey, "FTE_box.rml"));
    const Ref<TutorialSlice> slice = TutorialManager::getInstance().currentSlice;
    ASSERT_TRUE(slice);
    EXPECT_EQ(slice->slice_id(), 201);
    ASSERT_TRUE(slice->scriptInst.lock()) << "the step runs its sequence";
    const HighestBuilding stronghold = City::current()->getHighestLevelBuildingWithUID("building_u_stronghold");
    ASSERT_TRUE(stronghold.building);
    journey.screen.shoot("tutorial_building_click");
    ASSERT_TRUE(
        journey.client.runUntil([&] { return CityScene::GetInstance()->focusSlot == stronghold.building->slot(); }));
    journey.client.advance(6);
    // Once the camera has come to the stronghold, the arrow points at it and the step's box leaves it in sight.
    journey.screen.shoot("tutorial_building_arrived");
    const Ref<rml::Element> arrow = journey.screen.find("arrow");
    ASSERT_TRUE(arrow && journey.screen.isVisible("arrow")) << "no arrow points at the stronghold";
    const RectF pointer = arrow->GetRenderedBounds();
    const RectF box = journey.screen.find("popup")->GetRenderedBounds();
    const RectF target = ZRGraphics::screenRectToUi(CityScene::GetInstance()
                                                        ->getRenderSlotById(stronghold.building->slot())
                                                        ->getViewImpl()
                                                        ->getScreenRect(*CityScene::GetInstance()->getCamera())
                                                        .value_or(RectF()));
    const PointF middle{target.left() + target.size.w / 2, target.top() + target.size.h / 2};
    EXPECT_FALSE(box.contains(middle)) << "the box covers the stronghold";
    EXPECT_LT(std::abs(pointer.left() + pointer.size.w / 2 - middle.x), target.size.w)
        << "the arrow points beside the stronghold";
    tapSlot(journey.client, stronghold.building->slot());

    // The lesson goes on to the upgrade: the stronghold's page and its Upgrade, the upgrade's own page and its
    // Upgrade, which closes the pages; in the city the step waits on the builders' timer until the work is done.
    const auto stepShows = [&](int stepId) {
        return journey.client.runUntil([&] {
            const Ref<TutorialStep> step = TutorialManager::getInstance().currentStep;
            return step && step->step_id() == stepId && journey.screen.isVisible("highlight_overlay");
        });
    };
    ASSERT_TRUE(stepShows(2005)) << "no step points at the stronghold's Upgrade";
    journey.screen.shoot("tutorial_upgrade_open");
    journey.screen.tap("highlight_overlay");
    ASSERT_TRUE(stepShows(2006)) << "no step points at the upgrade's own button";
    journey.screen.shoot("tutorial_upgrade_start");
    journey.screen.tap("highlight_overlay");
    ASSERT_TRUE(journey.client.runUntil([&] { return stronghold.building->isInProgress(); }));
    ASSERT_TRUE(stepShows(2007)) << "no step points at the builders' timer";
    EXPECT_EQ(SceneManager::GetInstance().getActiveSceneName(), "City");
    const Ref<rml::Element> watched = TutorialManager::getInstance().watchedElement();
    ASSERT_TRUE(watched);
    EXPECT_TRUE(watched->GetId().starts_with("timer_button_")) << watched->GetId();
    journey.screen.shoot("tutorial_upgrade_timer");
    // Nobody taps: the work ends by itself, and with it the step.
    journey.client.advance(62);

    ASSERT_TRUE(journey.client.runUntil([] { return !TutorialManager::getInstance().isActive(); }));
    EXPECT_TRUE(TutorialManager::getInstance().isSliceCompletedByType(10));
    EXPECT_EQ(stronghold.building->getLevel(), 2);
    ASSERT_TRUE(journey.client.settle());
    // The order in which the client sent them: each goes out on its own, so the server may take them in another.
    std::vector<std::string> sent;
    for (const Value& action : UserActions::GetInstance().actions()) {
        const std::string message = action["message"_k].text();
        if (action["event"_k].text() == "request" && message.starts_with("tutorial:"))
            sent.push_back(message.substr(9, message.find(':', 9) - 9));
    }
    auto from = sent.end();
    for (auto at = sent.begin(); at != sent.end(); ++at) {
        if (*at == "start_slice")
            from = at;
    }
    ASSERT_NE(from, sent.end()) << strings::join(sent, ", ");
    // The lesson is held without a box until the kingdom lets it start; then the offer of a skippable slice is
    // answered before its first step ends.
    std::vector<std::string> expected = {"start_slice",   "set_step_index", "completed_step", "set_step_index",
                                         "skip_slice",    "completed_step", "set_step_index", "completed_script_step",
                                         "completed_step"};
    for (int step = 2005; step <= 2007; ++step) {
        expected.push_back("set_step_index");
        expected.push_back("completed_step");
    }
    expected.push_back("completed_slice_by_type");
    expected.push_back("completed_slice");
    EXPECT_EQ(std::vector<std::string>(from, std::min(sent.end(), from + static_cast<std::ptrdiff_t>(expected.size()))),
              expected)
        << strings::join(sent, ", ");
    std::vector<std::string> reports = keptReports(journey, userId);
    reports.erase(reports.begin(), reports.begin() + static_cast<std::ptrdiff_t>(before));
    for (const char* report : {"completed_script_step", "completed_slice_by_type", "completed_slice"})
        EXPECT_NE(std::find(reports.begin(), reports.end(), report), reports.end()) << strings::join(reports, ", ");
    const Value script = journey.sandbox.savedPlayer(userId)["notes"]["tutorial"]["reports"];
    bool sawBeat = false;
    for (const Value& report : script.items()) {
        if (report["action"].text() != "completed_script_step" || report["params"]["slice_id"].integer() != 201)
            continue;
        const Value data = json::decode(report["params"]["script_data"].text()).value_or(Value());
        EXPECT_EQ(data["script_step_name"].text(), "waitFor-buildingClick");
        EXPECT_EQ(data["script_step_index"].integer(), 1);
        EXPECT_EQ(report["params"]["step_id"].integer(), 2002);
        sawBeat = true;
    }
    EXPECT_TRUE(sawBeat);

    // With the builders' lesson behind, and back from the stronghold's page, the farm flickers until it is tapped; its
    // lesson brings the camera to it, shows the food in the resource bar, waits for a tap on the quests button below
    // and then for one on the quests page's daily tab. It is offered while the daily quests' schedule is open, as the
    // sample's always is.
    ASSERT_TRUE(backToTheCity(journey));
    ASSERT_TRUE(journey.client.runUntil([] {
        return TapSliceHandler::GetInstance().hasHighLightOn("building_c_rural_farm");
    })) << "the farm never flickered";
    const HighestBuilding farm = City::current()->getHighestLevelBuildingWithUID("building_c_rural_farm");
    ASSERT_TRUE(farm.building);
    tapSlot(journey.client, farm.building->slot());
    ASSERT_TRUE(journey.client.runUntil([] {
        const Ref<TutorialSlice> slice = TutorialManager::getInstance().currentSlice;
        return slice && slice->slice_id() == 203;
    }));
    EXPECT_FALSE(TapSliceHandler::GetInstance().hasHighLightOn("building_c_rural_farm"));
    // The camera comes to the farm first, and the farm's box then stands there until the player's tap.
    ASSERT_TRUE(journey.client.runUntil([&] {
        return journey.screen.isVisible("popup") && journey.screen.text("header") == "Your farm";
    })) << "no box on the farm";
    const Ref<CityScene> scene = CityScene::GetInstance();
    const auto farmShown = [&] {
        return scene->getRenderSlotById(farm.building->slot())
            ->getViewImpl()
            ->getScreenRect(*scene->getCamera())
            .value_or(RectF());
    };
    journey.client.advance(2);
    EXPECT_EQ(journey.screen.text("header"), "Your farm") << "the farm's box went by itself";
    EXPECT_NEAR(farmShown().left() + farmShown().size.w / 2, ZRGraphics::getDimensions().w / 2,
                ZRGraphics::getDimensions().w / 8)
        << "the farm's box stands over another part of the city";
    journey.screen.shoot("tutorial_farm");
    input::Input::GetInstance().tap({160, 300});
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.text("header") == "Food"; }));
    const RectF shown = farmShown();
    const SizeF window = ZRGraphics::getDimensions();
    EXPECT_NEAR(shown.left() + shown.size.w / 2, window.w / 2, window.w / 8) << "the farm is not in the middle";
    EXPECT_NEAR(shown.top() + shown.size.h / 2, window.h / 2, window.h / 8) << "the farm is not in the middle";
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("popup"); }));
    EXPECT_EQ(journey.screen.text("header"), "Food");
    journey.screen.shoot("tutorial_farm_food");
    // The bar is lit: the shade leaves it bright and darkens the city.
    expectShadeAroundTarget(journey, "city_resource_bar");
    // The quests button in the bottom bar waits for the player's tap, and the quests page stays shut until then.
    ASSERT_TRUE(journey.client.runUntil([&] {
        const Ref<TutorialStep> step = TutorialManager::getInstance().currentStep;
        return step && step->step_id() == 2103 && journey.screen.isVisible("highlight");
    })) << "no step points at the quests button";
    const Ref<rml::Element> quests = TutorialManager::getInstance().watchedElement();
    ASSERT_TRUE(quests);
    EXPECT_EQ(quests->GetId(), "nav_quests");
    EXPECT_EQ(journey.screen.text("header"), "Quests");
    // This box is the tutorial's view popup, whose own frame lies on the button; a tap there reaches the button
    // through the popup.
    ASSERT_TRUE(journey.screen.isOpen("v_tutorial_popup_top_left.rml"));
    const RectF button = quests->GetRenderedBounds();
    const RectF frame = journey.screen.find("highlight")->GetRenderedBounds();
    EXPECT_NEAR(frame.left(), button.left(), 8) << "the frame is not on the quests button";
    EXPECT_NEAR(frame.top(), button.top(), 8) << "the frame is not on the quests button";
    EXPECT_FALSE(journey.screen.isVisible("tutorial_hint")) << "a tap on the box does not go on: the button's does";
    journey.client.advance(3);
    EXPECT_FALSE(journey.screen.isOpen("quests_root.rml")) << "the quests opened without a tap";
    journey.screen.shoot("tutorial_farm_quests_button");
    journey.screen.tap("highlight");
    ASSERT_TRUE(opened(journey, "quests_root.rml")) << "the tap on the quests button opens the quests page";
    ASSERT_TRUE(journey.client.runUntil([&] {
        return journey.screen.text("header") == "Daily quests" && journey.screen.isVisible("highlight_overlay");
    }));
    journey.screen.shoot("tutorial_farm_quests");
    journey.screen.tap("highlight_overlay");
    ASSERT_TRUE(journey.client.runUntil([] { return !TutorialManager::getInstance().isActive(); }));
    EXPECT_TRUE(TutorialManager::getInstance().isSliceCompletedByType(12));
    EXPECT_TRUE(opened(journey, "daily_quest.rml")) << "the tap went on to the daily tab";
    journey.screen.shoot("tutorial_farm_done");
}

TEST(TutorialJourney, AnIdlePlayerWhoDeclinesTheOfferedLessonIsNotOfferedItAgain) {
    Journey journey;
    reachTheCityPastTheFirstTimeTutorial(journey);
    ASSERT_FALSE(testing::Test::HasFatalFailure());
    const std::int64_t userId = User::current()->id();
    const std::size_t before = keptReports(journey, userId).size();

    // A minute without a tap offers the lesson for idle builders; the player answers "No thanks".
    journey.client.advance(65);
    ASSERT_TRUE(opened(journey, "FTE_contextual_start.rml"));
    ASSERT_TRUE(journey.screen.isVisible("skip_button")) << "a lesson that may be declined offers no way to do so";
    EXPECT_FALSE(journey.screen.isVisible("FTE_Welcome_okbutton"));
    journey.screen.shoot("tutorial_idle_offer");
    journey.screen.tap("skip_button");
    ASSERT_TRUE(journey.client.runUntil([] { return !TutorialManager::getInstance().isActive(); }));
    EXPECT_FALSE(journey.screen.isOpen("FTE_box.rml")) << "the declined lesson went on";
    EXPECT_TRUE(TutorialManager::getInstance().isSliceCompletedByType(10)) << "the declined lesson counts as answered";
    ASSERT_TRUE(journey.client.settle());
    std::vector<std::string> reports = keptReports(journey, userId);
    reports.erase(reports.begin(), reports.begin() + static_cast<std::ptrdiff_t>(before));
    for (const char* report : {"skip_slice", "completed_slice_by_type", "completed_slice"})
        EXPECT_NE(std::find(reports.begin(), reports.end(), report), reports.end()) << strings::join(reports, ", ");
    EXPECT_EQ(std::find(reports.begin(), reports.end(), "completed_script_step"), reports.end())
        << "a step of the declined lesson ran: " << strings::join(reports, ", ");

    // Another idle minute offers it no more.
    journey.client.advance(65);
    journey.client.frames(5);
    EXPECT_FALSE(journey.screen.isOpen("FTE_contextual_start.rml")) << "the declined lesson is offered again";
    EXPECT_FALSE(TutorialManager::getInstance().isActive());
}

/// The time played since the game became active counts from the launch, whose activation came before the lessons were
/// there to hear it: a lesson that must stop once the event it names has ended, by that clock, stops then, where the
/// clock stood at 0 for the whole session and such a lesson started an hour later, pointing at an event long gone.
TEST(TutorialJourney, ThePlayTimeSinceTheStartCountsFromTheLaunch) {
    Journey journey;
    reachTheCityPastTheFirstTimeTutorial(journey);
    ASSERT_FALSE(testing::Test::HasFatalFailure());
    TutorialManager& tutorial = TutorialManager::getInstance();
    const auto sinceStart = [&] { return tutorial.gameStateEnvironment().values["playTimeElapseSinceStart"].number(); };
    const double before = sinceStart();
    EXPECT_GT(before, 0) << "the play since the start counts nothing after the launch";
    journey.client.advance(120);
    EXPECT_GE(sinceStart(), before + 119) << "two minutes of play count as " << sinceStart() - before << " s";
}

/// A player whose stronghold has reached its second level, and heard the lesson of that level, is not offered the idle
/// builders' lesson to raise it there: its Upgrade would lead to a level that may be out of reach.
TEST(TutorialJourney, AnIdlePlayerPastTheSecondStrongholdLevelIsNotOfferedTheLessonToReachIt) {
    Journey journey;
    reachTheCityPastTheFirstTimeTutorial(journey);
    ASSERT_FALSE(testing::Test::HasFatalFailure());
    TutorialManager& tutorial = TutorialManager::getInstance();
    const Ref<TutorialSlice> idleBuilders = tutorial.findSliceInAllPlacesById(201);
    ASSERT_TRUE(idleBuilders);
    const auto offered = [&] {
        TriggerCondition::Environment idle = tutorial.gameStateEnvironment();
        idle.values["idleTimeElapse"] = 65.0;
        return idleBuilders->checkLuaCondition(idle);
    };
    EXPECT_TRUE(offered()) << "a minute idle in the city offers the lesson";
    tutorial.setSliceCompletedByType(11, 202);
    EXPECT_FALSE(offered()) << "past the stronghold's second level it is offered no more";
}

TEST(TutorialJourney, AnIdlePlayerWhoseBuildersAreAtWorkIsNotLedToAnUpgradeTheyCannotStart) {
    Journey journey;
    reachTheCityPastTheFirstTimeTutorial(journey);
    ASSERT_FALSE(testing::Test::HasFatalFailure());
    const std::int64_t userId = User::current()->id();
    const HighestBuilding stronghold = City::current()->getHighestLevelBuildingWithUID("building_u_stronghold");
    const HighestBuilding wall = City::current()->getHighestLevelBuildingWithUID("building_u_wall");
    ASSERT_TRUE(stronghold.building && wall.building);
    // The builders are busy on the wall for an hour: the stronghold's next level, where the lesson leads, must wait.
    const double now = serverTime();
    journey.sandbox.setRecords(userId, {{"building",
                                         {{"1." + std::to_string(wall.building->slot()),
                                           {{"building_id", wall.building->building_id()},
                                            {"level", wall.building->getLevel()},
                                            {"action", "upgrade"},
                                            {"starts", now},
                                            {"ends", now + 3600}}}}}});
    ASSERT_TRUE(journey.client.runUntil([&] { return wall.building->isInProgress(); }));
    ASSERT_TRUE(journey.client.settle());

    // A minute idle would bring the lesson for idle builders, but the kingdom refuses its start while every builder
    // is at work: the lesson ends quietly, with no error and no step run, and is not offered again this session.
    // Its offer waits for the kingdom's word, so it never shows, not even until the refusal comes.
    // The kingdom keeps nothing of a refused call, so the starts are counted among the requests.
    const auto refusedStarts = [&] { return std::ranges::count(journey.sandbox.requests(), "tutorial/start_slice"); };
    const auto startsBefore = refusedStarts();
    bool offerShown = false;
    const auto watchOffer = [&] {
        const Ref<TutorialStep>& step = TutorialManager::getInstance().currentStep;
        offerShown =
            offerShown || journey.screen.isOpen("FTE_contextual_start.rml") || (step && step->step_id() == 2001);
    };
    journey.client.advance(55);
    ASSERT_TRUE(journey.client.advanceUntil(
        [&] {
            watchOffer();
            return refusedStarts() == startsBefore + 1;
        },
        20))
        << "the lesson never started";
    ASSERT_TRUE(journey.client.runUntil([&] {
        watchOffer();
        return !TutorialManager::getInstance().isActive();
    }));
    ASSERT_TRUE(journey.client.settle());
    EXPECT_FALSE(offerShown) << "the refused lesson's offer showed until the refusal came";
    EXPECT_FALSE(journey.screen.isOpen("FTE_ilvara_show.rml")) << "the lesson ended on the tutorial's error";
    EXPECT_FALSE(journey.screen.isOpen("FTE_contextual_start.rml")) << "the lesson's offer stayed";
    journey.screen.shoot("tutorial_idle_builders_busy");
    journey.client.advance(65);
    ASSERT_TRUE(journey.client.settle());
    EXPECT_EQ(refusedStarts(), startsBefore + 1) << "the lesson was offered again";
    // Refused, not played: the kingdom keeps its type open, and serves it again the next session. Type 10 is the
    // third bit of the second byte of the completed types.
    const std::string completed = journey.sandbox.savedPlayer(userId)["notes"]["tutorial"]["completed"].text();
    EXPECT_FALSE(completed.size() >= 4 && (std::stoi(completed.substr(2, 2), nullptr, 16) & 0x04) != 0)
        << "the refused lesson counted done: " << completed;
    for (const Value& report : journey.sandbox.savedPlayer(userId)["notes"]["tutorial"]["reports"].items()) {
        const int stepId = report["params"]["step_id"].integer();
        if (report["action"].text() == "completed_step")
            EXPECT_FALSE(stepId >= 2001 && stepId <= 2007) << "the lesson's step " << stepId << " ran";
    }
    EXPECT_FALSE(journey.screen.isOpen("FTE_contextual_start.rml"));
    EXPECT_EQ(stronghold.building->getLevel(), 1);
    EXPECT_FALSE(stronghold.building->isInProgress());
}

} // namespace
} // namespace veldrane
