#include "game/items/EmpireInventory.h"
#include "game/tutorial/slices/LuaSliceHandler.h"
#include "support/TutorialJourney.h"

// The tutorial: the first hero, barracks, items and alliance pages.

namespace veldrane {
namespace {

/// The first time the hero's page opens, a box waits on the way to the hero's skills, which the hero may learn from;
/// its tap opens them and ends the lesson, which does not come again.
TEST(TutorialJourney, TheFirstHeroPagePointsAtTheSkillsThatTheHeroMayLearn) {
    Journey journey;
    journey.sandbox.firstTimeTutorial(true);
    ASSERT_TRUE(journey.reachGame());
    skipTheTour(journey);
    ASSERT_FALSE(testing::Test::HasFatalFailure());
    ASSERT_TRUE(journey.client.settle());
    ASSERT_TRUE(journey.client.runUntil([] { return bool(RmlSliceHandler::GetInstance().findSliceBySliceId(223)); }));
    const auto press = [&](std::string_view id) {
        ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isUncovered(id); })) << id << " never showed";
        journey.screen.tap(id);
    };
    press("nav_more");
    press("more_hero");
    ASSERT_TRUE(opened(journey, "hero_equipment_V3.rml"));
    ASSERT_TRUE(journey.client.runUntil([&] {
        const Ref<TutorialStep> step = TutorialManager::getInstance().currentStep;
        const Ref<rml::Element> watched = TutorialManager::getInstance().watchedElement();
        return step && step->step_id() == 4101 && watched && watched->GetId() == "hero_skills_btn" &&
               journey.screen.isVisible("highlight_overlay");
    })) << "no lesson on the hero's page over "
        << strings::join(journey.screen.documents(), ", ");
    EXPECT_EQ(TutorialManager::getInstance().currentSlice->slice_id(), 223);
    EXPECT_EQ(journey.screen.text("header"), "Your hero's skills");
    journey.client.advance(1);
    journey.screen.shoot("tutorial_hero_skills");
    journey.screen.tap("highlight_overlay");
    ASSERT_TRUE(journey.client.runUntil([] {
        const Ref<HeroSkillSceneController> scene = HeroSkillHeader::page_controller();
        return scene && scene->getState() == NodeProgressionSceneController::STATE::OPENED;
    })) << "the tap opened no skills over "
        << strings::join(journey.screen.documents(), ", ");
    ASSERT_TRUE(journey.client.runUntil([] { return TutorialManager::getInstance().isSliceCompletedByType(32); }));
    ASSERT_TRUE(journey.client.runUntil([] { return !TutorialManager::getInstance().isActive(); }));
    ASSERT_TRUE(journey.client.settle());
    const std::vector<std::string> reports = keptReports(journey, User::current()->id());
    EXPECT_NE(std::find(reports.begin(), reports.end(), "completed_slice"), reports.end())
        << strings::join(reports, ", ");
}

/// The lesson kept from the session's start outlives the round of the solo event under way then: in the next round
/// it points at that round's row and gives its head start there, where it looked for the ended round's row until it
/// gave up with the guide's error, its element and slice ids shown to the player.
TEST(TutorialJourney, TheHeadStartLessonKeptPastItsRoundFollowsTheRoundUnderWay) {
    Journey journey;
    playUpToTheEventsList(journey);
    ASSERT_FALSE(testing::Test::HasFatalFailure());
    const Ref<GameEventSolo> hunt = GameEventSolo::GetFirstRunningEvent(GameEvents::kIsSoloEvent);
    ASSERT_TRUE(hunt);
    const std::int64_t servedRound = hunt->event_id();

    // The session outlives the round that the lessons were served in: the kingdom and the client pass its end, and
    // the next round is under way when the player opens the list.
    constexpr double kRun = 3 * 3600 + 60;
    journey.sandbox.advanceClock(kRun);
    journey.client.skip(kRun);
    Ref<GameEventSolo> next;
    ASSERT_TRUE(journey.client.runUntil([&] {
        next = GameEventSolo::GetFirstRunningEvent(GameEvents::kIsSoloEvent);
        return next && next->event_id() != servedRound;
    })) << "no new round after the served one";
    const std::string nextRow = "event_" + std::to_string(next->event_id());
    closeAllNavDocuments();
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isUncovered("gameevent_hud_btn"); }));
    journey.screen.tap("gameevent_hud_btn");
    ASSERT_TRUE(opened(journey, EventScreens::kEventList));
    bool errorShown = false;
    ASSERT_TRUE(journey.client.runUntil([&] {
        errorShown = errorShown || journey.screen.isOpen("FTE_ilvara_show.rml");
        const Ref<TutorialStep> step = TutorialManager::getInstance().currentStep;
        return step && step->step_id() == 3502 && journey.screen.isVisible("popup");
    })) << "no step on the round under way over "
        << strings::join(journey.screen.documents(), ", ");
    const Ref<rml::Element> framed = TutorialManager::getInstance().watchedElement();
    ASSERT_TRUE(framed && framed->GetParentNode());
    EXPECT_EQ(framed->GetParentNode()->GetId(), nextRow) << "the step frames another row than the round under way";
    journey.client.advance(1);
    journey.screen.shoot("tutorial_event_points_next_round");
    journey.screen.tap("highlight_overlay");
    ASSERT_TRUE(opened(journey, "gameeventsv2_points.rml")) << "the row's tap opened no points page";
    EXPECT_TRUE(journey.client.runUntil([&] { return journey.screen.text("event_score") == "50"; }))
        << journey.screen.text("event_score");
    ASSERT_TRUE(journey.client.runUntil([] {
        const Ref<TutorialStep> step = TutorialManager::getInstance().currentStep;
        return step && step->step_id() == 3503;
    }));
    input::Input::GetInstance().tap({200, 300});
    ASSERT_TRUE(journey.client.runUntil([] { return TutorialManager::getInstance().isSliceCompletedByType(26); }));
    EXPECT_FALSE(errorShown || journey.screen.isOpen("FTE_ilvara_show.rml")) << "the guide lost its way";
}

TEST(TutorialJourney, TheFirstBarracksPageSlidesToHalfTrainsThatManyAndEndsOverTheSpeedUps) {
    constexpr int kPlot = 11;
    Journey journey;
    journey.sandbox.firstTimeTutorial(true);
    ASSERT_TRUE(journey.reachGame());
    skipTheTour(journey);
    ASSERT_FALSE(testing::Test::HasFatalFailure());
    const double swordsmenBefore = City::current()->countForUnit(Unit::GetByUID("unit_swordsman")->id());
    // The lesson of a first new building's page is behind this player, who builds the barracks outright.
    TutorialManager::getInstance().setSliceCompletedByType(19, 210);

    // The player builds a barracks on a free plot outright, and opens it.
    const Ref<CityScene> city = CityScene::GetInstance();
    city->moveToTarget(kPlot, 0.5);
    journey.client.advance(1);
    ASSERT_TRUE(journey.client.runUntil([&] {
        if (journey.screen.isVisible("building_c_urban_barracks"))
            return true;
        if (SceneManager::GetInstance().getActiveSceneName() == "City")
            tapSlot(journey.client, kPlot);
        journey.client.advance(0.5);
        return false;
    })) << strings::join(journey.screen.documents(), ", ");
    journey.screen.tap("building_c_urban_barracks");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("instant_btn"); }));
    journey.screen.tap("instant_btn");
    const auto current = [] {
        const Ref<TutorialSlice> slice = TutorialManager::getInstance().currentSlice;
        return slice ? slice->slice_id().value_or(0) : 0;
    };
    ASSERT_TRUE(journey.client.runUntil([&] {
        if (current() == 208)
            return true;
        const Ref<SyncedBuilding> built = City::current()->getBuildingAtSlot(kPlot);
        if (built && built->getLevel() == 1 && !built->isInProgress() && journey.screen.isUncovered("nav_scene") &&
            !TutorialManager::getInstance().isActive()) {
            city->moveBuildingIntoScreen(*built);
            journey.client.frame();
            tapSlot(journey.client, kPlot);
        }
        journey.client.advance(0.5);
        return false;
    })) << "no lesson on the barracks' page over "
        << strings::join(journey.screen.documents(), ", ");
    ASSERT_TRUE(journey.screen.isOpen("build_barracks_upgrade.rml"));

    // A card first tells of the swordsmen that the kingdom sends as the lesson starts, and they come to the city.
    ASSERT_TRUE(opened(journey, "FTE_welcome.rml"))
        << "no card of the swordsmen over " << strings::join(journey.screen.documents(), ", ");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isUncovered("FTE_Welcome_okbutton"); }));
    EXPECT_EQ(journey.screen.text("header"), localize("tutorial_train_gift_title"));
    const int swordsman = Unit::GetByUID("unit_swordsman")->id();
    EXPECT_TRUE(journey.client.runUntil([&] {
        return City::current()->countForUnit(swordsman) == swordsmenBefore + 10;
    })) << City::current()->countForUnit(swordsman);
    journey.screen.shoot("tutorial_train_gift");
    journey.screen.tap("FTE_Welcome_okbutton");

    // The slider climbs to half of the batch, and the page counts what it shows.
    const Ref<rml::Element> slider = journey.screen.find("train_slider");
    ASSERT_TRUE(slider);
    const auto stepShows = [&](int stepId) {
        return journey.client.runUntil([&] {
            const Ref<TutorialStep> step = TutorialManager::getInstance().currentStep;
            return step && step->step_id() == stepId && journey.screen.isVisible("popup");
        });
    };
    ASSERT_TRUE(stepShows(2601));
    journey.client.advance(1);
    journey.screen.shoot("tutorial_train_slider");
    // The page has brought the slider and what stands beside it clear of its buttons below, and the arrow stands
    // over the slider.
    const RectF track = slider->GetRenderedBounds();
    const Ref<rml::Element> body = journey.screen.find("body_content");
    const Ref<rml::Element> count = journey.screen.find("train_count");
    const Ref<rml::Element> arrow = journey.screen.find("arrow");
    ASSERT_TRUE(body && count && arrow);
    const RectF page = body->GetRenderedBounds();
    const RectF row = count->GetRenderedBounds();
    EXPECT_GE(row.top(), page.top());
    EXPECT_LE(row.top() + row.size.h, page.top() + page.size.h) << "the slider's row lies under the page's buttons";
    ASSERT_TRUE(arrow->IsElementReallyVisible()) << "no arrow points at the slider";
    const RectF pointer = arrow->GetRenderedBounds();
    EXPECT_LE(pointer.top() + pointer.size.h, track.top() + track.size.h);
    EXPECT_GT(pointer.left() + pointer.size.w, track.left());
    EXPECT_LT(pointer.left(), track.left() + track.size.w);
    // The box on the button comes only while the barracks can train a swordsman, which the step asks for.
    ASSERT_TRUE(stepShows(2602)) << "the slider's step never ended";
    const double most = Value(slider->GetAttribute("max")).number();
    ASSERT_GE(most, 2);
    const double half = std::floor(most / 2);
    EXPECT_EQ(Value(slider->GetAttribute("value")).number(), half);
    EXPECT_EQ(Value(journey.screen.text("train_count")).number(), half) << "the page did not follow the slider";
    journey.screen.shoot("tutorial_train_button");
    journey.screen.tap("highlight_overlay");

    // The way back to the city, where the batch's timer in the city's bar is named by the unit it trains, and the
    // box points at it.
    ASSERT_TRUE(stepShows(2605)) << "no step on the way back over " << strings::join(journey.screen.documents(), ", ");
    journey.screen.shoot("tutorial_train_back");
    journey.screen.tap("highlight_overlay");
    ASSERT_TRUE(stepShows(2604)) << "no step on the training's timer over "
                                 << strings::join(journey.screen.documents(), ", ");
    journey.client.advance(1);
    journey.screen.shoot("tutorial_train_timer");
    const Ref<rml::Element> watched = TutorialManager::getInstance().watchedElement();
    ASSERT_TRUE(watched && watched->IsElementReallyVisible()) << "the step watches no shown timer";
    const Ref<rml::Element> trainingRow = watched->GetParentNode();
    EXPECT_NE(trainingRow ? trainingRow->GetInnerText().find("Training") : std::string::npos, std::string::npos)
        << "the step points at another timer";
    journey.screen.tap("highlight_overlay");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("favor_tableview_popup.rml"); }))
        << "the timer's tap opened no speed-ups over " << strings::join(journey.screen.documents(), ", ");

    // The last box follows onto the speed-ups and frames the Use of the training's own speed-up; nothing opens over
    // them, and the player's tap on that Use uses it, where the tap only put the box away.
    ASSERT_TRUE(stepShows(2607)) << "no box over the speed-ups over "
                                 << strings::join(journey.screen.documents(), ", ");
    journey.client.advance(1.5);
    EXPECT_EQ(journey.screen.text("info"), localize("tutorial_train_speedups_text"));
    EXPECT_TRUE(journey.screen.isVisible("popup")) << "the box went";
    EXPECT_NE(SceneManager::GetInstance().getActiveSceneName(), "GoldStore") << "the store opened over the speed-ups";
    const Ref<rml::Element> framed = TutorialManager::getInstance().watchedElement();
    ASSERT_TRUE(framed && framed->IsElementReallyVisible()) << "the box frames no Use";
    EXPECT_EQ(framed->GetId(), "use_btn_pi_train_speedup_10m");
    const double ownedBefore = EmpireInventory::CountItem("pi_train_speedup_10m");
    ASSERT_GE(ownedBefore, 1) << "the lesson points at a speed-up the player does not hold";
    journey.screen.shoot("tutorial_train_speedups");
    journey.screen.tap("highlight_overlay");
    ASSERT_TRUE(journey.client.runUntil([] { return TutorialManager::getInstance().isSliceCompletedByType(17); }));
    ASSERT_TRUE(journey.client.runUntil([&] {
        return EmpireInventory::CountItem("pi_train_speedup_10m") < ownedBefore;
    })) << "the tap on Use used no speed-up";
    ASSERT_TRUE(journey.client.runUntil([] { return !TutorialManager::getInstance().isActive(); }));
    journey.client.advance(2);
    EXPECT_NE(SceneManager::GetInstance().getActiveSceneName(), "GoldStore") << "the lesson's end opened the store";
    ASSERT_TRUE(journey.client.settle());
    // The ten minutes taken off end the batch, and the speed-ups' page with it: the half that the slider chose stand
    // in the city beside the gift.
    EXPECT_TRUE(journey.client.runUntil([&] {
        return City::current()->countForUnit(swordsman) >= swordsmenBefore + 10 + half;
    })) << City::current()->countForUnit(swordsman)
        << " swordsmen";
}

/// A city without the food that a swordsman costs has the barracks' lesson end at the step that would lead to Train:
/// the advisor tells that something went wrong, and nothing is trained.
TEST(TutorialJourney, TheBarracksLessonEndsBeforeTrainWhenTheCityCannotPayForASwordsman) {
    constexpr int kPlot = 11;
    Journey journey;
    journey.sandbox.firstTimeTutorial(true);
    ASSERT_TRUE(journey.reachGame());
    skipTheTour(journey);
    ASSERT_FALSE(testing::Test::HasFatalFailure());
    const std::int64_t userId = User::current()->id();
    TutorialManager::getInstance().setSliceCompletedByType(19, 210);

    // The player, past the lesson of a first new building's page, builds a barracks outright, and the city's food then
    // runs out.
    const Ref<CityScene> city = CityScene::GetInstance();
    city->moveToTarget(kPlot, 0.5);
    journey.client.advance(1);
    ASSERT_TRUE(journey.client.runUntil([&] {
        if (journey.screen.isVisible("building_c_urban_barracks"))
            return true;
        if (SceneManager::GetInstance().getActiveSceneName() == "City")
            tapSlot(journey.client, kPlot);
        journey.client.advance(0.5);
        return false;
    })) << strings::join(journey.screen.documents(), ", ");
    journey.screen.tap("building_c_urban_barracks");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("instant_btn"); }));
    journey.screen.tap("instant_btn");
    ASSERT_TRUE(journey.client.runUntil([&] {
        const Ref<SyncedBuilding> built = City::current()->getBuildingAtSlot(kPlot);
        return built && built->getLevel() == 1 && !built->isInProgress();
    }));
    journey.sandbox.setRecords(userId, {{"CityResource", {{"1.1", {{"amount", 0}}}}}});
    ASSERT_TRUE(journey.client.runUntil([] { return City::current()->getResourceByUID("cur_food") < 50; }));

    // The page's lesson starts: the gift of swordsmen and the slider, and then the advisor's word in place of the box
    // on Train.
    const auto current = [] {
        const Ref<TutorialSlice> slice = TutorialManager::getInstance().currentSlice;
        return slice ? slice->slice_id().value_or(0) : 0;
    };
    ASSERT_TRUE(journey.client.runUntil([&] {
        if (current() == 208)
            return true;
        if (journey.screen.isUncovered("nav_scene") && !TutorialManager::getInstance().isActive()) {
            city->moveBuildingIntoScreen(*City::current()->getBuildingAtSlot(kPlot));
            journey.client.frame();
            tapSlot(journey.client, kPlot);
        }
        journey.client.advance(0.5);
        return false;
    })) << "no lesson on the barracks' page over "
        << strings::join(journey.screen.documents(), ", ");
    ASSERT_TRUE(opened(journey, "FTE_welcome.rml"));
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isUncovered("FTE_Welcome_okbutton"); }));
    journey.screen.tap("FTE_Welcome_okbutton");
    ASSERT_TRUE(opened(journey, "FTE_ilvara_show.rml"))
        << "the lesson went on over " << strings::join(journey.screen.documents(), ", ");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("FTE_Welcome_okbutton"); }));
    // The player reads the advisor's words; what went wrong is the log's.
    EXPECT_EQ(journey.screen.text("info"), localize("tutorial_error_message"));
    EXPECT_TRUE(journey.client.logged("Requirements for step not satisfied"));
    EXPECT_FALSE(TutorialManager::getInstance().isActive());
    EXPECT_TRUE(TutorialManager::getInstance().isSliceCompletedByType(17)) << "the lesson is behind the player";
    journey.screen.shoot("tutorial_train_out_of_reach");
    journey.screen.tap("FTE_Welcome_okbutton");
    ASSERT_TRUE(journey.client.runUntil([&] { return !journey.screen.isOpen("FTE_ilvara_show.rml"); }));
    ASSERT_TRUE(journey.client.settle());
    EXPECT_EQ(std::ranges::count(journey.sandbox.requests(), "city/train_units"), 0) << "the lesson trained troops";
}

TEST(TutorialJourney, TheFirstItemsPageBringsAGiftAndTheWayBackAndTheCityThenPointsAtTheEvents) {
    Journey journey;
    journey.sandbox.firstTimeTutorial(true);
    ASSERT_TRUE(journey.reachGame());
    skipTheTour(journey);
    ASSERT_FALSE(testing::Test::HasFatalFailure());
    ASSERT_TRUE(journey.client.settle());

    // The lessons of pages come with the others once the tour is behind.
    ASSERT_TRUE(journey.client.runUntil([] { return bool(RmlSliceHandler::GetInstance().findSliceBySliceId(209)); }));
    // The city's icons, which the items page puts away while it stands.
    std::vector<std::string> icons;
    for (const char* icon : {"gameeventsv2_rsw_icon.rml", "multiplier_chest_icon.rml", "login_streak_icon.rml"})
        if (journey.screen.isOpen(icon))
            icons.emplace_back(icon);
    EXPECT_FALSE(icons.empty());
    journey.screen.tap("nav_items");
    ASSERT_TRUE(opened(journey, "item_store2.rml"));
    const auto stepShows = [&](int stepId, std::string_view watched) {
        return journey.client.runUntil([&] {
            const Ref<TutorialStep> step = TutorialManager::getInstance().currentStep;
            const Ref<rml::Element> element = TutorialManager::getInstance().watchedElement();
            return step && step->step_id() == stepId && element && element->GetId() == watched &&
                   journey.screen.isVisible("highlight_overlay");
        });
    };
    // A card tells of the gift of speed-ups, which comes once it is closed.
    const double speedups = FavorItem::GetByUID("pi_speedup_60m")->getCount();
    ASSERT_LT(speedups, 2) << "a new player holds fewer speed-ups than the gift brings";
    ASSERT_TRUE(opened(journey, "FTE_welcome.rml"))
        << "no lesson on the items page over " << strings::join(journey.screen.documents(), ", ");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("FTE_Welcome_okbutton"); }));
    EXPECT_EQ(TutorialManager::getInstance().currentSlice->slice_id(), 209);
    EXPECT_EQ(journey.screen.text("header"), "A gift for the road");
    journey.screen.shoot("tutorial_items_gift");
    // The kingdom's word of the gift comes late; the box on the owned items waits until the gift lies there.
    journey.sandbox.fail(
        {.match = "tutorial/completed_step", .mode = SandboxFault::Mode::Delay, .count = 1, .seconds = 3});
    journey.screen.tap("FTE_Welcome_okbutton");
    ASSERT_TRUE(stepShows(2701, "my_items_tab")) << "no step points at the owned items";
    EXPECT_EQ(FavorItem::GetByUID("pi_speedup_60m")->getCount(), speedups + 2)
        << "the box pointed at the owned items before the gift lay there";
    EXPECT_EQ(journey.screen.text("header"), "Your items");
    // The box names the currency that the store's items are priced in.
    EXPECT_NE(journey.screen.text("info").find("items for gold"), std::string::npos) << journey.screen.text("info");
    journey.screen.shoot("tutorial_items_tab");
    journey.screen.tap("highlight_overlay");

    // The tap went on to the owned items, which open on their general ones; the next step points at their speed-ups,
    // where the gift lies, and its tap shows the gift.
    ASSERT_TRUE(stepShows(2703, "speed_up_tab")) << "no step points at the owned speed-ups";
    EXPECT_TRUE(journey.screen.hasClass("my_items_tab", "selected")) << "the tap did not reach the owned items";
    EXPECT_FALSE(journey.screen.find("use_btn_pi_speedup_60m")) << "the gift shows among the general items";
    EXPECT_EQ(journey.screen.text("info"), localize("tutorial_items_speedups_text"));
    journey.screen.shoot("tutorial_items_speedups_tab");
    journey.screen.tap("highlight_overlay");

    // The gift's row lies further down the speed-ups, in no row of the list yet: the list comes down to it, and the
    // next step frames that row for a few seconds.
    ASSERT_TRUE(journey.client.runUntil([&] {
        const Ref<TutorialStep> step = TutorialManager::getInstance().currentStep;
        return step && step->step_id() == 2704 && journey.screen.isVisible("highlight_overlay");
    })) << "no step frames the gift's row";
    EXPECT_TRUE(journey.screen.hasClass("speed_up_tab", "selected")) << "the tap did not reach the speed-ups";
    EXPECT_EQ(FavorItem::GetByUID("pi_speedup_60m")->getCount(), speedups + 2);
    const Ref<rml::Element> giftRow = journey.screen.find("item_row_pi_speedup_60m");
    ASSERT_TRUE(giftRow) << "the gift's row was never built";
    journey.client.advance(0.5);
    const RectF framed = journey.screen.find("highlight_overlay")->GetRenderedBounds();
    const RectF row = giftRow->GetRenderedBounds();
    const RectF list = journey.screen.find("store_table")->GetRenderedBounds();
    EXPECT_TRUE(row.top() >= list.top() && row.bottom() <= list.bottom()) << "the gift's row lies out of sight";
    EXPECT_NEAR(framed.left(), row.left(), 1);
    EXPECT_NEAR(framed.top(), row.top(), 1) << "the frame stands elsewhere than the gift's row";
    EXPECT_NE(giftRow->GetInnerText().find(localize("pi_speedup_60m_name")), std::string::npos)
        << giftRow->GetInnerText();
    EXPECT_EQ(journey.screen.text("header"), "A gift for the road");
    journey.screen.shoot("tutorial_items_speedups");

    // The box goes by itself, the gift unused; the next step points at the way back in the top bar, and its tap goes
    // back.
    ASSERT_TRUE(stepShows(2702, "nav_back_btn")) << "no step points at the way back";
    EXPECT_EQ(FavorItem::GetByUID("pi_speedup_60m")->getCount(), speedups + 2) << "the framed gift was used";
    EXPECT_TRUE(journey.screen.isOpen("item_store2.rml"));
    EXPECT_EQ(journey.screen.text("header"), "The way back");
    journey.screen.shoot("tutorial_items_back");
    journey.screen.tap("highlight_overlay");
    ASSERT_TRUE(journey.client.runUntil([] { return TutorialManager::getInstance().isSliceCompletedByType(18); }));
    ASSERT_TRUE(journey.client.runUntil([] { return !TutorialManager::getInstance().isActive(); }));
    ASSERT_TRUE(journey.client.runUntil([&] { return !journey.screen.isOpen("item_store2.rml"); }))
        << "the tap on the way back left the items page open";
    ASSERT_TRUE(journey.client.settle());
    const std::vector<std::string> reports = keptReports(journey, User::current()->id());
    EXPECT_NE(std::find(reports.begin(), reports.end(), "completed_slice_by_type"), reports.end());

    // Back in the city, the sign of the events over it waits for the player's tap, which opens their list.
    ASSERT_TRUE(backToTheCity(journey));
    ASSERT_TRUE(stepShows(3001, "gameevent_hud_btn"))
        << "no lesson on the events' sign over " << strings::join(journey.screen.documents(), ", ");
    // The items' lesson that led back put the icons away; its end brings them back, with no other page opened.
    for (const std::string& icon : icons)
        EXPECT_TRUE(journey.screen.isOpen(icon)) << icon << " stayed away after the items' lesson";
    EXPECT_EQ(TutorialManager::getInstance().currentSlice->slice_id(), 212);
    EXPECT_EQ(journey.screen.text("header"), "Events");
    EXPECT_FALSE(journey.screen.isOpen("gameeventsv2_option_popup.rml"));
    journey.screen.shoot("tutorial_events_sign");
    journey.screen.tap("highlight_overlay");
    ASSERT_TRUE(opened(journey, "gameeventsv2_option_popup.rml")) << "the tap on the sign opened no list of events";
    ASSERT_TRUE(journey.client.runUntil([] { return TutorialManager::getInstance().isSliceCompletedByType(21); }));
    ASSERT_TRUE(journey.client.runUntil([] { return !TutorialManager::getInstance().isActive(); }));
    ASSERT_TRUE(journey.client.runUntil([&] {
        if (!journey.screen.isUncovered("nav_items"))
            journey.screen.pressBack();
        return journey.screen.isUncovered("nav_items");
    })) << strings::join(journey.screen.documents(), ", ");

    // Once learnt, the items' lesson stays behind: the page opens on the next tap with nothing over it.
    journey.screen.tap("nav_items");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("my_items_tab"); }));
    journey.client.advance(5);
    EXPECT_FALSE(TutorialManager::getInstance().isActive());
    EXPECT_FALSE(journey.screen.isVisible("highlight_overlay"));

    // The events' sign is learnt, so the crafting lesson, whenever it comes, brings no card on the sign back in the
    // city; the head start waits on the events' list as it would after that card.
    TutorialManager::getInstance().setSliceCompletedByType(24, 215);
    ASSERT_TRUE(backToTheCity(journey));
    journey.client.advance(5);
    EXPECT_FALSE(TutorialManager::getInstance().isActive()) << "a lesson on what the player has learnt";
    EXPECT_FALSE(hasFlickerOnElement(journey.screen.document("gameevent_hud.rml"), "gameevent_hud_icon"))
        << "the events' sign pulses for a lesson already learnt";
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isUncovered("gameevent_hud_btn"); }));
    journey.screen.tap("gameevent_hud_btn");
    ASSERT_TRUE(opened(journey, "gameeventsv2_option_popup.rml"));
    ASSERT_TRUE(journey.client.runUntil([] {
        const Ref<TutorialSlice> slice = TutorialManager::getInstance().currentSlice;
        return slice && slice->slice_id() == 217;
    })) << "no head start on the events' list";
}

TEST(TutorialJourney, TheFirstAlliancePageLeadsANewPlayerToJoinTheFirstAllianceOfTheListAndTellsWhatItGives) {
    Journey journey;
    journey.sandbox.firstTimeTutorial(true);
    ASSERT_TRUE(journey.reachGame());
    skipTheTour(journey);
    ASSERT_FALSE(testing::Test::HasFatalFailure());
    ASSERT_TRUE(journey.client.settle());
    ASSERT_FALSE(AllianceController::GetInstance().hasAlliance());

    ASSERT_TRUE(journey.client.runUntil([] { return bool(RmlSliceHandler::GetInstance().findSliceBySliceId(213)); }));
    journey.screen.tap("nav_alliance");
    ASSERT_TRUE(opened(journey, "alliance_noalliance.rml"));
    ASSERT_TRUE(scriptCardShows(journey, "Allies", "No lord holds the realm alone"))
        << "no lesson on the alliance page over " << strings::join(journey.screen.documents(), ", ");
    EXPECT_EQ(TutorialManager::getInstance().currentSlice->slice_id(), 213);
    journey.screen.shoot("tutorial_alliance_welcome");
    journey.screen.tap("popup");

    // The list comes from the kingdom after the page has opened; the card then frames the first alliance's Join, and
    // the tap joins that one.
    ASSERT_TRUE(scriptCardShows(journey, "Allies", "These alliances take in new lords"));
    EXPECT_TRUE(journey.screen.isVisible("highlight")) << "the first alliance's Join is framed";
    const Ref<rml::Element> list = journey.screen.find("join_list");
    ASSERT_TRUE(list && list->GetNumChildren() > 0);
    const std::string firstRow = list->GetChild(0)->GetId();
    // The list has come into view with the first alliance's name, beside its Join, within the page's scrolled view
    // and not under the title bar above it.
    const Ref<rml::Element> name = journey.screen.find(firstRow + "/name");
    ASSERT_TRUE(name);
    Ref<rml::Element> view = name->GetParentNode();
    while (view && view->GetScrollHeight() <= view->GetClientHeight() + 0.5)
        view = view->GetParentNode();
    ASSERT_TRUE(view) << "the page does not scroll";
    EXPECT_GE(name->GetRenderedBounds().top(), view->GetRenderedBounds().top())
        << "the first alliance's name lies under the title bar";
    journey.screen.shoot("tutorial_alliance_join");
    journey.screen.tap("popup");
    ASSERT_TRUE(journey.client.runUntil([] { return AllianceController::GetInstance().hasAlliance(); }))
        << "the tap joined no alliance";
    EXPECT_EQ("alliance_" + std::to_string(AllianceController::GetInstance().getAllianceId()), firstRow);

    // The alliance's welcome comes with its reward, and a card frames its OK, whose tap takes it.
    ASSERT_TRUE(scriptCardShows(journey, "Allies", "Welcome among them"));
    const Ref<UIDocument> welcome = journey.screen.document("joined_alliance_popup.rml");
    ASSERT_TRUE(welcome);
    journey.client.frames(2);
    journey.screen.shoot("tutorial_alliance_joined");
    // The card stands clear of the welcome, whose title, close and OK all show beside it.
    const std::vector<Ref<rml::Element>> welcomeBox = welcome->GetElementsByClassName("popup");
    ASSERT_FALSE(welcomeBox.empty());
    const RectF card = journey.screen.find("popup")->GetRenderedBounds(), box = welcomeBox.front()->GetRenderedBounds();
    EXPECT_FALSE(card.left() < box.right() && box.left() < card.right() && card.top() < box.bottom() &&
                 box.top() < card.bottom())
        << "the card at " << card.top() << "-" << card.bottom() << " lies over the welcome at " << box.top() << "-"
        << box.bottom();
    journey.screen.tap("popup");
    ASSERT_TRUE(journey.client.runUntil([&] { return !journey.screen.isOpen("joined_alliance_popup.rml"); }))
        << "the tap left the alliance's welcome open";

    // Once in, two cards of the advisor's say what the alliance gives, and the lesson ends.
    ASSERT_TRUE(scriptCardShows(journey, "Allies", "Your allies can cut the work"));
    journey.screen.shoot("tutorial_alliance_help");
    journey.screen.tap("popup");
    ASSERT_TRUE(scriptCardShows(journey, "Allies", "When an ally wins a battle"));
    journey.screen.tap("popup");
    ASSERT_TRUE(journey.client.runUntil([] { return TutorialManager::getInstance().isSliceCompletedByType(22); }));
    ASSERT_TRUE(journey.client.runUntil([] { return !TutorialManager::getInstance().isActive(); }));
    ASSERT_TRUE(journey.client.settle());

    // The kingdom heard each beat: the sequence's own seven, numbered in order, and the two cards of the sequence that
    // it ran, numbered on their own; the last beat tells how many cards that one showed.
    const std::vector<ScriptBeat> beats = scriptBeats(journey, User::current()->id(), 213);
    std::multiset<std::pair<std::string, int>> heard;
    for (const ScriptBeat& beat : beats)
        heard.insert({beat.name, beat.index});
    EXPECT_EQ(heard, (std::multiset<std::pair<std::string, int>>{{"talkingHead", 1},
                                                                 {"uiClick", 2},
                                                                 {"waitForNotification", 3},
                                                                 {"waitForSeconds", 4},
                                                                 {"waitFor-WaitForSeconds", 5},
                                                                 {"uiClick", 6},
                                                                 {"allianceTalks", 7},
                                                                 {"talkingHead", 1},
                                                                 {"talkingHead", 2}}));
    for (const ScriptBeat& beat : beats) {
        if (beat.name == "uiClick")
            EXPECT_EQ(beat.data["rml_id"].text(), beat.index == 2 ? "join_list join" : "ok");
        if (beat.name == "waitForNotification")
            EXPECT_EQ(beat.data["event_name"].text(), "AllianceJoined");
        if (beat.name == "allianceTalks")
            EXPECT_EQ(beat.data.integer(), 2);
    }

    // Back in the city, the quest bar, which holds the finished farm, pulses; its tap starts the lesson on
    // it, whose box waits for the tap on the bar that claims the farm's reward.
    journey.screen.tap("nav_scene");
    ASSERT_TRUE(journey.client.runUntil([] { return SceneManager::GetInstance().getActiveSceneName() == "City"; }));
    const Ref<UIDocument> bar = journey.screen.document("recommended_quest_bar.rml");
    ASSERT_TRUE(bar);
    ASSERT_TRUE(journey.client.runUntil([&] { return hasFlickerOnElement(bar, "quest_bar"); }))
        << "the quest bar never pulsed";
    EXPECT_EQ(journey.screen.text("quest_name"), "Build a farm");
    journey.screen.shoot("tutorial_quest_bar_pulse");
    journey.screen.tap("quest_bar");
    ASSERT_TRUE(opened(journey, "FTE_mereth_show.rml")) << "the bar's tap started no lesson";
    EXPECT_EQ(TutorialManager::getInstance().currentSlice->slice_id(), 214);
    EXPECT_FALSE(std::ranges::count(journey.sandbox.requests(), "quest/claim_empire_quest"))
        << "the tap that starts the lesson claimed the quest as well";
    // The steward speaks, named on her banner, and her hand points at the way on.
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("FTE_Welcome_okbutton"); }));
    EXPECT_EQ(journey.screen.text("title_banner_txt"), "Mereth the steward");
    EXPECT_EQ(journey.screen.find("character_l")->GetAttribute("src"), "advisor_mereth.png");
    EXPECT_TRUE(journey.screen.document("FTE_mereth_show.rml")->GetElementById(TapSliceHandler::kHandId))
        << "no hand points at the way on";
    journey.client.frames(2);
    journey.screen.shoot("tutorial_quest_bar_steward");
    journey.screen.tap("FTE_Welcome_okbutton");
    ASSERT_TRUE(journey.client.runUntil([&] {
        const Ref<rml::Element> watched = TutorialManager::getInstance().watchedElement();
        return watched && watched->GetId() == "quest_bar" && journey.screen.isVisible("highlight_overlay");
    })) << "no box on the quest bar";
    journey.screen.shoot("tutorial_quest_bar_claim");
    journey.screen.tap("highlight_overlay");
    ASSERT_TRUE(journey.client.runUntil([] { return TutorialManager::getInstance().isSliceCompletedByType(23); }));
    ASSERT_TRUE(journey.client.runUntil([&] {
        return std::ranges::count(journey.sandbox.requests(), "quest/claim_empire_quest") == 1;
    })) << "the tap on the bar claimed nothing";
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.text("quest_name") != "Build a farm"; }));
    ASSERT_TRUE(journey.client.runUntil([] { return !TutorialManager::getInstance().isActive(); }));
    playAlliesHelp(journey);
    ASSERT_FALSE(testing::Test::HasFatalFailure());
    playCavesLesson(journey);
}

/// A page that the player has found by its sign before any lesson points there needs no such lesson: the events'
/// list and the mail, opened alone, show nothing of the tutorial, and later the lessons on their signs do not come,
/// while those that follow them do.
TEST(TutorialJourney, APageThatThePlayerHasOpenedAloneBringsNoLessonOnTheWayThere) {
    Journey journey;
    journey.sandbox.firstTimeTutorial(true);
    ASSERT_TRUE(journey.reachGame());
    skipTheTour(journey);
    ASSERT_FALSE(testing::Test::HasFatalFailure());
    ASSERT_TRUE(journey.client.settle());
    ASSERT_TRUE(journey.client.runUntil([] { return bool(RmlSliceHandler::GetInstance().findSliceBySliceId(209)); }));
    const auto openAlone = [&](const std::string& button, const std::string& page) {
        ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isUncovered(button); }));
        journey.screen.tap(button);
        ASSERT_TRUE(opened(journey, page));
        journey.client.advance(1);
        ASSERT_TRUE(journey.client.runUntil([] { return !TutorialManager::getInstance().isActive(); }));
        EXPECT_TRUE(journey.screen.isOpen(page));
        for (const char* box : {"FTE_box.rml", "FTE_welcome.rml", "FTE_ilvara_show.rml"})
            EXPECT_FALSE(journey.screen.isOpen(box)) << box << " over " << page;
        ASSERT_TRUE(journey.client.runUntil([&] {
            if (!journey.screen.isUncovered("nav_items"))
                journey.screen.pressBack();
            return journey.screen.isUncovered("nav_items");
        })) << strings::join(journey.screen.documents(), ", ");
    };
    openAlone("gameevent_hud_btn", "gameeventsv2_option_popup.rml");
    ASSERT_FALSE(testing::Test::HasFatalFailure());
    openAlone("nav_mail", "mail_home.rml");
    ASSERT_FALSE(testing::Test::HasFatalFailure());
    openAlone("nav_quests", "quests_root.rml");
    ASSERT_FALSE(testing::Test::HasFatalFailure());

    // The items' lesson, the crafting lesson and the lesson beyond the walls are behind: each would be followed in the
    // city by a lesson on a sign that the player has tapped already.
    TutorialManager& manager = TutorialManager::getInstance();
    manager.setSliceCompletedByType(18, 209);
    manager.setSliceCompletedByType(24, 215);
    manager.setSliceCompletedByType(13, 204);
    ASSERT_TRUE(backToTheCity(journey));
    journey.client.advance(10);
    EXPECT_FALSE(manager.isActive()) << "a lesson on a sign already tapped: "
                                     << (manager.currentSlice ? manager.currentSlice->name() : std::string());
    EXPECT_FALSE(hasFlickerOnElement(journey.screen.document("gameevent_hud.rml"), "gameevent_hud_icon"))
        << "the events' sign pulses for a lesson";
    EXPECT_FALSE(TapSliceHandler::GetInstance().hasHighLightOn("nav_mail")) << "the mail button flickers for a lesson";
    // The kingdom keeps the pages as seen, for the sessions to come.
    ASSERT_TRUE(journey.client.settle());
    const std::string completed =
        journey.sandbox.savedPlayer(User::current()->id())["notes"]["tutorial"]["completed"].text();
    for (const int seen : {36, 37, 38}) {
        EXPECT_TRUE(manager.isSliceCompletedByType(seen)) << seen;
        const std::size_t at = static_cast<std::size_t>(seen / 8) * 2;
        ASSERT_GE(completed.size(), at + 2);
        EXPECT_TRUE(std::stoi(completed.substr(at, 2), nullptr, 16) & (1 << (seen % 8))) << completed;
    }

    // With the builders' lesson behind, the farm flickers, and its tap brings its lesson: the farm and its food, and
    // no step on the way to the quests page, which the player has found.
    manager.setSliceCompletedByType(10, 201);
    ASSERT_TRUE(journey.client.runUntil([] {
        return TapSliceHandler::GetInstance().hasHighLightOn("building_c_rural_farm");
    })) << "the farm never flickered";
    const HighestBuilding farm = City::current()->getHighestLevelBuildingWithUID("building_c_rural_farm");
    ASSERT_TRUE(farm.building);
    CityScene::GetInstance()->moveToTarget(farm.building->slot(), 0.5);
    journey.client.advance(1);
    tapSlot(journey.client, farm.building->slot());
    std::set<int> farmSteps;
    ASSERT_TRUE(journey.client.runUntil([&] {
        if (const Ref<TutorialStep> step = manager.currentStep)
            farmSteps.insert(static_cast<int>(step->step_id().value_or(0)));
        // The farm's box stands until a tap.
        if (manager.currentStep && manager.currentStep->step_id() == 2105 && journey.screen.isVisible("popup"))
            input::Input::GetInstance().tap({160, 300});
        return !farmSteps.empty() && !manager.isActive();
    })) << "the farm's lesson never ended: "
        << farmSteps.size() << " steps, " << (manager.currentSlice ? manager.currentSlice->name() : std::string("none"))
        << " over " << strings::join(journey.screen.documents(), ", ");
    EXPECT_TRUE(farmSteps.contains(2105) && farmSteps.contains(2106)) << "no step on the farm or its food";
    EXPECT_FALSE(farmSteps.contains(2103) || farmSteps.contains(2104)) << "a step on the way to the quests";
    EXPECT_FALSE(journey.screen.isOpen("quests_root.rml")) << "the lesson led to the quests page";
    EXPECT_TRUE(manager.isSliceCompletedByType(39));
    EXPECT_FALSE(manager.isSliceCompletedByType(12));

    // What comes after those lessons still comes: the head start on the events' list, and the hunting grounds on the
    // world map.
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isUncovered("gameevent_hud_btn"); }));
    journey.screen.tap("gameevent_hud_btn");
    ASSERT_TRUE(opened(journey, "gameeventsv2_option_popup.rml"));
    ASSERT_TRUE(journey.client.runUntil([] {
        const Ref<TutorialSlice> slice = TutorialManager::getInstance().currentSlice;
        return slice && slice->slice_id() == 217;
    })) << "no head start on the events' list";
    const Ref<TutorialSlice> finder = RmlSliceHandler::GetInstance().findSliceBySliceId(207);
    ASSERT_TRUE(finder) << "the hunting grounds are no longer held";
    EXPECT_TRUE(finder->checkLuaCondition(LuaSliceHandler::InitGameStateEnvs())) << finder->lua();
}

/// The lesson on a new building's page comes the first time that page opens once the first-time part is behind, where
/// it waited for the hunting grounds on the world map and came to a player who had built four buildings by then.
TEST(TutorialJourney, TheFirstNewBuildingsPageAfterTheTourBringsItsLesson) {
    constexpr int kPlot = 11;
    Journey journey;
    journey.sandbox.firstTimeTutorial(true);
    ASSERT_TRUE(journey.reachGame());
    skipTheTour(journey);
    ASSERT_FALSE(testing::Test::HasFatalFailure());
    ASSERT_TRUE(journey.client.settle());
    ASSERT_TRUE(journey.client.runUntil([] { return bool(RmlSliceHandler::GetInstance().findSliceBySliceId(210)); }));
    EXPECT_FALSE(TutorialManager::getInstance().isSliceCompletedByType(16));
    openTheNewBarracksPage(journey, kPlot);
    ASSERT_FALSE(testing::Test::HasFatalFailure());
    ASSERT_TRUE(journey.client.runUntil([] {
        const Ref<TutorialStep> step = TutorialManager::getInstance().currentStep;
        return step && step->step_id() == 2801;
    })) << "no lesson on the first new building's page";
    EXPECT_EQ(TutorialManager::getInstance().currentSlice->slice_id(), 210);
}

} // namespace
} // namespace veldrane
