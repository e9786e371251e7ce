#include "base/Json.h"
#include "base/Strings.h"
#include "framework/data/User.h"
#include "framework/diagnostics/UserActions.h"
#include "framework/engine/Localizator.h"
#include "framework/engine/ZRGraphics.h"
#include "framework/net/Net.h"
#include "framework/net/NetController.h"
#include "framework/scene/SceneManager.h"
#include "framework/scene/navigation/DocumentStack.h"
#include "framework/ui/views/PageView.h"
#include "framework/ui/widgets/Popup.h"
#include "framework/ui/widgets/effects/AnimationUtils.h"
#include "game/alliance/AllianceController.h"
#include "game/app/flow/GameFlowController.h"
#include "game/buildings/model/BuildingSlot.h"
#include "game/buildings/model/SyncedBuilding.h"
#include "game/buildings/popups/BuildingPopups.h"
#include "game/city/City.h"
#include "game/city/timers/CityTimerBase.h"
#include "game/city/timers/CityTimerConstant.h"
#include "game/city/timers/CityTimerManager.h"
#include "game/cityscene/CityScene.h"
#include "game/cityscene/buildings/RenderBuilding.h"
#include "game/crafting/EmpireCraftResource.h"
#include "game/events/GameEventSolo.h"
#include "game/events/GameEvents.h"
#include "game/events/screens/EventScreens.h"
#include "game/hud/UINavMenu.h"
#include "game/items/catalogue/FavorItem.h"
#include "game/items/currency/LegacyCurrency.h"
#include "game/military/troops/Unit.h"
#include "game/modes/caves/scene/PrizeCaveSceneBase.h"
#include "game/modes/caves/scene/PrizeCaveSceneFactory.h"
#include "game/modes/dungeon/scene/DungeonScene.h"
#include "game/progression/nodepage/NodeProgressionSceneController.h"
#include "game/skills/hero/HeroSkillHeader.h"
#include "game/skills/hero/HeroSkillScene.h"
#include "game/store/PromotionController.h"
#include "game/tutorial/NarrativeEpisode.h"
#include "game/tutorial/TutorialGetElementHelper.h"
#include "game/tutorial/TutorialManager.h"
#include "game/tutorial/slices/RmlSliceHandler.h"
#include "game/tutorial/slices/TapSliceHandler.h"
#include "game/tutorial/slices/TutorialSlice.h"
#include "game/tutorial/slices/TutorialStep.h"
#include "game/tutorial/worlds/FTUETutorialWorldController.h"
#include "game/world/PublicWorldController.h"
#include "game/world/WorldMapTile.h"
#include "game/world/WorldScene.h"
#include "game/world/model/WorldMapLocation.h"
#include "game/world/model/WorldMapObjects.h"
#include "platform/app/NotificationNames.h"
#include "platform/app/ServerTime.h"
#include "platform/app/SystemTime.h"
#include "platform/app/ZRNotificationCenter.h"
#include "platform/device/ExternalServices.h"
#include "platform/devtools/DeveloperConsole.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/Window.h"
#include "platform/input/Input.h"
#include "platform/rml/Element.h"
#include "platform/scenegraph/graph/SpriteNode.h"
#include "support/CityTaps.h"
#include "support/Journey.h"
#include "support/LessonWorld.h"
#include "support/Meetings.h"
#include "support/WorldTaps.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <map>
#include <set>

namespace veldrane {
namespace {

/// The tutorial's reports that the sandbox kept for the player, by action, in order.
std::vector<std::string> keptReports(const Journey& journey, std::int64_t userId) {
    std::vector<std::string> actions;
    for (const Value& report : journey.sandbox.savedPlayer(userId)["notes"]["tutorial"]["reports"].items())
        actions.push_back(report["action"].text());
    return actions;
}

bool opened(Journey& journey, std::string_view document) {
    return journey.client.runUntil([&] { return journey.screen.isOpen(document); });
}

/// The uploads of the player's action log that the sandbox kept, by type.
std::vector<int> uploadedLogs(const Journey& journey, std::int64_t userId) {
    std::vector<int> types;
    for (const Value& log : journey.sandbox.savedPlayer(userId)["notes"]["action_logs"].items())
        types.push_back(log["type"].integer());
    return types;
}

/// The tile that the world map shows at that place, once it shows one with a city on it.
Ref<WorldMapTile> shownCity(Journey& journey, const TileLocation& place) {
    Ref<WorldMapTile> shown;
    (void)journey.client.runUntil([&] {
        const Ref<WorldScene> world = WorldScene::GetInstance();
        if (!world || SceneManager::GetInstance().getActiveSceneName() != "Field")
            return false;
        shown = world->getWorldTileById(place.province_id, place.chunk_id, place.tile_id);
        return shown && shown->data.overlay() == WorldMapTileObject::kObjectCity;
    });
    return shown;
}

/// A developer start of one slice, as the developer list starts one, with its steps. The kingdom must answer the
/// developer tools.
void startSlice(Value steps) {
    TutorialManager::getInstance().forceStartSlice({{"slice_id", 901},
                                                    {"slice_type", 90},
                                                    {"name", "Journey slice"},
                                                    {"numSteps", static_cast<int>(steps.size())},
                                                    {"steps", steps}});
}

/// The mean brightness of a square of the screen, in points from the top left.
double brightness(const gfx::Image& screen, PointF corner, int side) {
    double sum = 0;
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            const gfx::Rgba pixel = screen.at(static_cast<int>(corner.x) + x, static_cast<int>(corner.y) + y);
            sum += pixel.r + pixel.g + pixel.b;
        }
    }
    return sum / (side * side * 3);
}

/// The step's shade darkens the screen around its target, and leaves the target as bright as it is.
void expectShadeAroundTarget(Journey& journey, std::string_view target) {
    const Ref<rml::Element> shade = journey.screen.find("highlight_gradient");
    ASSERT_TRUE(shade);
    const auto capture = [&] {
        journey.client.frame();
        return gfx::Window::GetInstance().capture(1);
    };
    const gfx::Image shaded = capture();
    shade->SetProperty("opacity", "0");
    const gfx::Image plain = capture();
    shade->SetProperty("opacity", "1");
    const RectF bounds = journey.screen.find(target)->GetRenderedBounds();
    const PointF inside{bounds.left() + bounds.size.w / 2 - 4, bounds.top() + bounds.size.h / 2 - 4};
    EXPECT_NEAR(brightness(shaded, inside, 8), brightness(plain, inside, 8), 2) << "the target shows through the hole";
    const PointF away{static_cast<double>(shaded.width()) * 0.7, static_cast<double>(shaded.height()) * 0.6};
    EXPECT_LT(brightness(shaded, away, 40), brightness(plain, away, 40) * 0.6) << "the city around it is dimmed";
}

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

/// Taps through the sandbox's first-time tutorial, from the welcome to the lesson on the world map, and goes back to
/// the city.
void passFirstTimeTutorial(Journey& journey) {
    ASSERT_TRUE(opened(journey, "FTE_welcome_skip.rml"));
    journey.screen.tap("FTE_Welcome_okbutton");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("highlight_overlay"); }));
    journey.screen.tap("highlight_overlay");
    for (const char* document : {"FTE_resources.rml", "FTE_gold.rml", "FTE_newrealm_popup.rml"}) {
        ASSERT_TRUE(opened(journey, document));
        journey.screen.tap("FTE_Welcome_okbutton");
    }
    ASSERT_TRUE(playLessonWorld(journey));
    ASSERT_TRUE(journey.client.runUntil([] { return !TutorialManager::getInstance().isActive(); }));
    ASSERT_TRUE(backToTheCity(journey));
}

/// Signs a new player in, taps through the first-time tutorial and waits in the city until nothing is pending.
void reachTheCityPastTheFirstTimeTutorial(Journey& journey) {
    journey.sandbox.firstTimeTutorial(true);
    ASSERT_TRUE(journey.reachGame());
    passFirstTimeTutorial(journey);
    ASSERT_FALSE(testing::Test::HasFatalFailure());
    ASSERT_TRUE(journey.client.settle());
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
    // The offer of a skippable slice is answered before its first step ends.
    std::vector<std::string> expected = {"start_slice",    "set_step_index",        "skip_slice",    "completed_step",
                                         "set_step_index", "completed_script_step", "completed_step"};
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
    // The camera has come to the farm before the next step shows.
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.text("header") == "Food"; }));
    const Ref<CityScene> scene = CityScene::GetInstance();
    const RectF shown = scene->getRenderSlotById(farm.building->slot())
                            ->getViewImpl()
                            ->getScreenRect(*scene->getCamera())
                            .value_or(RectF());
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

TEST(TutorialJourney, AnIdlePlayerWhoseBuildersAreAtWorkIsToldTheStrongholdsUpgradeIsOutOfReach) {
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

    // The lesson for idle builders is offered all the same; once the player takes it, it ends at the step that would
    // take them to the stronghold, with the advisor's word that something went wrong.
    journey.client.advance(65);
    ASSERT_TRUE(opened(journey, "FTE_contextual_start.rml"));
    journey.screen.tap("FTE_Welcome_okbutton2");
    ASSERT_TRUE(opened(journey, "FTE_ilvara_show.rml"))
        << "the lesson went on over " << strings::join(journey.screen.documents(), ", ");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("FTE_Welcome_okbutton"); }));
    EXPECT_NE(journey.screen.text("info").find("Requirements for step not satisfied"), std::string::npos)
        << journey.screen.text("info");
    EXPECT_NE(journey.screen.text("info").find("step_id: 2002"), std::string::npos) << journey.screen.text("info");
    EXPECT_FALSE(TutorialManager::getInstance().isActive());
    EXPECT_TRUE(TutorialManager::getInstance().isSliceCompletedByType(10)) << "the lesson is behind the player";
    EXPECT_NE(CityScene::GetInstance()->focusSlot, stronghold.building->slot()) << "the camera went to the stronghold";
    journey.screen.shoot("tutorial_idle_out_of_reach");
    journey.screen.tap("FTE_Welcome_okbutton");
    ASSERT_TRUE(journey.client.runUntil([&] { return !journey.screen.isOpen("FTE_ilvara_show.rml"); }));
    ASSERT_TRUE(journey.client.settle());
    EXPECT_EQ(stronghold.building->getLevel(), 1);
    EXPECT_FALSE(stronghold.building->isInProgress());
    bool ended = false;
    for (const Value& report : journey.sandbox.savedPlayer(userId)["notes"]["tutorial"]["reports"].items()) {
        if (report["action"].text() == "completed_slice" && report["params"]["slice_id"].integer() == 201) {
            EXPECT_EQ(report["params"]["flags"].integer(), 3) << "ended with an error";
            ended = true;
        }
        if (report["action"].text() == "completed_step")
            EXPECT_NE(report["params"]["step_id"].integer(), 2002) << "the step ran";
    }
    EXPECT_TRUE(ended) << "the kingdom never heard that the lesson ended";
}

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
    EXPECT_TRUE(TutorialManager::getInstance().showingErrorPopup);
    journey.screen.tap("FTE_Welcome_okbutton");
    ASSERT_TRUE(journey.client.runUntil([&] { return !journey.screen.isOpen("FTE_ilvara_show.rml"); }))
        << "the error's Continue left it open";
    EXPECT_FALSE(TutorialManager::getInstance().showingErrorPopup);
    EXPECT_FALSE(TutorialManager::getInstance().isActive());
}

/// The raid's lesson ends on the player's first farm, which the camera finds by the tag that the kingdom gave it: the
/// box waits until the player taps that farm, and the tap ends the lesson.
void tapTheFirstFarmOfTheRaidsLesson(Journey& journey) {
    ASSERT_TRUE(journey.client.runUntil([&] {
        const Ref<TutorialStep> step = TutorialManager::getInstance().currentStep;
        return step && step->step_id() == 2008 && journey.screen.isVisible("popup");
    })) << "no step points at the first farm";
    EXPECT_EQ(journey.screen.text("header"), "Your first farm");
    const Ref<SyncedBuilding> farm = City::current()->getBuildingWithTutorialTag("first_farm");
    ASSERT_TRUE(farm);
    ASSERT_TRUE(journey.client.runUntil([&] { return CityScene::GetInstance()->focusSlot == farm->slot(); }))
        << "the camera did not come to the first farm";
    journey.client.advance(1);
    journey.screen.shoot("tutorial_first_farm");
    tapSlot(journey.client, farm->slot());
    ASSERT_TRUE(journey.client.runUntil([] { return TutorialManager::getInstance().isSliceCompletedByType(11); }));
    // The tap was the player's own: it opens the farm's page, as any tap on it does, and the player goes back.
    ASSERT_TRUE(opened(journey, "build_farm_upgrade.rml")) << strings::join(journey.screen.documents(), ", ");
    journey.screen.shoot("tutorial_first_farm_page");
    ASSERT_TRUE(journey.client.runUntil([&] {
        if (!journey.screen.isOpen("build_farm_upgrade.rml"))
            return true;
        journey.screen.pressBack();
        return false;
    })) << strings::join(journey.screen.documents(), ", ");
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

    // Beyond the walls: after the advisor's word, the camera shows a free plot and then one to unlock, each step ending
    // as it arrives, and goes on to the world map, to the ruin that the player holds beside the city, whose tap ends
    // the lesson.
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
    ASSERT_TRUE(stepShows(2201)) << "the advisor's Continue did not go on";
    EXPECT_FALSE(journey.screen.isOpen("FTE_ilvara_show.rml"));
    EXPECT_EQ(journey.screen.text("header"), "Room to grow");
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
    std::map<int, bool> arrived;
    std::optional<int> previous = 2201;
    std::string header;
    ASSERT_TRUE(journey.client.runUntil([&] {
        const Ref<TutorialStep> step = TutorialManager::getInstance().currentStep;
        const std::optional<int> now = step ? step->step_id() : std::nullopt;
        if (now != previous && previous == 2201)
            arrived[2201] = centred(*freePlot);
        if (now != previous && previous == 2202)
            arrived[2202] = centred(*lockedPlot);
        if (now != previous && previous == 2205)
            arrived[2205] = centred(*wall);
        if (now == 2202 && header.empty() && journey.screen.isVisible("popup")) {
            header = journey.screen.text("header");
            journey.screen.shoot("tutorial_locked_plot");
        }
        previous = now;
        return now == 2203;
    })) << "the camera steps never ended";
    EXPECT_TRUE(arrived[2201]) << "the camera missed the free plot";
    EXPECT_TRUE(arrived[2202]) << "the camera missed the plot to unlock";
    EXPECT_TRUE(arrived[2205]) << "the camera missed the wall";
    EXPECT_EQ(header, "Plots to unlock");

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
    EXPECT_EQ(tile->data.user_id(), User::current()->id()) << "the lesson shows another ruin than the player's";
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

    // Out of the mail and over the walls again: on the world map the hunting grounds' lesson takes the player to a
    // realm of its own, where the finder turns up a beast to hunt, and brings the real map back after the hunt.
    ASSERT_TRUE(journey.client.runUntil([&] {
        if (journey.screen.isOpen("mail_home.rml"))
            journey.screen.pressBack();
        return journey.screen.isUncovered("nav_scene");
    })) << strings::join(journey.screen.documents(), ", ");
    journey.screen.tap("nav_scene");
    ASSERT_TRUE(
        playHuntingGrounds(journey, [&](const std::string& beat) { journey.screen.shoot("tutorial_" + beat); }));
    ASSERT_TRUE(journey.client.runUntil([] { return TutorialManager::getInstance().isSliceCompletedByType(16); }));
    EXPECT_EQ(TutorialManager::getInstance().currentSlice, nullptr);
    const Ref<WorldMapTile> home =
        shownCity(journey, {City::current()->map()->province_id, City::current()->map()->chunk_id,
                            City::current()->map()->tile_id});
    ASSERT_TRUE(home) << "the real map is back around the player's city";
    EXPECT_EQ(home->data.user_id(), User::current()->id());

    // Back home after the hunt, the first page of a new building waits for the tap on Build; the builders' timer then
    // waits for a tap, which hurries the short work for free, and the lesson ends once the city shows it standing.
    constexpr int kPlot = 11;
    ASSERT_TRUE(backToTheCity(journey));
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isUncovered("nav_scene"); }))
        << strings::join(journey.screen.documents(), ", ");
    const std::int64_t userId = User::current()->id();
    ASSERT_FALSE(City::current()->getBuildingAtSlot(kPlot) && City::current()->getBuildingAtSlot(kPlot)->getLevel());
    city->moveToTarget(kPlot, 0.5);
    journey.client.advance(1);
    ASSERT_TRUE(journey.client.runUntil([&] {
        if (journey.screen.isVisible("building_c_urban_barracks"))
            return true;
        tapSlot(journey.client, kPlot);
        journey.client.advance(0.5);
        return false;
    })) << strings::join(journey.screen.documents(), ", ");
    journey.screen.tap("building_c_urban_barracks");
    ASSERT_TRUE(opened(journey, "build_new_building_page.rml"));
    ASSERT_TRUE(stepShows(2801)) << "no lesson on the new building's page";
    EXPECT_EQ(TutorialManager::getInstance().currentSlice->slice_id(), 210);
    ASSERT_TRUE(TutorialManager::getInstance().watchedElement());
    EXPECT_EQ(TutorialManager::getInstance().watchedElement()->GetId(), "upgrade_btn");
    EXPECT_EQ(journey.screen.text("header"), "A new building");
    journey.screen.shoot("tutorial_new_building");
    journey.screen.tap("highlight_overlay");
    ASSERT_TRUE(stepShows(2802)) << "no step points at the builders' timer";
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
    ASSERT_TRUE(journey.client.runUntil([] { return TutorialManager::getInstance().isSliceCompletedByType(19); }));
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
    EXPECT_EQ(stepsEnded, (std::vector<int>{2801, 2802, 2803}));
    EXPECT_EQ(
        journey.sandbox.savedPlayer(userId)["records"]["building"]["1." + std::to_string(kPlot)]["level"].integer(), 1);

    // The next time the player comes out to the map, the camera comes to the player's own city, and the lesson waits
    // for the player's tap on it.
    journey.screen.tap("nav_scene");
    ASSERT_TRUE(stepShows(2901)) << "no lesson on the player's city over "
                                 << strings::join(journey.screen.documents(), ", ");
    EXPECT_EQ(TutorialManager::getInstance().currentSlice->slice_id(), 211);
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

    // The camera then goes on to the wolf nearest to the city, and the lesson waits for the player's tap on it.
    ASSERT_TRUE(stepShows(2902)) << "no step on a wolf over " << strings::join(journey.screen.documents(), ", ");
    EXPECT_FALSE(TutorialManager::getInstance().isSliceCompletedByType(20));
    EXPECT_EQ(journey.screen.text("header"), "Beasts of the realm");
    const std::optional<TutorialManager::Target> wolf = TutorialManager::getInstance().watcher().target;
    ASSERT_TRUE(wolf && wolf->isSceneTarget());
    const std::optional<WorldMapLocation::Id> wolfAt = realMap->findTarget(wolf->key);
    ASSERT_TRUE(wolfAt) << "no wolf among the tiles around the city";
    // It is the wolf nearest to the city: no wolf that the map holds stands closer.
    const LocationParts from{City::current()->map()->province_id, City::current()->map()->chunk_id,
                             City::current()->map()->tile_id};
    const double distance = WorldMapLocation::GetDistanceBetweenLocations(WorldMapLocation::PartsFromId(*wolfAt), from);
    for (const auto& [at, tile] : realMap->getWorldTiles()) {
        const WorldMapObjects* other = WorldMapObjects::Get(tile->data.object_id());
        if (other && other->uid() == "wmo_wolf" &&
            WorldMapTileData::GetTileType(tile->data) == WorldMapTileData::Type::Creature)
            EXPECT_GE(WorldMapLocation::GetDistanceBetweenLocations(WorldMapLocation::PartsFromId(at), from), distance);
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
    ASSERT_TRUE(journey.client.runUntil([] { return TutorialManager::getInstance().isSliceCompletedByType(20); }));
    ASSERT_TRUE(journey.client.runUntil([] { return !TutorialManager::getInstance().isActive(); }));
}

/// The welcome's skip leaves every first-time slice behind, and the player in the city.
void skipTheTour(Journey& journey) {
    ASSERT_TRUE(opened(journey, "FTE_welcome_skip.rml"));
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("skip_button"); }));
    EXPECT_FALSE(journey.screen.isVisible("tutorial_skip")) << "the welcome offers a second skip";
    journey.screen.tap("skip_button");
    ASSERT_TRUE(journey.client.runUntil([] { return !TutorialManager::getInstance().isActive(); }));
    for (const int type : {1, 2, 3, 4})
        EXPECT_TRUE(TutorialManager::getInstance().isSliceCompletedByType(type)) << type;
}

/// The first time the enchanters hall's crafting page opens, a card lists the iron of the first blade, with their
/// pictures and names, which the kingdom tops up as the lesson starts, and a box waits on the first iron among the
/// player's materials; its tap puts the iron in. Back in the city the events' sign pulses, and its tap tells of events.
/// A player with the tour behind them plays the crafting lesson and the events' sign's lesson, which leaves the
/// events' list with its head-start lesson to come.
void playUpToTheEventsList(Journey& journey) {
    constexpr int kHallSlot = 12;
    journey.sandbox.firstTimeTutorial(true);
    ASSERT_TRUE(journey.reachGame());
    skipTheTour(journey);
    ASSERT_FALSE(testing::Test::HasFatalFailure());
    const std::int64_t userId = User::current()->id();
    const auto held = [](int id, int count) { return Value{{"item_id", id}, {"item_count", count}}; };
    journey.sandbox.setRecords(
        userId,
        {{"building", {{"1." + std::to_string(kHallSlot), {{"building_id", 18}, {"level", 1}, {"unlock_time", 0}}}}},
         {"EmpireCraftResource", {{"3", held(3, 2)}}}});
    ASSERT_TRUE(journey.client.runUntil([&] {
        const Ref<SyncedBuilding> hall = City::current()->getBuildingAtSlot(kHallSlot);
        return hall && hall->getLevel() == 1;
    }));

    // The hall's page and its way into crafting.
    CityScene::GetInstance()->moveToTarget(kHallSlot, 0.5);
    journey.client.advance(1);
    ASSERT_TRUE(journey.client.runUntil([&] {
        if (journey.screen.isVisible("craft_gear"))
            return true;
        if (SceneManager::GetInstance().getActiveSceneName() == "City" && Popup::Count() == 0 &&
            !journey.screen.isOpen("build_enchanters_hall_upgrade.rml"))
            tapSlot(journey.client, kHallSlot);
        journey.client.advance(0.5);
        return false;
    })) << strings::join(journey.screen.documents(), ", ");
    journey.screen.tap("craft_gear");
    ASSERT_TRUE(opened(journey, "crafting_craft.rml"));
    const auto stepShows = [&](int stepId) {
        return journey.client.runUntil([&] {
            const Ref<TutorialStep> step = TutorialManager::getInstance().currentStep;
            return step && step->step_id() == stepId && journey.screen.isVisible("popup");
        });
    };
    ASSERT_TRUE(stepShows(3301)) << "no lesson on the crafting page over "
                                 << strings::join(journey.screen.documents(), ", ");
    ASSERT_TRUE(opened(journey, "FTE_crafting.rml"));
    // The kingdom gave the rest of the blade's iron as the lesson started.
    EXPECT_TRUE(journey.client.runUntil([] {
        const Ref<EmpireCraftResource> iron = EmpireCraftResource::Get(4);
        return iron && iron->item_count() == 2;
    }));
    const Ref<UIDocument> card = journey.screen.document("FTE_crafting.rml");
    const Ref<rml::Element> materials = card ? card->GetElementById("materials") : nullptr;
    ASSERT_TRUE(materials);
    EXPECT_EQ(materials->GetNumChildren(), 2u) << "one cell for each material of the step";
    EXPECT_NE(materials->GetInnerText().find(localize("mat_iron3_name")), std::string::npos)
        << materials->GetInnerText();
    journey.client.frames(3);
    journey.screen.shoot("tutorial_craft_materials");
    journey.screen.tap("FTE_Welcome_okbutton");

    // The box over the player's own iron: its tap puts the iron in, and the lesson ends.
    ASSERT_TRUE(stepShows(3302)) << "no step on the materials over " << strings::join(journey.screen.documents(), ", ");
    const Ref<rml::Element> watched = TutorialManager::getInstance().watchedElement();
    ASSERT_TRUE(watched);
    EXPECT_EQ(watched->GetId(), "item_mat_iron3");
    journey.client.advance(1);
    journey.screen.shoot("tutorial_craft_pick");
    journey.screen.tap("highlight_overlay");
    ASSERT_TRUE(journey.client.runUntil([] { return TutorialManager::getInstance().isSliceCompletedByType(24); }));
    ASSERT_TRUE(journey.client.runUntil([] { return !TutorialManager::getInstance().isActive(); }));
    ASSERT_TRUE(journey.client.settle());
    const std::vector<std::string> reports = keptReports(journey, userId);
    EXPECT_NE(std::find(reports.begin(), reports.end(), "completed_slice"), reports.end())
        << strings::join(reports, ", ");

    // Back in the city, the picture of the events' sign pulses with a hand beside it; its tap starts a card on the
    // events, and the events' list does not open under it.
    closeAllNavDocuments();
    ASSERT_TRUE(journey.client.runUntil([] { return SceneManager::GetInstance().getActiveSceneName() == "City"; }));
    ASSERT_TRUE(journey.client.runUntil([&] {
        const Ref<UIDocument> sign = journey.screen.document("gameevent_hud.rml");
        return sign && hasFlickerOnElement(sign, "gameevent_hud_icon") &&
               sign->GetElementById(TapSliceHandler::kHandId);
    })) << "the events' sign never pulsed";
    journey.client.frames(2);
    journey.screen.shoot("tutorial_event_sign_pulse");
    journey.screen.tap("gameevent_hud_icon");
    ASSERT_TRUE(opened(journey, "FTE_welcome.rml")) << "the sign's tap started no lesson";
    EXPECT_EQ(TutorialManager::getInstance().currentSlice->slice_id(), 216);
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("FTE_Welcome_okbutton"); }));
    EXPECT_EQ(journey.screen.text("header"), localize("tutorial_event_sign_title"));
    journey.client.frames(2);
    journey.screen.shoot("tutorial_event_sign_card");
    journey.screen.tap("FTE_Welcome_okbutton");
    ASSERT_TRUE(journey.client.runUntil([] { return TutorialManager::getInstance().isSliceCompletedByType(25); }));
    EXPECT_FALSE(hasFlickerOnElement(journey.screen.document("gameevent_hud.rml"), "gameevent_hud_icon"));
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
    ASSERT_TRUE(huntRow);
    EXPECT_EQ(huntRow->GetId(), row);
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

    // Back in the city, the camera comes to the first free plot of the inner ring, which waits for the player's tap;
    // the tap opens what may be built there, and the lesson ends.
    closeAllNavDocuments();
    ASSERT_TRUE(journey.client.runUntil([] { return SceneManager::GetInstance().getActiveSceneName() == "City"; }));
    const std::optional<int> freePlot = CityScene::GetInstance()->getavailableSlotBySlotLocation("urban");
    ASSERT_TRUE(freePlot);
    ASSERT_TRUE(journey.client.runUntil([] {
        const Ref<TutorialSlice> current = TutorialManager::getInstance().currentSlice;
        return current && current->slice_id() == 218;
    })) << "no lesson on a free plot";
    ASSERT_TRUE(opened(journey, "FTE_box.rml"));
    ASSERT_TRUE(journey.client.runUntil([&] { return CityScene::GetInstance()->focusSlot == *freePlot; }))
        << "the camera went to slot " << CityScene::GetInstance()->focusSlot << ", not " << *freePlot;
    journey.client.advance(6);
    journey.screen.shoot("tutorial_free_plot");
    tapSlot(journey.client, *freePlot);
    ASSERT_TRUE(journey.client.runUntil([] { return TutorialManager::getInstance().isSliceCompletedByType(27); }));
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("building_c_urban_barracks"); }))
        << "the plot's tap opened no build list over " << strings::join(journey.screen.documents(), ", ");

    // Back in the city, the camera comes to the first plot of the inner ring that is still closed; its tap, on the
    // plot's art or on the lesson's box over it, ends the lesson and tells what opens the plot.
    closeAllNavDocuments();
    ASSERT_TRUE(journey.client.runUntil([] { return SceneManager::GetInstance().getActiveSceneName() == "City"; }));
    const std::optional<int> closedPlot = BuildingSlot::GetFirstUnlockableSlot("urban");
    ASSERT_TRUE(closedPlot);
    ASSERT_TRUE(journey.client.runUntil([] {
        const Ref<TutorialSlice> current = TutorialManager::getInstance().currentSlice;
        return current && current->slice_id() == 219;
    })) << "no lesson on a closed plot";
    ASSERT_TRUE(opened(journey, "FTE_box.rml"));
    ASSERT_TRUE(journey.client.runUntil([&] { return CityScene::GetInstance()->focusSlot == *closedPlot; }))
        << "the camera went to slot " << CityScene::GetInstance()->focusSlot << ", not " << *closedPlot;
    journey.client.advance(6);
    journey.screen.shoot("tutorial_locked_plot");
    tapSlot(journey.client, *closedPlot);
    ASSERT_TRUE(journey.client.runUntil([] { return TutorialManager::getInstance().isSliceCompletedByType(28); }))
        << "the tap on the closed plot never reached the lesson";
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible(BuildingPopups::kUnlockButton); }))
        << "the closed plot's tap told nothing of what opens it over "
        << strings::join(journey.screen.documents(), ", ");
    journey.screen.shoot("tutorial_locked_plot_offer");

    // Back in the city once more, a card tells that the realm's masons have begun a farm on the first free field,
    // which the kingdom started as the lesson did; a box then waits on that farm's own speed-up in the timer bar, whose
    // tap hurries the short work for free and ends the lesson.
    constexpr int kMasonsPlot = 24;
    ASSERT_FALSE(City::current()->getBuildingAtSlot(kMasonsPlot) &&
                 City::current()->getBuildingAtSlot(kMasonsPlot)->getLevel());
    Popup::CloseAll();
    closeAllNavDocuments();
    ASSERT_TRUE(opened(journey, "FTE_welcome.rml"))
        << "no lesson after the closed plot over " << strings::join(journey.screen.documents(), ", ");
    EXPECT_EQ(TutorialManager::getInstance().currentSlice->slice_id(), 222);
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
    const Ref<rml::Element> hurry = TutorialManager::getInstance().watchedElement();
    ASSERT_TRUE(hurry);
    EXPECT_EQ(hurry->GetId(),
              TutorialGetElementHelper::GetTimerButtonIdByKey(CityTimerConstant::type::BUILD, farm->key()))
        << "the box is on another timer than the farm's";
    EXPECT_EQ(journey.screen.text(hurry->GetId()), "Free");
    EXPECT_EQ(journey.screen.text("header"), "Hurry the masons");
    journey.screen.shoot("tutorial_masons_timer");
    journey.screen.tap("highlight_overlay");
    ASSERT_TRUE(journey.client.runUntil([] { return TutorialManager::getInstance().isSliceCompletedByType(31); }));
    ASSERT_TRUE(journey.client.runUntil([&] { return !farm->isConstructing() && farm->getLevel() == 1; }))
        << "the tap did not hurry the masons";
    ASSERT_TRUE(journey.client.settle());
    EXPECT_EQ(std::ranges::count(journey.sandbox.requests(), "speedup_inventory/use_free_building_speedup"), 1);
    const Value saved = journey.sandbox.savedPlayer(userId);
    EXPECT_EQ(saved["records"]["building"]["1." + std::to_string(kMasonsPlot)]["level"].integer(), 1);
    EXPECT_FALSE(saved["records"]["building"]["1." + std::to_string(kMasonsPlot)]["ends"].truthy());
    EXPECT_EQ(saved["notes"]["tutorial"]["masons_plot"].integer(), kMasonsPlot);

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

TEST(TutorialJourney, TheHeadStartLessonOfAnEndedRunIsRefusedQuietlyAndDoesNotComeBack) {
    Journey journey;
    playUpToTheEventsList(journey);
    ASSERT_FALSE(testing::Test::HasFatalFailure());
    const Ref<GameEventSolo> hunt = GameEventSolo::GetFirstRunningEvent(GameEvents::kIsSoloEvent);
    ASSERT_TRUE(hunt);
    const std::string servedRow = "event_" + std::to_string(hunt->event_id());
    const auto started = [&] {
        const std::vector<std::string> requests = journey.sandbox.requests();
        return std::count(requests.begin(), requests.end(), "tutorial/start_slice");
    };
    const auto startsBefore = started();

    // The session outlives the run that the lessons were served in: the kingdom and the client pass its end, and
    // the next run is under way when the player opens the list.
    constexpr double kRun = 3 * 3600 + 60;
    journey.sandbox.advanceClock(kRun);
    journey.client.skip(kRun);
    ASSERT_TRUE(journey.client.runUntil([&] {
        const Ref<GameEventSolo> next = GameEventSolo::GetFirstRunningEvent(GameEvents::kIsSoloEvent);
        return next && "event_" + std::to_string(next->event_id()) != servedRow;
    })) << "no new run after the served one";
    closeAllNavDocuments();
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isUncovered("gameevent_hud_btn"); }));
    journey.screen.tap("gameevent_hud_btn");
    ASSERT_TRUE(opened(journey, EventScreens::kEventList));
    // The lesson kept from the session's start names the ended run's row. The kingdom refuses its start and gives
    // nothing; the lesson ends on the refusal, quietly, not on a search for the row, and is not counted done.
    ASSERT_TRUE(journey.client.runUntil([&] { return started() > startsBefore; })) << "no start of the lesson";
    bool errorShown = false;
    ASSERT_TRUE(journey.client.runUntil([&] {
        errorShown = errorShown || Popup::GetPopup("error_popup.rml");
        return !TutorialManager::getInstance().isActive();
    })) << "the refused lesson goes on over "
        << strings::join(journey.screen.documents(), ", ");
    EXPECT_FALSE(errorShown) << "the refusal put up an error";
    EXPECT_FALSE(TutorialManager::getInstance().isSliceCompletedByType(26)) << "the lesson is not done, only stale";
    EXPECT_FALSE(journey.sandbox.savedPlayer(User::current()->id())["notes"]["tutorial"]["granted"]["217"].truthy());
    const Ref<GameEventSolo> next = GameEventSolo::GetFirstRunningEvent(GameEvents::kIsSoloEvent);
    ASSERT_TRUE(next);
    const std::string nextRow = "event_" + std::to_string(next->event_id());
    EXPECT_TRUE(journey.client.runUntil([&] { return journey.screen.isUncovered(nextRow); }))
        << "the list is not usable after the refusal";

    // The list stays open a while, and opens again: the stale lesson does not come back in this session.
    const auto startsAfter = started();
    journey.client.advance(10);
    journey.client.frames(5);
    closeAllNavDocuments();
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isUncovered("gameevent_hud_btn"); }));
    journey.screen.tap("gameevent_hud_btn");
    ASSERT_TRUE(opened(journey, EventScreens::kEventList));
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isUncovered(nextRow); }));
    journey.client.advance(10);
    journey.client.frames(5);
    EXPECT_EQ(started(), startsAfter) << "the refused lesson started again";
    EXPECT_FALSE(TutorialManager::getInstance().isActive());
    EXPECT_FALSE(Popup::GetPopup("error_popup.rml"));
}

TEST(TutorialJourney, TheFirstBarracksPageSlidesToHalfTrainsThatManyAndOffersSpeedUpsInTheStore) {
    constexpr int kPlot = 11;
    Journey journey;
    journey.sandbox.firstTimeTutorial(true);
    ASSERT_TRUE(journey.reachGame());
    skipTheTour(journey);
    ASSERT_FALSE(testing::Test::HasFatalFailure());
    const double swordsmenBefore = City::current()->countForUnit(Unit::GetByUID("unit_swordsman")->id());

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
    journey.screen.shoot("tutorial_train_speedups");

    // The barracks trains as many as the slider showed, and the store opens, over the speed-ups, on the sale of
    // speed-ups for it.
    EXPECT_FALSE(PromotionController::SalesForPage("tutorial_troops").empty()) << "the sample sells nothing there";
    ASSERT_TRUE(journey.client.runUntil([] { return TutorialManager::getInstance().isSliceCompletedByType(17); }));
    ASSERT_TRUE(journey.client.runUntil([] { return SceneManager::GetInstance().getActiveSceneName() == "GoldStore"; }))
        << "the store never opened";
    journey.screen.shoot("tutorial_train_store");
    ASSERT_TRUE(journey.client.settle());
    double trained = 0;
    for (const auto& [key, order] : journey.sandbox.savedPlayer(User::current()->id())["records"]["training"].fields())
        trained += order["count"].number();
    EXPECT_EQ(trained, half);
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

    // The player builds a barracks outright, and the city's food then runs out.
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
    EXPECT_NE(journey.screen.text("info").find("Requirements for step not satisfied"), std::string::npos)
        << journey.screen.text("info");
    EXPECT_NE(journey.screen.text("info").find("step_id: 2602"), std::string::npos) << journey.screen.text("info");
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
    journey.screen.shoot("tutorial_items_tab");
    journey.screen.tap("highlight_overlay");

    // The tap went on to the owned items, with the gift; the next step points at the way back in the top bar, and its
    // tap goes back.
    ASSERT_TRUE(stepShows(2702, "nav_back_btn")) << "no step points at the way back";
    ASSERT_TRUE(journey.client.runUntil([&] {
        return FavorItem::GetByUID("pi_speedup_60m")->getCount() == speedups + 2;
    })) << "the gift never came";
    EXPECT_TRUE(journey.screen.hasClass("my_items_tab", "selected")) << "the tap did not reach the owned items";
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
}

/// Waits for the card of a scripted sequence with that header and text.
bool scriptCardShows(Journey& journey, std::string_view header, std::string_view text) {
    return journey.client.runUntil([&] {
        return journey.screen.isOpen("v_tutorial_popup_top_left.rml") && journey.screen.isVisible("popup") &&
               journey.screen.text("header") == header && journey.screen.text("info").starts_with(text);
    });
}

/// A beat of a scripted sequence as the sandbox heard it: its name, its number within its own sequence, its data.
struct ScriptBeat {
    std::string name;
    int index = 0;
    Value data;
};

/// The beats that the sandbox heard for a slice, in no set order: each report goes out on its own.
std::vector<ScriptBeat> scriptBeats(const Journey& journey, std::int64_t userId, int sliceId) {
    std::vector<ScriptBeat> beats;
    for (const Value& report : journey.sandbox.savedPlayer(userId)["notes"]["tutorial"]["reports"].items()) {
        if (report["action"].text() != "completed_script_step" || report["params"]["slice_id"].integer() != sliceId)
            continue;
        const Value data = json::decode(report["params"]["script_data"].text()).value_or(Value());
        beats.push_back(
            {data["script_step_name"].text(), data["script_step_index"].integer(), data["script_step_data"]});
    }
    return beats;
}

/// Whether a building's timer offers the alliance's help.
bool helpOffered() {
    for (const Ref<CityTimerBase>& timer : CityTimerManager::GetActiveTimers())
        if (timer->type() == "building" && timer->canHelp())
            return true;
    return false;
}

/// In an alliance, with the quest bar's lesson behind, the stronghold's upgrade page leads to the allies' help: a box
/// on the upgrade's own button, whose tap starts the work; a card on what allies do; a box on the Help of the work's
/// timer, whose tap asks the alliance; a card on the realm's first help, which takes a help's time off the work as
/// the lesson ends.
void playAlliesHelp(Journey& journey) {
    const std::int64_t userId = User::current()->id();
    const HighestBuilding stronghold = City::current()->getHighestLevelBuildingWithUID("building_u_stronghold");
    ASSERT_TRUE(stronghold.building);
    const HighestBuilding wall = City::current()->getHighestLevelBuildingWithUID("building_u_wall");
    ASSERT_TRUE(wall.building);
    const int slot = stronghold.building->slot();
    // A job that takes longer than the builders finish for free: the stronghold's third level, which the second
    // level of the wall opens.
    const auto atLevel2 = [](const Ref<SyncedBuilding>& building) {
        return Value{{"building_id", building->building_id()}, {"level", 2}};
    };
    journey.sandbox.setRecords(userId, {{"building",
                                         {{"1." + std::to_string(slot), atLevel2(stronghold.building)},
                                          {"1." + std::to_string(wall.building->slot()), atLevel2(wall.building)}}}});
    ASSERT_TRUE(journey.client.runUntil(
        [&] { return stronghold.building->getLevel() == 2 && wall.building->getLevel() == 2; }));
    ASSERT_TRUE(journey.client.settle());
    Popup::CloseAll();
    const auto stepShows = [&](int stepId, std::string_view element) {
        return journey.client.runUntil([&] {
            const Ref<TutorialStep> step = TutorialManager::getInstance().currentStep;
            return step && step->step_id() == stepId && journey.screen.isVisible(element);
        });
    };
    const auto openUpgradePage = [&] {
        closeAllNavDocuments();
        CityScene::GetInstance()->moveToTarget(slot, 0);
        journey.client.advance(0.4);
        tapSlot(journey.client, slot);
        ASSERT_TRUE(journey.client.advanceUntil([&] { return journey.screen.isVisible("upgrade_btn"); }, 3))
            << strings::join(journey.screen.documents(), ", ");
        journey.screen.tap("upgrade_btn");
        ASSERT_TRUE(opened(journey, "build_upgrade_page.rml"));
    };

    // Help is asked of allies: a player who has left the alliance gets the upgrade page without the lesson, and the
    // lesson waits until the player is back in.
    const std::string tag = AllianceController::GetInstance().getTag();
    ASSERT_FALSE(tag.empty());
    UINavMenu::GetInstance().loadAllianceUI();
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("tab_overview"); }));
    journey.screen.tap("tab_overview");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("leave_button"); }));
    journey.screen.tap("leave_button");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("leave"); }));
    journey.screen.tap("leave");
    ASSERT_TRUE(journey.client.runUntil([] { return !AllianceController::GetInstance().hasAlliance(); }));
    ASSERT_TRUE(journey.client.settle());
    Popup::CloseAll();
    openUpgradePage();
    ASSERT_FALSE(testing::Test::HasFatalFailure());
    ASSERT_TRUE(journey.client.settle());
    EXPECT_FALSE(TutorialManager::getInstance().isActive()) << "the allies' lesson came to a player without allies";
    EXPECT_FALSE(journey.screen.isVisible("highlight_overlay"));
    closeAllNavDocuments();
    Popup::CloseAll();
    ASSERT_TRUE(joinAllianceByTag(journey.client, journey.screen, tag)) << "no way back into " << tag;
    ASSERT_TRUE(journey.client.settle());
    Popup::CloseAll();
    closeAllNavDocuments();
    ASSERT_TRUE(journey.client.runUntil([] { return SceneManager::GetInstance().getActiveSceneName() == "City"; }));

    openUpgradePage();
    ASSERT_FALSE(testing::Test::HasFatalFailure());
    ASSERT_TRUE(stepShows(3801, "highlight_overlay"))
        << "no lesson on the upgrade page over " << strings::join(journey.screen.documents(), ", ");
    EXPECT_EQ(TutorialManager::getInstance().currentSlice->slice_id(), 220);
    journey.screen.shoot("tutorial_allies_help_start");
    journey.screen.tap("highlight_overlay");
    ASSERT_TRUE(journey.client.runUntil([&] { return stronghold.building->isInProgress(); }))
        << "the tap started no work";

    // The card waits while the work's timer comes up with its Help.
    ASSERT_TRUE(stepShows(3802, "FTE_Welcome_okbutton"));
    ASSERT_TRUE(journey.client.runUntil(helpOffered)) << "the work's timer offers no help";
    journey.screen.shoot("tutorial_allies_help_ask");
    journey.screen.tap("FTE_Welcome_okbutton");
    ASSERT_TRUE(stepShows(3803, "highlight_overlay")) << "no box on the timer's Help";
    const Ref<rml::Element> help = TutorialManager::getInstance().watchedElement();
    ASSERT_TRUE(help);
    EXPECT_TRUE(help->GetId().starts_with("timer_button_")) << help->GetId();
    journey.screen.shoot("tutorial_allies_help_button");
    journey.screen.tap("highlight_overlay");
    ASSERT_TRUE(journey.client.runUntil([&] {
        return std::ranges::count(journey.sandbox.requests(), "alliance/help_request") == 1 && !helpOffered();
    })) << "the tap on Help asked the alliance nothing";

    // The realm's help comes as the lesson ends, and takes its minute off the work.
    ASSERT_TRUE(stepShows(3804, "FTE_Welcome_okbutton"));
    const std::optional<double> ends = stronghold.building->ends();
    ASSERT_TRUE(ends);
    journey.screen.shoot("tutorial_allies_help_free");
    journey.screen.tap("FTE_Welcome_okbutton");
    ASSERT_TRUE(journey.client.runUntil([] { return TutorialManager::getInstance().isSliceCompletedByType(29); }));
    ASSERT_TRUE(journey.client.runUntil([&] { return stronghold.building->ends().value_or(*ends) <= *ends - 59; }))
        << "the realm's help took nothing off the work";
    EXPECT_TRUE(stronghold.building->isInProgress());
    ASSERT_TRUE(journey.client.settle());
    const Value note = journey.sandbox.savedPlayer(userId)["notes"]["tutorial"];
    EXPECT_TRUE(note["granted"]["220"].truthy());
    int asked = 0;
    for (const Value& report : note["reports"].items()) {
        if (report["action"].text() != "free_alliance_help")
            continue;
        ++asked;
        EXPECT_EQ(report["params"]["step_id"].integer(), 3805);
        EXPECT_EQ(report["params"]["item_id"].integer(), slot) << "the help went to another job";
    }
    EXPECT_EQ(asked, 1) << "one free help, for the one job";
}

/// With the allies' help behind, the prize caves' list, opened from their building, frames the mine's Enter, whose tap
/// takes the player down into it.
void playCavesLesson(Journey& journey) {
    constexpr int kCaveSlot = 8;
    journey.sandbox.setRecords(
        User::current()->id(),
        {{"building", {{"1." + std::to_string(kCaveSlot), {{"building_id", 20}, {"level", 1}}}}}});
    ASSERT_TRUE(journey.client.runUntil([&] {
        const Ref<SyncedBuilding> caves = City::current()->getBuildingAtSlot(kCaveSlot);
        return caves && caves->getLevel() == 1;
    }));
    const auto openTheList = [&] {
        closeAllNavDocuments();
        CityScene::GetInstance()->moveToTarget(kCaveSlot, 0.5);
        journey.client.advance(1);
        ASSERT_TRUE(journey.client.runUntil([&] {
            if (journey.screen.isOpen("prize_cave_root.rml"))
                return true;
            if (SceneManager::GetInstance().getActiveSceneName() == "City" && Popup::Count() == 0)
                tapSlot(journey.client, kCaveSlot);
            journey.client.advance(0.5);
            return false;
        })) << strings::join(journey.screen.documents(), ", ");
    };
    const auto energyIs = [&](double energy) {
        journey.sandbox.setRecords(User::current()->id(),
                                   {{"empire_dungeon", {{"1", {{"dark_energy_count", energy}}}}}});
        return journey.client.runUntil(
            [&] { return LegacyCurrency::GetByUID("cur_dark_energy")->getCount() == energy; });
    };

    // The mine's Enter leads to a hit: a player who has spent the dark energy of one gets the list without the
    // lesson, which waits until the energy is back.
    ASSERT_TRUE(energyIs(1));
    openTheList();
    ASSERT_FALSE(testing::Test::HasFatalFailure());
    ASSERT_TRUE(journey.client.settle());
    EXPECT_FALSE(TutorialManager::getInstance().isActive()) << "the caves' lesson came to a player without energy";
    EXPECT_FALSE(journey.screen.isVisible("highlight_overlay"));
    closeAllNavDocuments();
    Popup::CloseAll();
    ASSERT_TRUE(journey.client.runUntil([&] { return !journey.screen.isOpen("prize_cave_root.rml"); }));
    ASSERT_TRUE(journey.client.runUntil([] { return SceneManager::GetInstance().getActiveSceneName() == "City"; }));

    ASSERT_TRUE(energyIs(60));
    openTheList();
    ASSERT_FALSE(testing::Test::HasFatalFailure());
    ASSERT_TRUE(journey.client.runUntil([&] {
        const Ref<TutorialStep> step = TutorialManager::getInstance().currentStep;
        return step && step->step_id() == 3901 && journey.screen.isVisible("highlight_overlay");
    })) << "no box on the mine's Enter over "
        << strings::join(journey.screen.documents(), ", ");
    const Ref<rml::Element> enter = TutorialManager::getInstance().watchedElement();
    ASSERT_TRUE(enter);
    EXPECT_EQ(enter->GetId(), "prize_cave_enter_1");
    // The page scrolls its list to the cave it favours once the list is laid out; the box stays on the mine's Enter,
    // which its list keeps in view, and not on what lies above the list.
    ASSERT_TRUE(journey.client.settle());
    const Ref<rml::Element> shown = journey.screen.find("prize_cave_enter_1");
    ASSERT_TRUE(shown);
    const RectF banner = shown->GetRenderedBounds();
    const Ref<rml::Element> frame = journey.screen.find("scroll_frame");
    const Ref<rml::Element> overlay = journey.screen.find("highlight_overlay");
    ASSERT_TRUE(frame && overlay);
    const RectF view = frame->GetRenderedBounds();
    const RectF box = overlay->GetRenderedBounds();
    EXPECT_GE(banner.top(), view.top() - 0.5) << "the mine's Enter lies above its list's view";
    EXPECT_LE(banner.bottom(), view.bottom() + 0.5) << "the mine's Enter lies below its list's view";
    EXPECT_NEAR(box.top(), banner.top(), 8) << "the box is not on the mine's Enter";
    EXPECT_NEAR(box.bottom(), banner.bottom(), 8) << "the box is not on the mine's Enter";
    journey.screen.shoot("tutorial_caves_enter");
    journey.screen.tap("highlight_overlay");
    ASSERT_TRUE(journey.client.runUntil([] { return TutorialManager::getInstance().isSliceCompletedByType(30); }));
    ASSERT_TRUE(journey.client.runUntil([] {
        const Ref<PrizeCaveSceneBase> cave = PrizeCaveSceneFactory::GetCaveScene();
        return cave && cave->opened;
    })) << "the tap on Enter took the player into no cave, over "
        << strings::join(journey.screen.documents(), ", ");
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
    journey.screen.shoot("tutorial_alliance_join");
    journey.screen.tap("popup");
    ASSERT_TRUE(journey.client.runUntil([] { return AllianceController::GetInstance().hasAlliance(); }))
        << "the tap joined no alliance";
    EXPECT_EQ("alliance_" + std::to_string(AllianceController::GetInstance().getAllianceId()), firstRow);

    // The alliance's welcome comes with its reward, and a card frames its OK, whose tap takes it.
    ASSERT_TRUE(scriptCardShows(journey, "Allies", "Welcome among them"));
    EXPECT_TRUE(journey.screen.isOpen("joined_alliance_popup.rml"));
    journey.screen.shoot("tutorial_alliance_joined");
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

/// A beast's tile near the player's city, as the kingdom has it; absent when the near chunks hold none of that kind.
std::optional<Value> nearBeast(Journey& journey, int objectId) {
    const int province = City::current()->map()->province_id;
    Value chunks = Value::list();
    for (int chunk = 1; chunk <= 9; ++chunk)
        chunks.push({{"p", province}, {"c", chunk}});
    std::optional<Value> found;
    bool answered = false;
    NetController::GetInstance().netRequest(
        {.controller = "map",
         .action = "get_overlay_info",
         .params = {{"chunks", chunks}},
         .callback = [&](const Value& reply) {
             answered = true;
             for (const Value& chunk : reply["chunks"_k].items())
                 for (const Value& tile : chunk["tiles"_k].items())
                     if (!found && tile["overlay"_k].integer() == WorldMapTileObject::kObjectCreature &&
                         tile["object_id"_k].integer() == objectId)
                         found = tile;
         }});
    EXPECT_TRUE(journey.client.runUntil([&] { return answered; }));
    return found;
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
    ASSERT_TRUE(scriptCardShows(journey, "Hunting grounds", "You have slain a beast already"))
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

} // namespace
} // namespace veldrane
