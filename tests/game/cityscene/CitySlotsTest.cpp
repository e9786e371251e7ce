/*
 * Runs the whole city scene and checks what its building slots draw and what a tap on them opens.
 * Records and features change a slot, the scene is given frames or time to follow, and then the
 * test looks at nodes, emitters or open documents. Taps go through the real input path: a place in
 * the world is turned into window and then device coordinates by the current camera, so the camera
 * has to be set before the point is worked out.
 */
#include "CitySceneFixture.h"
#include "game/cityscene/buildings/RenderGiftBuilding.h"
#include "game/cityscene/settings/CitySceneConstantsVariant.h"
#include "game/military/heroes/CapturedHero.h"

#include "framework/scene/navigation/DocumentStack.h"
#include "framework/ui/widgets/Popup.h"
#include "framework/ui/widgets/Toasts.h"
#include "platform/gfx/Window.h"
#include "platform/scenegraph/graph/Sprite.h"
#include "platform/scenegraph/graph/SpriteNode.h"

#include <fmt/core.h>

#include <algorithm>

namespace veldrane {
namespace {

class CitySlotsTest : public CitySceneFixture {
protected:
    /// A kind with one level.
    static void defineKind(const char* uid, const char* location, const char* asset = "bld_farm.xml") {
        // The id is fixed at 99, so a test here defines one kind at most.
        const Value level{{"level", 1}, {"city_asset", asset}};
        defineRow("Building", {{"id", 99}, {"uid", uid}, {"location", location}, {"levels", Value::list({level})}});
    }

    // A view that has been taken out of the scene has no parent. An empty plot does have a view,
    // so that case is ruled out separately.
    static bool isDrawn(int slot) { return shown(slot).getViewImpl()->getParent() && !shown(slot).isEmptySlot(); }

    /// The documents that a tap on the slot adds.
    std::vector<std::string> openedBy(int slot) {
        // Taken before the tap, since other documents are open already. What remains after
        // removing these names is what the tap brought; a document opened again under a name
        // already present would not show up.
        const std::vector<std::string> before = screen.documents();
        scene().warpCameraToSlot(slot);
        tap(slot);
        client.advance(0.4);
        std::vector<std::string> opened = screen.documents();
        std::erase_if(opened, [&](const std::string& name) { return std::ranges::count(before, name) > 0; });
        return opened;
    }
};

TEST_F(CitySlotsTest, AnUpgradeBringsAHammerAndSmokeAndTakesThemAway) {
    // Counts emitters by trying handles 0 to 99, as each hit adds 1. An emitter with a higher
    // handle would be missed.
    const auto smokes = [] {
        int count = 0;
        for (int handle = 0; handle < 100; ++handle)
            count += scene().cxt->hasEmitter(handle);
        return count;
    };
    // The resting city may have emitters of its own, so the checks compare with this count and not
    // with zero.
    const int atRest = smokes();
    syncBuilding(21, kFarm, 1, working("upgrade", 5));
    client.advance(2);
    EXPECT_EQ(scene().textLayer->getChildren().size(), 1u);
    EXPECT_EQ(smokes(), atRest + 1);
    EXPECT_FALSE(shown(21).hasUpgradeIcon());

    // Seven seconds in all, past the 5 second upgrade, so the hammer and the smoke must both be
    // gone.
    client.advance(5);
    EXPECT_TRUE(scene().textLayer->getChildren().empty());
    EXPECT_EQ(smokes(), atRest);
}

TEST_F(CitySlotsTest, TheWallIsWhereTheCameraGoesForIt) {
    scene().warpCameraToSlot(2, 2.0);
    const scenegraph::Camera& camera = *scene().getCamera();
    // Taps the spot the camera itself stands over. This works only if warping to the wall brings
    // the camera onto its touchable part.
    input().tap(ZRGraphics::windowToDevice(camera.worldToWindow(camera.getPosition())));
    client.frame();
    EXPECT_EQ(scene().targetBuilding, &shown(2));
}

TEST_F(CitySlotsTest, TheHandPointerTouchesTheWallsGate) {
    scene().warpCameraToSlot(2, 2.0);
    scene().setHandPointer(2, true);
    ASSERT_TRUE(scene().handSpriteNode());

    // The finger points down, so its tip is the foot of the sprite.
    const scenegraph::SpriteNode& hand = *scene().handSpriteNode();
    // The sprite reports its unscaled size, so the pointer's scale is applied before half the
    // height is taken off the centre.
    const double height = hand.getSprite()->getDimensions().h * CitySceneConstantsVariant::DefaultHandPointer->scale;
    const Vector3f tip = hand.getPosition() - Vector3f(0, height / 2, 0);
    input().tap(ZRGraphics::windowToDevice(scene().getCamera()->worldToWindow(tip)));
    client.frame();
    EXPECT_EQ(scene().targetBuilding, &shown(2));
}

TEST_F(CitySlotsTest, TheHandsFingerPointsDownAtTheBuilding) {
    // The hand's art points its finger to the left: the middle of the picture's left edge is the fingertip.
    for (const int slot : {2, 21}) {
        SCOPED_TRACE(slot);
        scene().warpCameraToSlot(slot, 2.0);
        scene().setHandPointer(slot, true);
        ASSERT_TRUE(scene().handSpriteNode());
        const scenegraph::SpriteNode& hand = *scene().handSpriteNode();
        const Quad& quad = hand.getSprite()->getLocalQuad();
        // The middle of an edge is the mean of its two corners. Any turn given to the sprite's
        // quad is part of those corners, so tip and wrist turn with it.
        const Vector3f tip = hand.getPosition() + (quad.kTopLeft + quad.kBottomLeft) * 0.5;
        const Vector3f wrist = hand.getPosition() + (quad.kTopRight + quad.kBottomRight) * 0.5;
        const scenegraph::Camera& camera = *scene().getCamera();
        // The window counts y upwards: a finger that points down has its tip well below the wrist, not beside it.
        const PointF tipOnScreen = camera.worldToWindow(tip);
        const PointF wristOnScreen = camera.worldToWindow(wrist);
        // The drop must be larger than the sideways distance, so the finger is steeper than 45
        // degrees. A tip 30 below and 10 aside passes; 10 below and 30 aside does not.
        EXPECT_GT(wristOnScreen.y - tipOnScreen.y, std::abs(tipOnScreen.x - wristOnScreen.x));
        // Cleared so that the next slot starts without a hand left over from this one.
        scene().setHandPointer(slot, false);
    }
}

TEST_F(CitySlotsTest, TheTreasuryShowsOnlyWithItsFeature) {
    defineKind("building_u_treasury", "urban");
    syncBuilding(11, "building_u_treasury", 1);
    EXPECT_FALSE(isDrawn(11));

    setFeature("TreasuryFeature");
    // Counted before two updates in a row. Refreshing a slot must replace its view, so the layer
    // may gain one node at most, not one per update.
    const std::size_t nodes = scene().spriteLayers.front()->getChildren().size();
    scene().updateSlot(11);
    scene().updateSlot(11);
    EXPECT_TRUE(isDrawn(11));
    EXPECT_LE(scene().spriteLayers.front()->getChildren().size(), nodes + 1);
}

TEST_F(CitySlotsTest, ALockedBannerStandAppearsWithTheStronghold) {
    setFeature("CityBannerFeature");
    setConstant("USER", "BANNER_STAND_UNLOCK_LEVEL", "6");
    // The stand stays locked throughout. What shows it is the stronghold reaching level 6 in slot
    // 1, so a change to one slot has to refresh another, with no updateSlot call from the test.
    syncBuilding(10, "building_u_banner_stand", 1, {{"is_locked", 1}});
    EXPECT_FALSE(isDrawn(10));

    syncBuilding(1, kStronghold, 6);
    EXPECT_TRUE(isDrawn(10));
}

TEST_F(CitySlotsTest, ThePrisonShowsOnlyThisCitysPrisoners) {
    // The composite holds nothing but the state under test. It is written before the building is
    // synced, so the file is there when the art is loaded.
    client.writeContent("prison.xml", "<composite><state name='CapturedPrisoner'/></composite>");
    defineKind("building_c_urban_prison", "urban", "prison.xml");
    syncBuilding(11, "building_c_urban_prison", 1);
    const std::string heroes(CapturedHero::Class().serverKey());

    // The first part of the key is the city that holds the hero: 17 is another city, 1 is this
    // one.
    syncRecord(heroes, "17.5.9.3", {{"level", 1}});
    EXPECT_FALSE(art(11).isStateOn("CapturedPrisoner"));
    syncRecord(heroes, "1.5.9.3", {{"level", 1}});
    EXPECT_TRUE(art(11).isStateOn("CapturedPrisoner"));
    deleteRecord(heroes, "1.5.9.3");
    EXPECT_FALSE(art(11).isStateOn("CapturedPrisoner"));
}

TEST_F(CitySlotsTest, ComingSoonGoesBeforeTheLock) {
    defineRow("BuildingSlot", {{"id", 3}, {"hide_coming_soon", "TempleFeature"}});
    // Makes sure the slot really is locked as well; otherwise the popup below would say nothing
    // about which of the two goes first.
    ASSERT_TRUE(shown(3).isSlotFeatureLocked());
    EXPECT_EQ(openedBy(3), std::vector<std::string>{"building_comingsoon_popup.rml"});
}

TEST_F(CitySlotsTest, ALockedPlotExplainsItselfInPlaceOfTheBuildChoice) {
    // The build choice would be the wrong answer for a locked plot. The test asks for a single new
    // document and for the city to remain the active scene.
    EXPECT_EQ(openedBy(3).size(), 1u);
    EXPECT_EQ(SceneManager::GetInstance().getActiveSceneName(), "City");
}

TEST_F(CitySlotsTest, ATapAnywhereOnTheArtOpensTheBuildingAndOnBareGroundNothing) {
    syncBuilding(1, "building_u_stronghold", 1);
    syncBuilding(3, "building_u_oracle_temple", 1);
    // Points of the art about the building's place, in the units of its picture: y is up.
    struct Tap {
        int slot;
        Vector2f at;
        bool opens;
    };
    // Each building has points on its art and one point beside it that must open nothing. For slot
    // 21, (52, 0) is still on the farm while (55, 40), hardly further out but higher up, is not,
    // so a plain box around the picture would fail. Slot 11 is given no building here, yet its
    // plot must answer too.
    const Tap taps[] = {
        {3, {0, 46}, true},    {3, {0, 20}, true},   {3, {-50, 0}, true}, {3, {-60, 60}, false},
        {21, {-10, 40}, true}, {21, {0, 10}, true},  {21, {52, 0}, true}, {21, {55, 40}, false},
        {1, {0, 125}, true},   {1, {0, 40}, true},   {1, {-78, 2}, true}, {1, {-80, 110}, false},
        {11, {0, 24}, true},   {11, {-44, 0}, true},
    };
    // The outline must follow the art at any content scale, since taps come in points.
    for (const double contentScale : {1.0, 2.0}) {
        gfx::Window::GetInstance().configure({.contentScale = contentScale});
        for (const Tap& tap : taps) {
            SCOPED_TRACE(
                fmt::format("slot {} at ({}, {}), content scale {}", tap.slot, tap.at.x, tap.at.y, contentScale));
            scene().warpCameraToSlot(tap.slot);
            client.frame();
            const scenegraph::Camera& camera = *scene().getCamera();
            const Ref<scenegraph::Node> art = shown(tap.slot).getViewImpl();
            const Vector3f& scale = art->getScale();
            // The offsets are in picture units, so they take on the scale of the art before they
            // are added to its place in the world.
            const Vector3f point = art->getWorldPosition() + Vector3f(tap.at.x * scale.x, tap.at.y * scale.y, 0);
            const std::vector<std::string> before = screen.documents();
            input().tap(ZRGraphics::windowToDevice(camera.worldToWindow(point)));
            client.frame();
            client.advance(0.4);
            // A page that opens may send pieces of the HUD away, so what counts is a document that was not there.
            const std::vector<std::string> after = screen.documents();
            const bool opened = std::ranges::any_of(
                after, [&](const std::string& name) { return std::ranges::find(before, name) == before.end(); });
            EXPECT_EQ(opened, tap.opens);
            // Whatever opened is closed and given time to go, so the next tap neither lands on it
            // nor finds its name in the list taken beforehand.
            closeAllNavDocuments();
            Popup::CloseAll();
            client.advance(0.5);
        }
    }
}

TEST_F(CitySlotsTest, ABuildingsPlaceInDocumentsGrowsWithTheContentScale) {
    scene().warpCameraToSlot(21);
    client.frame();
    const std::optional<PointF> inPoints = shown(21).getScreenPosition(scene().getCamera().get());
    // The camera does not move between the two readings, so the doubling can come only from the
    // content scale.
    gfx::Window::GetInstance().configure({.contentScale = 2});
    const std::optional<PointF> inPixels = shown(21).getScreenPosition(scene().getCamera().get());
    ASSERT_TRUE(inPoints && inPixels);
    EXPECT_NEAR(inPixels->x, inPoints->x * 2, 1e-6);
    EXPECT_NEAR(inPixels->y, inPoints->y * 2, 1e-6);
}

TEST_F(CitySlotsTest, TapsOpenThePageTheUpgradeOrTheBuildChoice) {
    const auto opens = [this](std::vector<int> slots) {
        std::vector<std::string> opened;
        scene().warpCameraToSlot(slots.front());
        // The taps follow each other with a single frame between them. That makes two on the same
        // slot a double tap, while two on different slots count as separate taps and the last one
        // decides.
        for (const int slot : slots)
            tap(slot);
        client.advance(0.4);
        // Other documents may be open as well; only those whose names start with build matter
        // here.
        for (const std::string& name : screen.documents())
            if (name.starts_with("build"))
                opened.push_back(name);
        closeAllNavDocuments();
        client.advance(0.5);
        return opened;
    };
    using Names = std::vector<std::string>;
    // The unlock time is one second in the past, so the farm is free to use.
    syncBuilding(21, kFarm, 1, {{"unlock_time", serverTime() - 1}});
    // The same farm opens its own page on one tap and the upgrade page on two. Slot 23 has no
    // building and leads to the build list.
    EXPECT_EQ(opens({21}), Names{"build_farm_upgrade.rml"});
    EXPECT_EQ(opens({21, 21}), Names{"build_upgrade_page.rml"});
    EXPECT_EQ(opens({23}), Names{"build_list.rml"});
    EXPECT_EQ(opens({21, 22}), Names{"build_resourcepage_upgrade.rml"});
    EXPECT_EQ(SceneManager::GetInstance().getActiveSceneName(), "City");
}

TEST_F(CitySlotsTest, AToastThatOnlyInformsLetsATapOnItsBoxReachTheBuildingBeneath) {
    const auto tapUnderToast = [this](std::function<void()> action) {
        Toasts::pushToast("toasts_free_speedup_title", "Your builders are ready.", {}, {}, std::move(action));
        // The wait lets the toast slide in before its box is measured.
        client.advance(1.2);
        const std::vector<Ref<rml::Element>> boxes = screen.visibleWithClass("toast");
        EXPECT_EQ(boxes.size(), 1u);
        // EXPECT does not stop the function, and ASSERT cannot be used in a lambda that returns a
        // value, so an empty list has to leave here before front() is called.
        if (boxes.empty())
            return std::vector<std::string>();
        // Brings the toast over the stronghold, wherever the camera has it.
        const gfx::Window& window = gfx::Window::GetInstance();
        const RectF box = boxes.front()->GetRenderedBounds();
        const PointF building = window.deviceToPixels(onScreen(1));
        // Moves the box so that its middle is level with the building. Both are in pixels, which
        // is why the device point was converted first.
        boxes.front()->GetOwnerDocument()->SetProperty("top", fmt::format("{}px", building.y - box.size.h / 2));
        client.frame();
        const RectF moved = boxes.front()->GetRenderedBounds();
        EXPECT_TRUE(moved.contains(building)) << moved.toString();

        tap(1);
        client.advance(0.4);
        std::vector<std::string> opened;
        for (const std::string& name : screen.documents())
            if (name.starts_with("build"))
                opened.push_back(name);
        closeAllNavDocuments();
        // Time for the toast to leave, since the next call expects to find exactly one box.
        client.advance(4);
        return opened;
    };
    // An empty action makes the toast purely informative, so the tap goes through to the
    // stronghold.
    EXPECT_EQ(tapUnderToast({}), std::vector<std::string>{"build_stronghold_upgrade.rml"});

    bool followed = false;
    EXPECT_TRUE(tapUnderToast([&] { followed = true; }).empty()) << "A toast that leads somewhere takes its taps";
    EXPECT_TRUE(followed);
}

// The constant is set after the fixture's scene was loaded, so a second scene is needed to see its
// effect. Only slot 22, where the quarry stands, becomes the gift building; the farm in 21 and the
// empty slot 23 do not.
TEST_F(CitySlotsTest, TheGiftBuildingIsChosenByWhatStandsInItsSlotAtLoad) {
    setConstant("CITY", "GIFT_BUILDING", kQuarry);
    const auto reloaded = make<MapScene>("Reloaded", "city_map_big.xml");
    SceneManager::GetInstance().addScene(reloaded);
    SceneManager::GetInstance().setActiveScene(reloaded);
    EXPECT_TRUE(reloaded->getRenderSlotById(22).as<RenderGiftBuilding>());
    EXPECT_FALSE(reloaded->getRenderSlotById(21).as<RenderGiftBuilding>());
    EXPECT_FALSE(reloaded->getRenderSlotById(23).as<RenderGiftBuilding>());

    // The default scene takes over first, so the extra scene is no longer active when it is shut
    // down.
    SceneManager::ShowDefaultScene();
    reloaded->shutdown();
}

} // namespace
} // namespace veldrane
