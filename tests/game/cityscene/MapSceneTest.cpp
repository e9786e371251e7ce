/*
 * Drives the city scene from outside and reads back what it shows: records, taps, drags and clock
 * steps go in through the fixture, and tints, art states, camera positions and popups come out. A
 * synced record reaches the render buildings by itself, while whatever takes time, such as a fade
 * or a waiting tap, needs client.advance before it is read. The fixture starts with a farm on slot
 * 21, and several tests count on it.
 */
#include "CitySceneFixture.h"
#include "framework/net/RTE.h"
#include "framework/ui/widgets/Popup.h"
#include "game/buildings/model/BuildingSlot.h"
#include "game/cityscene/CameraUtils.h"
#include "game/cityscene/CityDepth.h"
#include "game/cityscene/actors/CityVehicle.h"
#include "game/cityscene/map/CityBuildingEdit.h"
#include "platform/app/ZRNotificationCenter.h"
#include "platform/scenegraph/Animator.h"
#include "platform/scenegraph/graph/SpriteNode.h"

#include <algorithm>
#include <fmt/core.h>
#include <fmt/ranges.h>

namespace veldrane {
namespace {

using Lines = std::vector<std::string>;

constexpr ColorB kWhite{255, 255, 255}, kRed{255, 160, 160}, kGreen{140, 255, 140}, kGlow{110, 110, 110};
constexpr const char* kMarket = "building_c_urban_market";

class MapSceneTest : public CitySceneFixture {
protected:
    /// Puts a note in `taps` in place of what a tap on the slot would open.
    void recordTaps(int slot) {
        shown(slot).callbackChain.clearAll();
        shown(slot).dtCallbackChain.clearAll();
        shown(slot).callbackChain.addCallback([this, slot] { taps.push_back(fmt::format("single {}", slot)); });
        shown(slot).dtCallbackChain.addCallback([this, slot] { taps.push_back(fmt::format("double {}", slot)); });
    }
    // Gives city 1 a state that began in the past. The scene picks its phase from that age, so
    // fight(state, 120) lands two minutes into the course of a fight with no waiting.
    static void fight(int state, double secondsAgo) {
        syncRecord("city", "1", {{"state", state}, {"state_time", serverTime() - secondsAgo}});
    }
    static Vector2f cameraPosition() { return Vector2f(scene().getCamera()->getPosition()); }
    static double zoomFactor() { return scene().getCamera()->getOrthoZoomFactor(); }
    // Closes the popup and waits half a second, so that calls can follow one another without
    // finding the earlier popup still open. A failed ASSERT_TRUE leaves this helper but not the
    // test that called it.
    void expectRefusal(int slot, std::string_view text) {
        tap(slot);
        ASSERT_TRUE(screen.isOpen("error_popup.rml")) << slot;
        EXPECT_NE(screen.text("description").find(text), std::string::npos) << screen.text("description");
        screen.tap("ok");
        client.advance(0.5);
    }

    Lines taps;
};

TEST_F(MapSceneTest, ShowsEverySlotAndFollowsTheRecords) {
    EXPECT_EQ(scene().renderBuildings.size(), BuildingSlot::GetAll().size());
    EXPECT_EQ(getAdjustedDepthForY(scene().map_scroll_max.y), 0);
    EXPECT_EQ(getAdjustedDepthForY(scene().map_scroll_min.y), 1);
    EXPECT_EQ(scene().getavailableSlotCount(BuildingSlot::RURAL), 6);
    EXPECT_EQ(scene().getavailableSlotBySlotLocation(BuildingSlot::RURAL), 23);

    // The work has five seconds to run. After two the construction is on show; after seven it is
    // over and the farm stands at level 2, with no further sync here.
    syncBuilding(21, kFarm, 1, working("upgrade", 5));
    client.advance(2);
    EXPECT_TRUE(art(21).isStateOn("Construction"));
    EXPECT_EQ(scene().getConstructingBuildingSlotId(), 21);
    EXPECT_EQ(scene().getRenderSlotByUID(kFarm), 21);
    EXPECT_FALSE(scene().getRenderSlotByUID(kFarm, {}, true));

    client.advance(5);
    EXPECT_FALSE(art(21).isStateOn("Construction"));
    EXPECT_EQ(shown(21).level, 2);
    EXPECT_TRUE(shown(21).hasUpgradeIcon());
    // The second argument asks for a level. The farm has reached 2, so a search for level 1 finds
    // nothing.
    EXPECT_FALSE(scene().getRenderSlotByUID(kFarm, 1));

    deleteRecord("building", "1.21");
    EXPECT_TRUE(shown(21).isEmptySlot());
}

// Between its steps the hammer of a building at work stands still, so that those frames have nothing of it to draw
// again; it swings on by twenty steps a second.
TEST_F(MapSceneTest, TheHammerOfABuildingAtWorkSwingsTwentyStepsASecond) {
    syncBuilding(21, kFarm, 1, working("upgrade", 500));
    client.advance(1);
    Ref<scenegraph::Node> hand;
    for (int index = 0; index < scene().getNumLayers() && !hand; ++index)
        hand = scene().getLayer(index)->findNamedSubNode("hand");
    ASSERT_TRUE(hand) << "no hammer";
    const double start = scenegraph::Animator::GetInstance().getTime();
    int frames = 0, steps = 0;
    Quaternion last = hand->getRotation();
    // The slack of 1e-6 absorbs rounding in the summed frame times; without it a sum a hair below
    // one second would let in one more frame.
    while (scenegraph::Animator::GetInstance().getTime() - start < 1 - 1e-6) {
        client.frame();
        ++frames;
        // A step shows as a change of rotation between two frames. Two steps inside one frame
        // would count as one, which is why the frames must outnumber the steps.
        steps += hand->getRotation() != last ? 1 : 0;
        last = hand->getRotation();
    }
    EXPECT_GT(frames, 20) << "frames come more often than the hammer's steps";
    EXPECT_NEAR(steps, 20, 1);
}

TEST_F(MapSceneTest, SkipsUnknownAndRepeatedTargetsAndSurvivesAReload) {
    // Slot 21 appears twice and the first object wins, so its x is 10 and not 90. Slot 999 is
    // unknown and is skipped. Slot 22 asks for layer 9, which this map does not define: the
    // building is made and counted, but its view gets no parent. Four objects thus give two
    // buildings.
    client.writeContent("odd_map.xml", R"(<map extents="-400 -400 400 400">
        <object position="10 20" target="true"><property name="slot" value="21"/></object>
        <object position="90 90" target="true"><property name="slot" value="21"/></object>
        <object position="0 0" target="true"><property name="slot" value="999"/></object>
        <object position="0 0" layer="9" target="true"><property name="slot" value="22"/></object></map>)");
    const auto odd = make<MapScene>("Odd", "odd_map.xml");
    SceneManager::GetInstance().addScene(odd);
    SceneManager::GetInstance().setActiveScene(odd);
    ASSERT_EQ(odd->renderBuildings.size(), 2u);
    EXPECT_EQ(odd->getRenderSlotById(21)->tilePosition.x, 10);
    EXPECT_FALSE(odd->getRenderSlotById(22)->getViewImpl()->getParent());

    EXPECT_FALSE(odd->setTheme("winter"));
    EXPECT_TRUE(odd->setTheme("DEFAULT"));
    client.advance(1.1);
    EXPECT_EQ(odd->renderBuildings.size(), BuildingSlot::GetAll().size());
    EXPECT_EQ(odd->humans.size(), 15u);

    SceneManager::ShowDefaultScene();
    odd->shutdown();
    EXPECT_EQ(odd->getNumLayers(), 0);
}

TEST_F(MapSceneTest, PlaysAnInstantUpgradeOnce) {
    syncBuilding(21, kFarm, 2, {{"instant", true}});
    EXPECT_EQ(scene().targetBuilding, &shown(21));
    client.advance(1);
    EXPECT_NEAR(scene().getBlinkingPercent(), 0.5, 0.02);
    client.advance(1.1);
    // The flash is over after 2.1 seconds. A further update of the slot, with the same record, is
    // the case that could start it a second time.
    scene().updateSlot(21);
    EXPECT_FALSE(scene().targetBuilding);
}

TEST_F(MapSceneTest, TellsSingleTapsFromDoubleOnes) {
    recordTaps(21);
    recordTaps(22);
    tap(21);
    EXPECT_GT(scene().getBlinkingPercent(), 0.8);
    EXPECT_TRUE(taps.empty());
    client.advance(0.4);
    EXPECT_EQ(scene().getBlinkingPercent(), 0);
    EXPECT_EQ(std::exchange(taps, {}), Lines{"single 21"});

    tap(21);
    tap(21);
    client.advance(0.4);
    EXPECT_EQ(std::exchange(taps, {}), Lines{"double 21"});

    // Taps on two slots do not make a double one. The second replaces the first, which is still
    // waiting, so slot 21 gets no callback.
    tap(21);
    tap(22);
    client.advance(0.4);
    EXPECT_EQ(std::exchange(taps, {}), Lines{"single 22"});

    // A waiting tap must be dropped when its scene stops being the active one; otherwise slot 21
    // would answer while another scene is on show.
    tap(21);
    const auto elsewhere = make<SceneBase>("Elsewhere");
    SceneManager::GetInstance().addScene(elsewhere);
    SceneManager::GetInstance().setActiveScene(elsewhere);
    client.advance(0.4);
    EXPECT_TRUE(taps.empty());
}

TEST_F(MapSceneTest, TutorialModeTakesPressesOnlyDuringAPulse) {
    recordTaps(21);
    scene().setTutorial(true);
    tap(21);
    client.advance(0.4);
    EXPECT_TRUE(taps.empty());

    // Adding the callback also starts the pulse, which is what lets the next tap through. That tap
    // runs the slot's own single callback first and this one after it.
    scene().addBuildingOnClickCallback(21, [&] {
        taps.push_back("once");
        scene().setTutorial(false);
    });
    client.advance(0.1);
    EXPECT_NEAR(scene().getBlinkingPercent(), 0.25, 0.01);
    tap(21);
    client.advance(0.4);
    EXPECT_EQ(taps, (Lines{"single 21", "once"}));
    EXPECT_EQ(scene().getBlinkingPercent(), 0);
}

TEST_F(MapSceneTest, APulseStartedDuringATapsFlashOutlastsTheFlash) {
    // The tap that ends one lesson step flashes its plot; the next step's pulse, started at once, takes its place.
    scene().startFlashOnSlot(22);
    scene().startBlinkingOnTile(21);
    // A tap's flash has run out by now, as the test of single and double taps shows. Had its end
    // cleared the target, the pulse on slot 21 would be gone.
    client.advance(0.4);
    EXPECT_EQ(scene().targetBuilding, &shown(21));
    EXPECT_GT(scene().getBlinkingPercent(), 0);
    scene().endBlinkingOnTile();
    EXPECT_FALSE(scene().targetBuilding);
}

TEST_F(MapSceneTest, DragsFlingsAndZoomsWithinTheMap) {
    const double widest = zoomFactor();
    input().scroll({160, 280}, {0, 30});
    client.frame();
    EXPECT_NEAR(zoomFactor(), 0.6, 1e-6);

    int flings = 0;
    const Connection observer =
        ZRNotificationCenter::GetInstance().addObserver("largeInteriaScrollEvent", [&] { ++flings; });
    const double start = cameraPosition().x;
    input().touchDown({300, 280});
    // The finger goes left from 300 in six moves, 270 down to 120, with a frame before each, so
    // that it has a speed when it lifts at 120. That speed carries the camera on after the
    // release.
    for (double x = 270; x > 100; x -= 30) {
        client.frame();
        input().touchMove({x, 280});
    }
    input().touchUp({120, 280});
    client.frame();
    const double released = cameraPosition().x;
    client.advance(3);
    EXPECT_EQ(flings, 1);
    EXPECT_GT(released, start);
    EXPECT_GT(cameraPosition().x, released);

    // Eight long drags push towards the end of the map. Once the last glide has died down, the
    // window's right edge at x 320 must rest on the scroll limit.
    for (int drag = 0; drag < 8; ++drag)
        input().drag({310, 280}, {10, 280});
    client.advance(3);
    EXPECT_NEAR(scene().getCamera()->windowToWorld({320, 0})->x, scene().map_scroll_max.x, 0.01);

    input().scroll({160, 280}, {0, -30});
    client.frame();
    EXPECT_NEAR(zoomFactor(), widest, 1e-6);
}

TEST_F(MapSceneTest, PansToAQuestAndPointsUntilTheNextPress) {
    using namespace CameraUtils;
    const Ref<MapScene> city = &scene();
    // One farm stands on slot 21 and six rural slots are free. A single farm is already there, so
    // there is nothing to pan to; seven can just be reached, by way of the free slot 23; eight
    // cannot.
    EXPECT_EQ(processClickSlotNeeded(city, kFarm, 1).status, kNoCamera);
    EXPECT_EQ(processClickSlotNeeded(city, kFarm, 7).slot, 23);
    EXPECT_EQ(processClickSlotNeeded(city, kFarm, 8).status, kNoEmptySlot);
    EXPECT_EQ(processClickQuestRequireBuilding(city, "building_unknown").status, kNoCamera);

    panToQuest(processClickQuestRequireBuilding(city, kFarm));
    EXPECT_TRUE(scene().getFlickerColor(21));
    client.advance(1.1);
    EXPECT_EQ(cameraPosition(), Vector2f(shown(21).getPosition()));
    EXPECT_NEAR(zoomFactor(), 0.6, 1e-6);
    ASSERT_TRUE(scene().handSpriteNode());

    input().tap({5, 150});
    client.frame();
    EXPECT_FALSE(scene().getFlickerColor(21));
    EXPECT_FALSE(scene().handSpriteNode());

    panToQuest(processClickQuestRequireBuilding(city, kBarracks));
    client.frame();
    EXPECT_EQ(screen.text("description"), "You have no Barracks yet.");
}

TEST_F(MapSceneTest, AQuestsCameraStaysWhileNoCityIsKnown) {
    using namespace CameraUtils;
    const Ref<MapScene> city = &scene();
    deleteRecord("city", "1");
    ASSERT_FALSE(City::current());
    // With a city this same question gives slot 23. Without one there are no slots to count, and
    // both lookups must leave the camera alone.
    EXPECT_EQ(processClickSlotNeeded(city, kFarm, 7).status, kNoCamera);
    EXPECT_EQ(processClickQuestRequireBuilding(city, kFarm).status, kNoCamera);
}

TEST_F(MapSceneTest, BringsABuildingIntoViewAtThePresentZoom) {
    scene().warpCameraToSlot(1, 2.0);
    const double zoom = zoomFactor();
    int arrivals = 0;
    scene().moveToTarget(21, 0.2, [&] { ++arrivals; });
    client.advance(0.1);
    EXPECT_EQ(arrivals, 0);
    client.advance(0.2);
    EXPECT_EQ(arrivals, 1);
    EXPECT_EQ(cameraPosition(), Vector2f(shown(21).getPosition()));

    scene().moveBuildingIntoScreen(*at(1));
    EXPECT_EQ(cameraPosition(), Vector2f(shown(1).getPosition()));
    EXPECT_NEAR(zoomFactor(), zoom, 1e-6);
}

TEST_F(MapSceneTest, ALostFightPassesThroughBattleAndRuin) {
    ASSERT_EQ(scene().humans.size(), 15u);
    ASSERT_EQ(scene().vehicles.size(), 1u);

    // The age of the fight decides the phase. It starts at 1 second, so the checks fall at 8.5
    // seconds (default), 15.5 (battle) and 21.5 (razed); after the skip of 300 the city is back to
    // default.
    fight(CityState::kRazedState | City::kAllianceWarState, 1);
    client.advance(7.5);
    EXPECT_EQ(scene().state, "default");
    client.advance(7);
    EXPECT_EQ(scene().state, "battle");
    EXPECT_TRUE(scene().vehicles.empty());
    ASSERT_EQ(scene().attackers.size(), 1u);
    EXPECT_EQ(scene().attackers[0]->type, "War_Attacker");
    const Ref<CityVehicle> soldier = scene().humans.at(0);
    EXPECT_TRUE(soldier->isStopped());

    client.advance(6);
    EXPECT_EQ(scene().state, "razed");
    EXPECT_TRUE(scene().attackers.empty());
    EXPECT_EQ(scene().humans.at(0), soldier);
    EXPECT_EQ(soldier->model().Model, "soldier_female_machinegun_dead.cqddm");
    EXPECT_TRUE(soldier->isStopped());

    client.skip(300);
    client.frame();
    EXPECT_EQ(scene().state, "default");
    EXPECT_EQ(scene().humans.at(0)->type, "Human");
    EXPECT_EQ(scene().vehicles.size(), 1u);

    fight(CityState::kVictoryState, 120);
    EXPECT_EQ(scene().state, "victory");
}

TEST_F(MapSceneTest, ShowsScoutsAndTradersThatArriveHere) {
    const auto arrive = [](int city, const char* type) {
        RTE::dispatch("EVENT_MARCH_ARRIVED", {{"dest_id", city}, {"type", type}});
    };
    arrive(2, "3");
    arrive(1, "3");
    EXPECT_EQ(scene().scouts.size(), 1u);
    EXPECT_TRUE(client.advanceUntil([] { return scene().scouts.empty(); }));

    syncBuilding(11, kMarket, 5);
    arrive(1, "4");
    EXPECT_TRUE(art(11).isStateOn("Trade1Land"));
    client.skip(10);
    // The market reaches level 6 while a landing is still running. The trader that comes then must
    // not start Trade2Land beside Trade1Land; the new level shows only with an arrival after the
    // landing has ended.
    syncBuilding(11, kMarket, 6);
    arrive(1, "4");
    EXPECT_FALSE(art(11).isStateOn("Trade2Land"));
    EXPECT_TRUE(art(11).isStateOn("Trade1Land"));
    client.skip(21);
    EXPECT_FALSE(art(11).isStateOn("Trade1Land"));
    EXPECT_FALSE(art(11).isStateOn("Trade2Land"));

    arrive(1, "4");
    EXPECT_TRUE(art(11).isStateOn("Trade2Land"));
}

TEST_F(MapSceneTest, FadesToATint) {
    // The first fade brings the art to a known colour. The second takes two seconds, so after one
    // the green channel is halfway from 255 to 150, at 202.5.
    scene().transitionCityToColor(MapConstantsVariant::DEFAULT_PALETTE.default_tint);
    client.advance(2.1);
    scene().transitionCityToColor(MapConstantsVariant::DEFAULT_PALETTE.razed_tint);
    client.advance(1);
    EXPECT_NEAR(art(21).getTint().g, 202.5, 2);
    client.advance(1.1);
    EXPECT_FALSE(scene().isColorTransitioning());
    EXPECT_EQ(art(21).getTint().g, 150);
}

TEST_F(MapSceneTest, EditModeColoursPartnersAndRefusesTheRest) {
    syncBuilding(23, kFarm, 1);
    syncBuilding(24, kQuarry, 1, working("upgrade", 500));
    scene().beginBuildingEditMode();
    EXPECT_FALSE(scene().isIdling());
    EXPECT_EQ(art(1).getTint(), kRed);
    EXPECT_EQ(scene().getFlickerColor(21), kGlow);
    // The three refusals have different reasons: 24 is being upgraded, 1 is a building that stays
    // put, and 25 holds nothing that a move could start with.
    expectRefusal(24, "under way");
    expectRefusal(1, "cannot be moved");
    expectRefusal(25, "First choose");

    tap(21);
    for (const auto& [slot, color] :
         {std::pair(21, kWhite), {22, kGreen}, {25, kGreen}, {23, kRed}, {24, kRed}, {11, kRed}, {29, kRed}})
        EXPECT_EQ(art(slot).getTint(), color) << slot;
    // The marks tint the art without putting out any of its colours, so the buildings can still be told apart.
    for (const int slot : {22, 23})
        EXPECT_GE(std::min({art(slot).getTint().r, art(slot).getTint().g, art(slot).getTint().b}), 100) << slot;
    expectRefusal(23, "same kind and level");
    expectRefusal(11, "inside the walls");

    tap(21);
    EXPECT_EQ(art(22).getTint(), kWhite);
    scene().endBuildingEditMode();
    EXPECT_EQ(art(1).getTint(), kWhite);
    EXPECT_FALSE(scene().getFlickerColor(21));
}

TEST_F(MapSceneTest, AMoveFlickersAgainWhicheverOfItsAnswerAndItsUpdatesComeFirst) {
    // The answer of the move and the pushes of its two slots travel apart, so they may reach the city in any order.
    constexpr int kAnswer = 0;
    // A step is either a slot to sync or kAnswer, whose 0 cannot be confused with 21 or 22. In the
    // order 21, answer, 22 the answer arrives while both slots hold a quarry.
    for (const std::vector<int>& order :
         std::vector<std::vector<int>>{{kAnswer, 21, 22}, {21, 22, kAnswer}, {21, kAnswer, 22}}) {
        const std::string name = fmt::format("{}", fmt::join(order, " "));
        syncBuilding(21, kFarm, 1);
        syncBuilding(22, kQuarry, 1);
        client.advance(0.5);
        scene().beginBuildingEditMode();
        tap(21);
        tap(22);
        // The move's item popup stands in for the request; its answer is played below.
        ASSERT_TRUE(screen.isOpen("v_single_item_popup.rml")) << name;
        Popup::CloseAll();
        client.advance(0.5);
        for (const int step : order) {
            if (step == kAnswer)
                reinitializeCityBuildingForEdit();
            else
                syncBuilding(step, step == 21 ? kQuarry : kFarm, 1);
            client.advance(0.5);
        }
        EXPECT_EQ(scene().getFlickerColor(21), kGlow) << name;
        EXPECT_EQ(scene().getFlickerColor(22), kGlow) << name;
        scene().endBuildingEditMode();
    }
}

TEST_F(MapSceneTest, AReloadInEditModeForgetsTheSelection) {
    scene().beginBuildingEditMode();
    tap(21);
    ASSERT_EQ(art(22).getTint(), kGreen);
    // Edit mode outlives the reload but the choice of slot 21 must not. If it did, the next tap
    // would undo the choice, and 22 would turn white instead of green.
    scene().unload();
    ASSERT_TRUE(scene().load());
    ASSERT_TRUE(scene().inBuildingEditMode());

    tap(21);
    EXPECT_FALSE(screen.isOpen("error_popup.rml"));
    EXPECT_EQ(art(21).getTint(), kWhite);
    EXPECT_EQ(art(22).getTint(), kGreen);
    scene().endBuildingEditMode();
}

} // namespace
} // namespace veldrane
