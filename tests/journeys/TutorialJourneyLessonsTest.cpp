#include "game/tutorial/slices/LuaSliceHandler.h"
#include "support/TutorialJourney.h"

// The tutorial: lesson worlds, a slice's error, the tip beyond the walls and the first crafting page.

namespace veldrane {
namespace {

TEST(TutorialJourney, ALessonWorldOpensWithItsMadeUpCitiesAndTheRealMapComesBack) {
    Journey journey;
    ASSERT_TRUE(journey.reachGame());
    const auto home = City::current()->map();
    const TileLocation realCity{home->province_id, home->chunk_id, home->tile_id};
    const std::int64_t userId = User::current()->id();
    journey.screen.tap("nav_scene");
    const Ref<WorldMapTile> real = shownCity(journey, realCity);
    ASSERT_TRUE(real);
    EXPECT_EQ(real->data.user_id(), userId);

    const auto lesson = TutorialWorldController::GetInstance<FTUETutorialWorldController>();
    WorldScene::Enter(lesson, lesson->getCurrentPlayerLocation());
    const WorldMapTileData ally = lesson->getTileData(lesson->getOneAllyLocationId());
    const Ref<WorldMapTile> shownAlly = shownCity(journey, ally.location());
    ASSERT_TRUE(shownAlly);
    EXPECT_EQ(shownAlly->data.text("empire_name"_k), "Ser Aldric");
    EXPECT_EQ(WorldScene::GetInstance()->controller.get(), lesson.get());

    // The reinforcement goes without the march page, and the map follows it from the made-up city.
    lesson->requestReinforcement(ally, {});
    ASSERT_TRUE(lesson->last_army_key);
    EXPECT_EQ(WorldScene::GetInstance()->follow_army_key, *lesson->last_army_key);
    journey.client.advance(1);
    journey.screen.shoot("tutorial_world");
    bool arrived = false;
    const Connection heard = lesson->addArmyArrivedListener([&](const Value&) { arrived = true; });
    ASSERT_TRUE(journey.client.runUntil([&] { return arrived; }));
    const Ref<WorldMapTile> there =
        WorldScene::GetInstance()->getWorldTileById(realCity.province_id, realCity.chunk_id, realCity.tile_id);
    EXPECT_TRUE(!there || there->data.user_id() != userId) << "nothing of the live world shows in the lesson's";

    lesson->cleanup();
    WorldScene::EnterLive();
    ASSERT_TRUE(journey.client.runUntil([&] { return WorldScene::GetInstance()->controller.get() != lesson.get(); }));
    const Ref<WorldMapTile> back = shownCity(journey, realCity);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->data.user_id(), userId);
}

TEST(TutorialJourney, AnElementThatNeverShowsEndsTheSliceWithTheErrorPopupAndAnUploadedLog) {
    Journey journey;
    journey.sandbox.developerRequests(true);
    ASSERT_TRUE(journey.reachGame());
    const std::int64_t userId = User::current()->id();
    Value step{{"step_id", 9011},
               {"step_num", 1},
               {"rml_template", "FTE_box.rml"},
               {"popup_header", "tutorial_resbar_title"},
               {"popup_text", "tutorial_resbar_text"},
               {"action_name", "waitForUIClick"},
               {"action_params", "no_such_element"}};
    startSlice(Value::list({step}));
    ASSERT_TRUE(journey.client.runUntil([] { return TutorialManager::getInstance().isActive(); }));
    journey.client.advance(15);
    EXPECT_TRUE(TutorialManager::getInstance().isActive()) << "the search lasts 16 seconds";
    EXPECT_FALSE(journey.screen.isOpen("FTE_ilvara_show.rml"));
    journey.client.advance(1.5);
    EXPECT_FALSE(TutorialManager::getInstance().isActive());
    ASSERT_TRUE(opened(journey, "FTE_ilvara_show.rml"));
    journey.screen.shoot("tutorial_error");

    ASSERT_TRUE(journey.client.settle());
    const std::vector<int> uploads = uploadedLogs(journey, userId);
    EXPECT_NE(std::find(uploads.begin(), uploads.end(), 5), uploads.end()) << "the tutorial's error log";
    const std::vector<std::string> reports = keptReports(journey, userId);
    EXPECT_NE(std::find(reports.begin(), reports.end(), "start_slice"), reports.end());
    for (const Value& report : journey.sandbox.savedPlayer(userId)["notes"]["tutorial"]["reports"].items()) {
        if (report["action"].text() == "completed_slice")
            EXPECT_EQ(report["params"]["flags"].integer(), 3) << "ended with an error";
    }

    // While the error shows, the lessons hold back; its Continue closes it, and they may start again.
    EXPECT_TRUE(TutorialManager::getInstance().isShowingErrorPopup());
    journey.screen.tap("FTE_Welcome_okbutton");
    ASSERT_TRUE(journey.client.runUntil([&] { return !journey.screen.isOpen("FTE_ilvara_show.rml"); }))
        << "the error's Continue left it open";
    EXPECT_FALSE(TutorialManager::getInstance().isShowingErrorPopup());
    EXPECT_FALSE(TutorialManager::getInstance().isActive());
}

TEST(TutorialJourney, TheTipAtTheSecondStrongholdLevelEndsByItsContinueAndLeadsBeyondTheWallsToTheRuin) {
    Journey journey;
    reachTheCityPastTheFirstTimeTutorial(journey);
    ASSERT_FALSE(testing::Test::HasFatalFailure());
    const HighestBuilding stronghold = City::current()->getHighestLevelBuildingWithUID("building_u_stronghold");
    ASSERT_TRUE(stronghold.building);
    journey.sandbox.setRecords(
        User::current()->id(),
        {{"building",
          {{"1." + std::to_string(stronghold.building->slot()), {{"level", 2}, {"completed_action", "upgrade"}}}}}});
    ASSERT_TRUE(opened(journey, "FTE_welcome.rml"));
    const Ref<TutorialSlice> slice = TutorialManager::getInstance().currentSlice;
    ASSERT_TRUE(slice);
    EXPECT_EQ(slice->slice_id(), 202);
    EXPECT_EQ(journey.screen.text("header"), "A stronger stronghold");
    journey.screen.shoot("tutorial_second_stronghold_level");
    journey.screen.tap("FTE_Welcome_okbutton");
    // The story of the first raid follows on its card, and its Continue ends the slice.
    ASSERT_TRUE(opened(journey, NarrativeEpisode::kDocument));
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("continue"); }));
    EXPECT_EQ(journey.screen.text("title"), "Smoke on the border");
    EXPECT_TRUE(TutorialManager::getInstance().isActive()) << "the story is a step of the slice";
    journey.screen.shoot("tutorial_first_raid");
    journey.screen.tap("continue");
    ASSERT_TRUE(journey.client.runUntil([&] { return !journey.screen.isOpen(NarrativeEpisode::kDocument); }));
    // The next lesson may follow at once, so the tutorial need not be seen idle in between.
    tapTheFirstFarmOfTheRaidsLesson(journey);
    ASSERT_FALSE(testing::Test::HasFatalFailure());

    // Beyond the walls: after the advisor's word, the camera shows a free plot and the wall, each step ending as it
    // arrives, and then a plot to unlock, where it stays in the city until the player taps the plot, as its box asks;
    // the tap shows what unlocking it takes. The lesson then goes on to the world map, to a ruin beside the city that
    // no one holds, whose tap opens it with its Scout and ends the lesson.
    const auto stepShows = [&](int stepId) {
        return journey.client.runUntil([&] {
            const Ref<TutorialStep> step = TutorialManager::getInstance().currentStep;
            return step && step->step_id() == stepId && journey.screen.isVisible("popup");
        });
    };
    const Ref<CityScene> city = CityScene::GetInstance();
    // The advisor speaks first, and her Continue starts the camera.
    ASSERT_TRUE(opened(journey, "FTE_ilvara_show.rml")) << "no lesson beyond the walls";
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("FTE_Welcome_okbutton"); }));
    EXPECT_EQ(TutorialManager::getInstance().currentSlice->slice_id(), 204);
    EXPECT_EQ(journey.screen.text("title_banner_txt"), "Ilvara");
    EXPECT_EQ(journey.screen.find("character_r")->GetAttribute("flip-horizontal"), "yes");
    journey.screen.shoot("tutorial_beyond_walls");
    journey.screen.tap("FTE_Welcome_okbutton");
    ASSERT_TRUE(journey.client.runUntil([&] {
        const Ref<TutorialStep> step = TutorialManager::getInstance().currentStep;
        return step && step->step_id() != 2200;
    })) << "the advisor's Continue did not go on";
    EXPECT_FALSE(journey.screen.isOpen("FTE_ilvara_show.rml"));
    const std::optional<int> freePlot = city->getavailableSlotBySlotLocation("urban");
    const std::optional<int> lockedPlot = BuildingSlot::GetFirstUnlockableSlot("urban");
    ASSERT_TRUE(freePlot && lockedPlot);
    EXPECT_NE(*freePlot, *lockedPlot);
    const HighestBuilding wallBuilding = City::current()->getHighestLevelBuildingWithUID("building_u_wall");
    ASSERT_TRUE(wallBuilding.building);
    const std::optional<int> wall = wallBuilding.building->slot();
    // Each camera step ends when the camera has come to its plot, which then stands in the middle of the screen.
    const auto centred = [&](int slot) {
        const RectF shown =
            city->getRenderSlotById(slot)->getViewImpl()->getScreenRect(*city->getCamera()).value_or(RectF());
        const SizeF window = ZRGraphics::getDimensions();
        return std::abs(shown.left() + shown.size.w / 2 - window.w / 2) < window.w / 8 &&
               std::abs(shown.top() + shown.size.h / 2 - window.h / 2) < window.h / 8;
    };
    // The camera is watched frame by frame at the usual frame length, however slowly the machine runs them: a frame as
    // long as a busy machine makes it would carry the camera from afar to its plot at once. The camera goes first, and
    // each box comes only once its plot stands in the middle, where it stays until the player's tap.
    std::map<int, int> shownFrames, offCentre;
    bool ended = false;
    for (int frame = 0; frame < 60 * 60 && !ended; ++frame) {
        journey.client.frame();
        const Ref<TutorialStep> step = TutorialManager::getInstance().currentStep;
        const std::optional<int> now = step ? step->step_id() : std::nullopt;
        ended = now == 2202 && journey.screen.isVisible("popup");
        if ((now != 2201 && now != 2205) || !journey.screen.isVisible("popup"))
            continue;
        if (!centred(now == 2201 ? *freePlot : *wall))
            ++offCentre[*now];
        if (++shownFrames[*now] == 1)
            EXPECT_EQ(journey.screen.text("header"), now == 2201 ? "Room to grow" : "The wall");
        if (shownFrames[*now] == 30) {
            journey.screen.shoot(now == 2201 ? "tutorial_free_plot" : "tutorial_wall");
            input::Input::GetInstance().tap({160, 400});
        }
    }
    ASSERT_TRUE(ended) << "the camera steps never ended";
    EXPECT_GE(shownFrames[2201], 30) << "no box on the free plot";
    EXPECT_GE(shownFrames[2205], 30) << "no box on the wall";
    EXPECT_EQ(offCentre[2201], 0) << "the box on the free plot stood over another part of the city";
    EXPECT_EQ(offCentre[2205], 0) << "the box on the wall stood over another part of the city";
    EXPECT_EQ(journey.screen.text("header"), "Plots to unlock");
    // The step waits: long after the camera has come to the locked plot, the city and the box are still there.
    journey.client.advance(5);
    ASSERT_TRUE(TutorialManager::getInstance().currentStep);
    EXPECT_EQ(TutorialManager::getInstance().currentStep->step_id(), 2202) << "the step went on without the tap";
    EXPECT_EQ(SceneManager::GetInstance().getActiveSceneName(), "City");
    EXPECT_TRUE(centred(*lockedPlot)) << "the camera missed the plot to unlock";
    journey.screen.shoot("tutorial_locked_plot");
    tapSlot(journey.client, *lockedPlot);
    ASSERT_TRUE(opened(journey, "v_single_item_popup.rml")) << "the tap showed nothing of the plot";
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("description"); }));
    EXPECT_EQ(journey.screen.text("description"), "Use 1 x Surveyor's Shovel to open this Urban Plot.");
    // The lesson stays in the city while the plot's page is open, and goes on once the player closes it.
    journey.client.advance(5);
    EXPECT_EQ(SceneManager::GetInstance().getActiveSceneName(), "City");
    EXPECT_TRUE(journey.screen.isOpen("v_single_item_popup.rml"));
    EXPECT_FALSE(journey.screen.isOpen("FTE_box.rml")) << "the box stayed under the plot's page";
    journey.screen.shoot("tutorial_locked_plot_page");
    journey.screen.tap("close_btn");
    ASSERT_TRUE(stepShows(2203)) << "no step on the world map";
    EXPECT_EQ(SceneManager::GetInstance().getActiveSceneName(), "Field");
    EXPECT_EQ(journey.screen.text("header"), "Ruins");
    const std::optional<TutorialManager::Target> ruin = TutorialManager::getInstance().watcher().target;
    ASSERT_TRUE(ruin && ruin->isSceneTarget());
    const Ref<WorldScene> world = WorldScene::GetInstance();
    const std::optional<WorldMapLocation::Id> at = world->findTarget(ruin->key);
    ASSERT_TRUE(at);
    Ref<WorldMapTile> tile;
    ASSERT_TRUE(journey.client.runUntil([&] {
        tile = world->getWorldTile(*at);
        return tile && tile->data.overlay() == WorldMapTileObject::kObjectRuinControlPoint;
    })) << "the target is no ruin";
    EXPECT_EQ(tile->data.user_id(), 0) << "the lesson shows a held ruin, with nothing to scout";
    ASSERT_TRUE(journey.client.runUntil([&] {
        const std::optional<RectF> onScreen = world->getTarget2DRect(ruin->key);
        const SizeF window = ZRGraphics::getDimensions();
        return onScreen && std::abs(onScreen->left() + onScreen->size.w / 2 - window.w / 2) < window.w / 8 &&
               std::abs(onScreen->top() + onScreen->size.h / 2 - window.h / 2) < window.h / 8;
    })) << "the camera did not come to the ruin";
    journey.client.advance(1);
    journey.screen.shoot("tutorial_ruins");
    tapTile(journey.client, *tile);
    ASSERT_TRUE(journey.client.runUntil([] { return TutorialManager::getInstance().isSliceCompletedByType(13); }));

    // Back in the city, the mail button flickers with the hand; its tap opens the mail, and the lesson ends on the
    // reports tab.
    // The tap was the player's own: it opens the ruin, as any tap on it does.
    ASSERT_TRUE(opened(journey, "ruin_popup.rml"));
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("close_btn"); }));
    EXPECT_TRUE(journey.screen.isVisible("ruin_btn_2")) << "the ruin that the box sent the player to has no Scout";
    journey.screen.shoot("tutorial_ruins_popup");
    journey.screen.tap("close_btn");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isUncovered("nav_scene"); }))
        << strings::join(journey.screen.documents(), ", ");
    journey.screen.tap("nav_scene");
    ASSERT_TRUE(journey.client.runUntil([] { return TapSliceHandler::GetInstance().hasHighLightOn("nav_mail"); }))
        << "the mail button never flickered";
    ASSERT_TRUE(journey.client.runUntil([&] {
        return bool(journey.screen.find(std::string(TapSliceHandler::kHandId)));
    })) << "no hand points at the mail";
    journey.screen.shoot("tutorial_mail_flicker");
    journey.screen.tap("nav_mail");
    ASSERT_TRUE(opened(journey, "mail_home.rml")) << "the tap did not open the mail";
    ASSERT_TRUE(stepShows(2302));
    EXPECT_EQ(TutorialManager::getInstance().currentSlice->slice_id(), 205);
    EXPECT_FALSE(journey.screen.find(std::string(TapSliceHandler::kHandId))) << "the hand stayed after the tap";
    EXPECT_EQ(journey.screen.text("header"), "Reports");
    // The box frames the reports tab and leaves the mail in full light: the shade that the page opens with goes, and
    // stays gone while the step waits.
    ASSERT_TRUE(journey.client.runUntil([&] {
        return journey.screen.isVisible("highlight_overlay") && !journey.screen.isVisible("highlight_gradient");
    })) << "the mail stays shaded";
    journey.client.advance(1);
    EXPECT_FALSE(journey.screen.isVisible("highlight_gradient")) << "the shade came back over the mail";
    journey.screen.shoot("tutorial_mail_reports");
    journey.screen.tap("highlight_overlay");
    ASSERT_TRUE(journey.client.runUntil([] { return !TutorialManager::getInstance().isActive(); }));
    EXPECT_TRUE(TutorialManager::getInstance().isSliceCompletedByType(14));

    // Out of the mail and over the walls again: on the world map the hunting grounds' lesson comes. The tour's lesson
    // on the world map has had the player hunt a beast in a realm of its own already, so its card says so and the
    // lesson ends there, where it played that hunt over again.
    ASSERT_TRUE(journey.client.runUntil([&] {
        if (journey.screen.isOpen("mail_home.rml"))
            journey.screen.pressBack();
        return journey.screen.isUncovered("nav_scene");
    })) << strings::join(journey.screen.documents(), ", ");
    journey.screen.tap("nav_scene");
    // Out on the map after the hunting grounds, the camera comes to the player's own city, and the lesson waits for the
    // player's tap on it. It starts at a check of the lessons' triggers while the map's bar is the last page loaded,
    // which may come on the map that the hunting grounds leave or at the next visit.
    const auto playHomeOnTheMap = [&] {
        ASSERT_TRUE(stepShows(2901)) << "no lesson on the player's city over "
                                     << strings::join(journey.screen.documents(), ", ");
        // The lesson of the city alone, for a player who hunted in the tour after the session's lessons came.
        EXPECT_EQ(TutorialManager::getInstance().currentSlice->slice_id(), 233);
        EXPECT_EQ(journey.screen.text("header"), "Your city");
        const std::optional<TutorialManager::Target> ownCity = TutorialManager::getInstance().watcher().target;
        ASSERT_TRUE(ownCity && ownCity->isSceneTarget());
        const Ref<WorldMapTile> homeAgain =
            shownCity(journey, {City::current()->map()->province_id, City::current()->map()->chunk_id,
                                City::current()->map()->tile_id});
        ASSERT_TRUE(homeAgain);
        const Ref<WorldScene> realMap = WorldScene::GetInstance();
        EXPECT_EQ(realMap->findTarget(ownCity->key), homeAgain->locationId) << "the lesson points beside the city";
        ASSERT_TRUE(journey.client.runUntil([&] {
            const std::optional<RectF> onScreen = realMap->getTarget2DRect(ownCity->key);
            const SizeF window = ZRGraphics::getDimensions();
            return onScreen && std::abs(onScreen->left() + onScreen->size.w / 2 - window.w / 2) < window.w / 8 &&
                   std::abs(onScreen->top() + onScreen->size.h / 2 - window.h / 2) < window.h / 8;
        })) << "the camera did not come to the player's city";
        journey.client.advance(1);
        journey.screen.shoot("tutorial_home_on_the_map");
        tapTile(journey.client, *homeAgain);

        // The hunting grounds have said the hunt holds no more to learn: the lesson ends on the city, and no box
        // sends the hunter on to a wolf.
        ASSERT_TRUE(journey.client.runUntil([] { return TutorialManager::getInstance().isSliceCompletedByType(20); }))
            << "the lesson went on after the city over " << strings::join(journey.screen.documents(), ", ");
        ASSERT_TRUE(journey.client.runUntil([] { return !TutorialManager::getInstance().isActive(); }));
        EXPECT_EQ(TutorialManager::getInstance().previousStep ? TutorialManager::getInstance().previousStep->step_id()
                                                              : 0,
                  2901)
            << "a box sent the hunter to a wolf";
    };
    ASSERT_TRUE(scriptCardShows(journey, "Hunting grounds", "You have hunted a beast already"))
        << "the hunting grounds replay the tour's hunt over " << strings::join(journey.screen.documents(), ", ");
    journey.screen.tap("popup");
    // The card is a slice of a type of its own, which stands for the hunting grounds' wherever a lesson asks.
    ASSERT_TRUE(journey.client.runUntil([] { return TutorialManager::getInstance().isSliceCompletedByType(41); }));

    journey.client.advance(2);
    const Ref<TutorialSlice> afterTheHunt = TutorialManager::getInstance().currentSlice;
    const bool homeAtOnce = afterTheHunt && afterTheHunt->slice_id() == 233;
    if (homeAtOnce)
        playHomeOnTheMap();
    ASSERT_FALSE(testing::Test::HasFatalFailure());
    EXPECT_EQ(TutorialManager::getInstance().currentSlice, nullptr);
    const Ref<WorldMapTile> home =
        shownCity(journey, {City::current()->map()->province_id, City::current()->map()->chunk_id,
                            City::current()->map()->tile_id});
    ASSERT_TRUE(home) << "the real map is back around the player's city";
    EXPECT_EQ(home->data.user_id(), User::current()->id());

    // Back home after the hunt, the first page of a new building waits for the tap on Build; the builders' timer then
    // follows, waiting for a tap, which hurries the short work for free, and ends once the city shows it standing.
    constexpr int kPlot = 11;
    ASSERT_TRUE(backToTheCity(journey));
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isUncovered("nav_scene"); }))
        << strings::join(journey.screen.documents(), ", ");
    const std::int64_t userId = User::current()->id();
    ASSERT_FALSE(City::current()->getBuildingAtSlot(kPlot) && City::current()->getBuildingAtSlot(kPlot)->getLevel());
    openTheNewBarracksPage(journey, kPlot);
    ASSERT_FALSE(testing::Test::HasFatalFailure());
    ASSERT_TRUE(stepShows(2801)) << "no lesson on the new building's page";
    EXPECT_EQ(TutorialManager::getInstance().currentSlice->slice_id(), 210);
    ASSERT_TRUE(TutorialManager::getInstance().watchedElement());
    EXPECT_EQ(TutorialManager::getInstance().watchedElement()->GetId(), "upgrade_btn");
    EXPECT_EQ(journey.screen.text("header"), "A new building");
    journey.screen.shoot("tutorial_new_building");
    journey.screen.tap("highlight_overlay");
    ASSERT_TRUE(journey.client.runUntil([] { return TutorialManager::getInstance().isSliceCompletedByType(19); }));
    ASSERT_TRUE(stepShows(2802)) << "no step points at the builders' timer";
    EXPECT_EQ(TutorialManager::getInstance().currentSlice->slice_id(), 225);
    const Ref<SyncedBuilding> barracks = City::current()->getBuildingAtSlot(kPlot);
    ASSERT_TRUE(barracks && barracks->isConstructing()) << "the tap on Build started no work";
    const Ref<rml::Element> timerButton = TutorialManager::getInstance().watchedElement();
    ASSERT_TRUE(timerButton);
    EXPECT_TRUE(timerButton->GetId().starts_with("timer_button_")) << timerButton->GetId();
    EXPECT_EQ(journey.screen.text(timerButton->GetId()), "Free");
    EXPECT_EQ(journey.screen.text("header"), "Builders at work");
    journey.screen.shoot("tutorial_new_building_timer");
    journey.screen.tap("highlight_overlay");
    // The last step holds until the city no longer shows the work, and then the lesson is over.
    ASSERT_TRUE(journey.client.runUntil([] { return TutorialManager::getInstance().isSliceCompletedByType(35); }));
    EXPECT_EQ(barracks->getLevel(), 1);
    EXPECT_FALSE(barracks->isConstructing());
    ASSERT_TRUE(journey.client.runUntil([] { return !TutorialManager::getInstance().isActive(); }));
    ASSERT_TRUE(journey.client.settle());
    // Each of its steps ended, the last too. The reports go out each on its own, so they may reach the server in
    // another order than they left.
    std::vector<int> stepsEnded;
    for (const Value& report : journey.sandbox.savedPlayer(userId)["notes"]["tutorial"]["reports"].items()) {
        const int stepId = report["params"]["step_id"].integer();
        if (report["action"].text() == "completed_step" && stepId > 2800 && stepId < 2900)
            stepsEnded.push_back(stepId);
    }
    std::ranges::sort(stepsEnded);
    EXPECT_EQ(stepsEnded, (std::vector<int>{2801, 2802, 2803, 2804}));
    EXPECT_EQ(
        journey.sandbox.savedPlayer(userId)["records"]["building"]["1." + std::to_string(kPlot)]["level"].integer(), 1);

    // The next time the player comes out to the map, unless the lesson on the player's city came at once.
    if (!homeAtOnce) {
        journey.screen.tap("nav_scene");
        playHomeOnTheMap();
    }
}

TEST(TutorialJourney, TheFirstCraftingPageListsTheBladesIronAndWaitsForThePlayerToPutOneIn) {
    Journey journey;
    playUpToTheEventsList(journey);
    ASSERT_FALSE(testing::Test::HasFatalFailure());
    const std::int64_t userId = User::current()->id();
    const auto stepShows = [&](int stepId) {
        return journey.client.runUntil([&] {
            const Ref<TutorialStep> step = TutorialManager::getInstance().currentStep;
            return step && step->step_id() == stepId && journey.screen.isVisible("popup");
        });
    };

    // The sign then opens the events' list, where a lesson gives a head start in the running event. Its first step
    // shows nothing and holds the lesson until the kingdom has answered the lesson's start, which brings the points.
    // The first start fails: the lesson ends and nothing was given. The next start, whenever it comes, takes its time.
    const Ref<GameEventSolo> hunt = GameEventSolo::GetFirstRunningEvent(GameEvents::kIsSoloEvent);
    ASSERT_TRUE(hunt);
    const std::string row = "event_" + std::to_string(hunt->event_id());
    const auto started = [&] {
        const std::vector<std::string> requests = journey.sandbox.requests();
        return std::count(requests.begin(), requests.end(), "tutorial/start_slice");
    };
    journey.sandbox.fail({.match = "tutorial/start_slice", .count = 1});
    journey.sandbox.fail(
        {.match = "tutorial/start_slice", .mode = SandboxFault::Mode::Delay, .count = 1, .seconds = 2});
    auto startsBefore = started();
    journey.screen.tap("gameevent_hud_btn");
    ASSERT_TRUE(opened(journey, EventScreens::kEventList));
    ASSERT_TRUE(journey.client.runUntil([&] { return started() > startsBefore; })) << "no lesson on the events' list";
    // The list stays open, so the lesson's trigger may start it again before a frame shows it ended; a lesson that
    // went on after the failure would ask for no second start.
    ASSERT_TRUE(journey.client.runUntil([&] {
        return !TutorialManager::getInstance().isActive() || started() > startsBefore + 1;
    })) << "a failed start left the lesson running";
    EXPECT_FALSE(TutorialManager::getInstance().isSliceCompletedByType(26));
    // Until the player leaves the list, the trigger may start the lesson again at any frame; the checks of the list
    // hold only while it has not.
    const auto again = [] { return TutorialManager::getInstance().isActive(); };
    // The tutorial keeps the failed start's error off the screen.
    EXPECT_FALSE(Popup::GetPopup("error_popup.rml")) << "the failed start put up an error";
    if (!again()) {
        ASSERT_TRUE(journey.client.runUntil([&] { return again() || journey.screen.isUncovered(row); }))
            << "the wait for the start still covers the list";
    }
    if (!again()) {
        EXPECT_FALSE(journey.sandbox.savedPlayer(userId)["notes"]["tutorial"]["granted"]["217"].truthy());
        // Back in the city and on the list again, the lesson comes again.
        closeAllNavDocuments();
        ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isUncovered("gameevent_hud_btn"); }));
        startsBefore = started();
        journey.screen.tap("gameevent_hud_btn");
        ASSERT_TRUE(opened(journey, EventScreens::kEventList));
        ASSERT_TRUE(journey.client.runUntil([&] { return started() > startsBefore; }))
            << "the lesson did not come again";
    }
    EXPECT_EQ(TutorialManager::getInstance().currentSlice->slice_id(), 217);
    EXPECT_EQ(TutorialManager::getInstance().currentStep->step_id(), 3501) << "the lesson went on before the answer";
    const auto waitedForTheAnswer = [] {
        const std::deque<Value>& actions = UserActions::GetInstance().actions();
        return std::any_of(actions.begin(), actions.end(), [](const Value& action) {
            return action["event"].text() == "spinner" && action["message"].text() == "waiting for prepopulate";
        });
    };
    EXPECT_TRUE(waitedForTheAnswer());
    ASSERT_TRUE(stepShows(3502)) << "no step on the hunt over " << strings::join(journey.screen.documents(), ", ");
    const Ref<rml::Element> huntRow = TutorialManager::getInstance().watchedElement();
    ASSERT_TRUE(huntRow && huntRow->GetParentNode());
    EXPECT_EQ(huntRow->GetParentNode()->GetId(), row) << "the step frames another event than the hunt under way";
    journey.client.advance(1);
    journey.screen.shoot("tutorial_event_points");
    journey.screen.tap("highlight_overlay");
    ASSERT_TRUE(opened(journey, "gameeventsv2_points.rml")) << "the row's tap opened no points page";
    EXPECT_TRUE(journey.client.runUntil([&] { return journey.screen.text("event_score") == "50"; }))
        << journey.screen.text("event_score");
    // Over the page, a word on the tiers, which a tap anywhere on the screen puts away, and the lesson ends.
    ASSERT_TRUE(stepShows(3503)) << "no word on the tiers over " << strings::join(journey.screen.documents(), ", ");
    EXPECT_FALSE(TutorialManager::getInstance().isSliceCompletedByType(26));
    journey.client.advance(1);
    journey.screen.shoot("tutorial_event_tiers");
    input::Input::GetInstance().tap({200, 300});
    ASSERT_TRUE(journey.client.runUntil([] { return TutorialManager::getInstance().isSliceCompletedByType(26); }));
    ASSERT_TRUE(journey.client.runUntil([] { return !TutorialManager::getInstance().isActive(); }));
    EXPECT_TRUE(journey.screen.isOpen("gameeventsv2_points.rml")) << "the tap went through to the page";

    // Back in the city a card tells that the realm's masons have begun a farm on the first free field, which the
    // kingdom started as the lesson did; a box then waits on that farm's own speed-up in the timer bar, whose tap
    // hurries the short work for free and ends the lesson. No box on the free and the closed plots comes first: the
    // lesson beyond the walls told of both.
    constexpr int kMasonsPlot = 24;
    ASSERT_FALSE(City::current()->getBuildingAtSlot(kMasonsPlot) &&
                 City::current()->getBuildingAtSlot(kMasonsPlot)->getLevel());
    Popup::CloseAll();
    closeAllNavDocuments();
    ASSERT_TRUE(opened(journey, "FTE_welcome.rml"))
        << "no lesson after the head start over " << strings::join(journey.screen.documents(), ", ");
    EXPECT_EQ(TutorialManager::getInstance().currentSlice->slice_id(), 222);
    EXPECT_FALSE(TutorialManager::getInstance().isSliceCompletedByType(27)) << "a lesson on the plots came again";
    EXPECT_FALSE(TutorialManager::getInstance().isSliceCompletedByType(28)) << "a lesson on the plots came again";
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("FTE_Welcome_okbutton"); }));
    EXPECT_EQ(journey.screen.text("header"), "The realm's masons");
    Ref<SyncedBuilding> farm;
    ASSERT_TRUE(journey.client.runUntil([&] {
        farm = City::current()->getBuildingAtSlot(kMasonsPlot);
        return farm && farm->isConstructing();
    })) << "the masons began no farm on the first free field";
    EXPECT_EQ(farm->getUID(), "building_c_rural_farm");
    journey.screen.shoot("tutorial_masons");
    journey.screen.tap("FTE_Welcome_okbutton");
    ASSERT_TRUE(stepShows(4002)) << "no box on the farm's timer over "
                                 << strings::join(journey.screen.documents(), ", ");
    EXPECT_EQ(TutorialManager::getInstance().currentSlice->slice_id(), 226);
    const Ref<rml::Element> hurry = TutorialManager::getInstance().watchedElement();
    ASSERT_TRUE(hurry);
    EXPECT_EQ(hurry->GetId(),
              TutorialGetElementHelper::GetTimerButtonIdByKey(CityTimerConstant::type::BUILD, farm->key()))
        << "the box is on another timer than the farm's";
    EXPECT_EQ(journey.screen.text(hurry->GetId()), "Free");
    EXPECT_EQ(journey.screen.text("header"), "Hurry the masons");
    journey.screen.shoot("tutorial_masons_timer");
    journey.screen.tap("highlight_overlay");
    ASSERT_TRUE(journey.client.runUntil([] { return TutorialManager::getInstance().isSliceCompletedByType(34); }));
    EXPECT_TRUE(TutorialManager::getInstance().isSliceCompletedByType(31));
    ASSERT_TRUE(journey.client.runUntil([&] { return !farm->isConstructing() && farm->getLevel() == 1; }))
        << "the tap did not hurry the masons";
    ASSERT_TRUE(journey.client.settle());
    EXPECT_EQ(std::ranges::count(journey.sandbox.requests(), "speedup_inventory/use_free_building_speedup"), 1);
    const Value saved = journey.sandbox.savedPlayer(userId);
    EXPECT_EQ(saved["records"]["building"]["1." + std::to_string(kMasonsPlot)]["level"].integer(), 1);
    EXPECT_FALSE(saved["records"]["building"]["1." + std::to_string(kMasonsPlot)]["ends"].truthy());
    EXPECT_EQ(saved["notes"]["tutorial"]["masons_plot"].integer(), kMasonsPlot);
    // The lesson ends on the free hurry itself: nothing opens over the city, neither the speed-ups nor the store.
    for (const char* page : {"favor_tableview_popup.rml", "build_speedup_popup.rml", "gold_store_page.rml"})
        EXPECT_FALSE(journey.screen.isOpen(page)) << page << " opened at the masons' lesson's end";
    EXPECT_FALSE(journey.screen.isOpen("FTE_box.rml"));

    // After the masons, the stronghold flickers; its tap starts a lesson and opens nothing, and the box then waits on
    // the stronghold, which pulses from the tap on.
    const Ref<CityScene> city = CityScene::GetInstance();
    const HighestBuilding stronghold = City::current()->getHighestLevelBuildingWithUID("building_u_stronghold");
    ASSERT_TRUE(stronghold.building);
    const int strongholdSlot = stronghold.building->slot();
    const Ref<RenderBuilding> keep = city->getRenderSlotById(strongholdSlot);
    ASSERT_TRUE(keep);
    ASSERT_TRUE(journey.client.runUntil([&] { return city->getFlickerColor(strongholdSlot).has_value(); }))
        << "the stronghold never flickered";
    city->moveToTarget(strongholdSlot, 0);
    journey.client.advance(1);
    journey.screen.shoot("tutorial_stronghold_flicker");
    tapSlot(journey.client, strongholdSlot);
    ASSERT_TRUE(stepShows(4201)) << "the stronghold's tap started no lesson over "
                                 << strings::join(journey.screen.documents(), ", ");
    EXPECT_EQ(TutorialManager::getInstance().currentSlice->slice_id(), 224);
    EXPECT_EQ(journey.screen.text("header"), "Your stronghold");
    EXPECT_FALSE(journey.screen.isOpen("build_stronghold_upgrade.rml")) << "the lesson's tap opened the stronghold";
    EXPECT_FALSE(city->getFlickerColor(strongholdSlot)) << "the flicker stayed under the pulse";
    ASSERT_TRUE(journey.client.runUntil([&] { return city->focusSlot == strongholdSlot; }));
    // The pulse outlasts the tap's flash.
    journey.client.advance(2);
    EXPECT_EQ(city->targetBuilding, keep) << "the pulse is not on the stronghold";
    journey.screen.shoot("tutorial_stronghold_pulse");
    // A tap on another building leaves the pulse where it is, and opens nothing.
    tapSlot(journey.client, kMasonsPlot);
    journey.client.advance(1);
    EXPECT_EQ(city->targetBuilding, keep) << "a tap elsewhere took the pulse";
    EXPECT_EQ(TutorialManager::getInstance().currentStep->step_id(), 4201);
    EXPECT_FALSE(journey.screen.isOpen("build_farm_upgrade.rml"));
    // The stronghold's own tap ends the pulse, opens the stronghold, and the lesson is over.
    tapSlot(journey.client, strongholdSlot);
    ASSERT_TRUE(journey.client.runUntil([] { return TutorialManager::getInstance().isSliceCompletedByType(33); }))
        << "the tap on the stronghold never reached the lesson";
    ASSERT_TRUE(opened(journey, "build_stronghold_upgrade.rml")) << strings::join(journey.screen.documents(), ", ");
    EXPECT_TRUE(journey.client.runUntil([&] { return !city->targetBuilding; })) << "the pulse outlived the lesson";
}

/// The stronghold's lesson after the masons tells that its level limits every other building, which the card at its
/// second level has told already: a player who has had that card sees no flicker on the stronghold and no lesson.
TEST(TutorialJourney, APlayerToldAtTheSecondStrongholdLevelHasNoStrongholdLessonAfterTheMasons) {
    Journey journey;
    journey.sandbox.firstTimeTutorial(true);
    ASSERT_TRUE(journey.reachGame());
    skipTheTour(journey);
    ASSERT_FALSE(testing::Test::HasFatalFailure());
    TutorialManager& tutorial = TutorialManager::getInstance();
    // The lessons from the second level to the mail and the masons' gift are behind the player.
    for (const auto& [type, sliceId] : {std::pair{11, 202}, {12, 203}, {13, 204}, {14, 205}, {31, 222}})
        tutorial.setSliceCompletedByType(type, sliceId);
    const Ref<CityScene> city = CityScene::GetInstance();
    ASSERT_TRUE(city);
    const HighestBuilding stronghold = City::current()->getHighestLevelBuildingWithUID("building_u_stronghold");
    ASSERT_TRUE(stronghold.building);
    const int strongholdSlot = stronghold.building->slot();
    // Long enough for several checks of the lessons' triggers.
    journey.client.advance(12);
    EXPECT_FALSE(city->getFlickerColor(strongholdSlot)) << "the stronghold flickers for a lesson already told";
    city->moveToTarget(strongholdSlot, 0);
    journey.client.advance(1);
    tapSlot(journey.client, strongholdSlot);
    ASSERT_TRUE(opened(journey, "build_stronghold_upgrade.rml")) << strings::join(journey.screen.documents(), ", ");
    journey.client.advance(1);
    EXPECT_FALSE(tutorial.isActive()) << "a lesson on the stronghold came";
    EXPECT_FALSE(tutorial.isSliceCompletedByType(33));
}

/// Tells the kingdom that the player has played a step through, as the client does at its end.
bool reportPlayedThrough(Journey& journey, int stepId) {
    bool told = false;
    NetController::GetInstance().netRequest({.controller = "tutorial",
                                             .action = "completed_step",
                                             .params = {{"step_id", stepId}, {"skipped", 0}},
                                             .callback = [&](const Value&) { told = true; }});
    return journey.client.runUntil([&] { return told; });
}

/// A player shown the builders' timer by one lesson is not shown it again by another in the same session, though the
/// session's lessons came before: after the masons' card their farm builds, and no box points at its timer.
TEST(TutorialJourney, TheMasonsCardAloneComesToAPlayerShownTheBuildersTimerEarlierInTheSession) {
    Journey journey;
    journey.sandbox.firstTimeTutorial(true);
    ASSERT_TRUE(journey.reachGame());
    skipTheTour(journey);
    ASSERT_FALSE(testing::Test::HasFatalFailure());
    ASSERT_TRUE(journey.client.settle());
    TutorialManager& tutorial = TutorialManager::getInstance();
    ASSERT_TRUE(journey.client.runUntil([] { return bool(LuaSliceHandler::GetInstance().findSliceBySliceId(222)); }));
    // The new building's lesson has shown the builders' timer since the lessons came, and the head start is behind.
    ASSERT_TRUE(reportPlayedThrough(journey, 2802));
    for (const auto& [type, sliceId] : {std::pair{19, 210}, {35, 225}, {26, 217}, {33, 224}})
        tutorial.setSliceCompletedByType(type, sliceId);

    ASSERT_TRUE(opened(journey, "FTE_welcome.rml"))
        << "no masons' card over " << strings::join(journey.screen.documents(), ", ");
    EXPECT_EQ(tutorial.currentSlice->slice_id(), 222);
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("FTE_Welcome_okbutton"); }));
    journey.screen.tap("FTE_Welcome_okbutton");
    ASSERT_TRUE(journey.client.runUntil([&] { return tutorial.isSliceCompletedByType(31) && !tutorial.isActive(); }));
    // Long enough for several checks of the lessons' triggers, at the usual frame length.
    bool timerShown = false;
    for (int frame = 0; frame < 60 * 10; ++frame) {
        journey.client.frame();
        const Ref<TutorialStep> step = tutorial.currentStep;
        timerShown = timerShown || (step && step->step_id() == 4002) || journey.screen.isOpen("FTE_box.rml");
    }
    EXPECT_FALSE(timerShown) << "a box on the masons' timer for a player shown the builders' timer";
    EXPECT_TRUE(tutorial.isSliceCompletedByType(31));
    const Value plot = journey.sandbox.savedPlayer(User::current()->id())["notes"]["tutorial"]["masons_plot"];
    ASSERT_TRUE(plot.isPresent()) << "the masons began no farm";
    const Ref<SyncedBuilding> farm = City::current()->getBuildingAtSlot(plot.integer());
    ASSERT_TRUE(farm);
    EXPECT_TRUE(farm->isConstructing());
}

/// The lessons that come with the builders' timer after the first-time part, for a player past it in this session as at
/// the next: the tour skipped, and the session's lessons come.
void reachTheTimersLessons(Journey& journey) {
    journey.sandbox.firstTimeTutorial(true);
    ASSERT_TRUE(journey.reachGame());
    skipTheTour(journey);
    ASSERT_FALSE(testing::Test::HasFatalFailure());
    ASSERT_TRUE(journey.client.settle());
    ASSERT_TRUE(journey.client.runUntil([] { return bool(LuaSliceHandler::GetInstance().findSliceBySliceId(222)); }));
    TutorialManager::getInstance().setFTE(0);
}

/// The builders' timer, shown by the new building's lesson earlier in the session, is not shown again at the end of the
/// lesson for idle builders, which comes without it.
TEST(TutorialJourney, TheIdleBuildersLessonComesWithoutTheTimerThatAnotherLessonShowedEarlierInTheSession) {
    Journey journey;
    reachTheTimersLessons(journey);
    ASSERT_FALSE(testing::Test::HasFatalFailure());
    TutorialManager& tutorial = TutorialManager::getInstance();
    ASSERT_TRUE(reportPlayedThrough(journey, 2802));

    // A minute without a tap.
    journey.client.advance(65);
    ASSERT_TRUE(opened(journey, "FTE_contextual_start.rml")) << strings::join(journey.screen.documents(), ", ");
    const Ref<TutorialSlice> slice = tutorial.currentSlice;
    ASSERT_TRUE(slice);
    EXPECT_EQ(slice->name(), "Idle builders");
    std::vector<int> steps;
    for (const Ref<TutorialStep>& step : slice->steps())
        steps.push_back(step->step_id().value_or(0));
    EXPECT_EQ(steps, (std::vector<int>{2000, 2001, 2002, 2005, 2006})) << "the lesson points at the timer again";
}

/// Declining the lesson for idle builders declines its timer, which the player has not seen: the masons' farm, later in
/// the same session, still has its box on their timer.
TEST(TutorialJourney, TheMasonsTimerComesAfterTheIdleBuildersLessonWasDeclined) {
    Journey journey;
    reachTheTimersLessons(journey);
    ASSERT_FALSE(testing::Test::HasFatalFailure());
    TutorialManager& tutorial = TutorialManager::getInstance();
    journey.client.advance(65);
    ASSERT_TRUE(opened(journey, "FTE_contextual_start.rml")) << strings::join(journey.screen.documents(), ", ");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("skip_button"); }));
    journey.screen.tap("skip_button");
    ASSERT_TRUE(journey.client.runUntil([&] { return tutorial.isSliceCompletedByType(10) && !tutorial.isActive(); }));

    // The head start in the event, and the new building's lesson, are behind the player.
    for (const auto& [type, sliceId] : {std::pair{19, 210}, {26, 217}, {33, 224}})
        tutorial.setSliceCompletedByType(type, sliceId);
    ASSERT_TRUE(opened(journey, "FTE_welcome.rml"))
        << "no masons' card over " << strings::join(journey.screen.documents(), ", ");
    EXPECT_EQ(tutorial.currentSlice->slice_id(), 222);
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("FTE_Welcome_okbutton"); }));
    journey.screen.tap("FTE_Welcome_okbutton");
    EXPECT_TRUE(journey.client.runUntil([&] {
        const Ref<TutorialStep> step = tutorial.currentStep;
        return step && step->step_id() == 4002 && journey.screen.isVisible("popup");
    })) << "no box on the masons' timer after the idle builders' lesson was declined";
}

/// The idle builders' lesson, played through its timer earlier in the session, has taught the timer: the new building's
/// Build is followed by no box on it.
TEST(TutorialJourney, ThePlayerShownTheTimerByTheIdleBuildersLessonHasNoBoxOnItAfterANewBuildingsBuild) {
    Journey journey;
    reachTheTimersLessons(journey);
    ASSERT_FALSE(testing::Test::HasFatalFailure());
    TutorialManager& tutorial = TutorialManager::getInstance();
    ASSERT_TRUE(reportPlayedThrough(journey, 2007));
    tutorial.setSliceCompletedByType(10, 201);

    constexpr int kPlot = 11;
    openTheNewBarracksPage(journey, kPlot);
    ASSERT_FALSE(testing::Test::HasFatalFailure());
    ASSERT_TRUE(journey.client.runUntil([&] {
        const Ref<TutorialStep> step = tutorial.currentStep;
        return step && step->step_id() == 2801 && journey.screen.isVisible("highlight_overlay");
    })) << "no lesson on the new building's page";
    journey.screen.tap("highlight_overlay");
    ASSERT_TRUE(journey.client.runUntil([&] { return tutorial.isSliceCompletedByType(19); }));
    bool timerShown = false;
    for (int frame = 0; frame < 60 * 5; ++frame) {
        journey.client.frame();
        const Ref<TutorialStep> step = tutorial.currentStep;
        timerShown = timerShown || (step && step->step_id() == 2802 && journey.screen.isVisible("popup"));
    }
    EXPECT_FALSE(timerShown) << "a box on the builders' timer for a player shown it by the idle builders' lesson";
    const Ref<SyncedBuilding> barracks = City::current()->getBuildingAtSlot(kPlot);
    EXPECT_TRUE(barracks && barracks->building_id() > 0) << "the tap on Build raised no barracks";
}

} // namespace
} // namespace veldrane
