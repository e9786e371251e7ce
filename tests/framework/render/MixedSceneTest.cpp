/*
 * Runs a scene that mixes world sprites with document elements under one scrolling camera, and
 * checks that both stay aligned. The fixture loads the layers "labels" and "sprites" under the
 * root and begins the scene; tests then load children into a layer by its id, scroll or touch, let
 * frames pass and compare. World y falls towards the bottom while document y grows, so expected
 * positions are converted through the camera. The last test does without the fixture, because it
 * needs a filled navigation stack before its page opens.
 */
#include "framework/render/camera/SceneOcclusionUtils.h"
#include "framework/render/documents/AnchoredRenderables.h"
#include "framework/render/documents/MixedRenderer.h"
#include "framework/render/documents/ReplayableSceneRenderable.h"
#include "framework/render/sprites/Backgrounds.h"
#include "framework/render/sprites/NodeRenderables.h"
#include "framework/render/sprites/PooledSpriteRenderable.h"
#include "framework/scene/SceneManager.h"
#include "framework/scene/navigation/UINavScene.h"
#include "platform/app/ZRNotificationCenter.h"
#include "platform/gfx/Window.h"
#include "platform/input/Input.h"
#include "platform/scenegraph/graph/SpriteNode.h"
#include "support/Screen.h"
#include "support/TestClient.h"

#include <gtest/gtest.h>

namespace veldrane {

namespace {

// Members are built in the order of their declaration, before the constructor body runs: the
// client comes first, the bar exists before the root whose callback uses it, and the renderer is
// given the finished root. Destruction runs the other way round, so the client outlives them all.
class MixedSceneTest : public testing::Test {
protected:
    explicit MixedSceneTest(double content_scale = 1) {
        gfx::Window::GetInstance().configure({.contentScale = content_scale});
        SceneManager::GetInstance().addScene(make<SceneBase>("Home"));
        // Home is made active before the root scene begins, so that there is a scene to return to
        // when the renderer is cleaned up.
        SceneManager::GetInstance().setActiveScene("Home");
        renderer->initialize();
        renderer->buildOrthographicCamera(320, 3000, 320, 568)
            .buildOrthographicCameraScroller({320, 568, 0, -3000, 320, 3000})
            .buildCameraLayoutService({0, 0, 0});
        // A camera position is the centre of the view. With a view 568 high, y = -284 shows the
        // world from 0 down to -568, so at this position world y = -300 appears at document y =
        // 300.
        renderer->getScroller()->scrollTo({160, -284, 0});
        renderer->loadAll(Renderer::ID::ROOT,
                          {bar,
                           {"labels", make<DocumentRenderable>(DocumentProps{.ref = "anchored_layer.rml"})},
                           {"sprites", make<SpriteSceneLayerRenderable>()}});
        root->beginScene();
        // The layers get two frames to settle before a test loads anything into them.
        client.frames(2);
    }

    scenegraph::Camera& camera() const { return *root->getScene()->getCamera(); }

    TestClient client{{.game = true}};
    Screen screen{client};
    Ref<TopNavBar> bar = make<TopNavBar>("Research");
    Ref<ReplayableSceneRenderable> root = make<ReplayableSceneRenderable>(
        ReplayableSceneProps{"Tree", "Research", [this](const Value& title) { bar->updatePageTitle(title); }});
    Ref<MixedRenderer> renderer = make<MixedRenderer>(root);
};

TEST_F(MixedSceneTest, ATipStaysOnItsWorldPointThroughAFling) {
    // The point lies at document y 330 when the camera is at its starting position.
    const Vector3f point{160, -330, 0};
    const auto tip = make<AnchoredTip>("Hold the line", AnchoredProps{.world_top = point});
    const auto fog = make<AnchoredFog>();
    renderer->loadAll("labels", {tip, fog,
                                 make<AnchoredButton>("Reset", AnchoredProps{.world_top = Vector3f(160, -100, 0),
                                                                             .world_left = Vector3f(110, -116, 0)})});
    renderer->loadById("sprites", make<SpriteRenderable>(SpriteProps{.world_center = Vector3f(160, -280, 0),
                                                                     .texture = "icon_castle.svg",
                                                                     .dimensions = SizeF(80, 80)}));
    const auto occlusion = make<SceneOcclusionUtils>(renderer->getScroller(), fog);
    EXPECT_FALSE(screen.isVisible("occlusion_fog"));
    // The fog is loaded but stays hidden until an occlusion is set. The edge at -400 is inside the
    // starting view, so one frame is enough to show it.
    occlusion->occlude(Vector3f(0, -400, 0), {});
    client.frame();
    EXPECT_TRUE(screen.isVisible("occlusion_fog"));
    EXPECT_EQ(screen.text("tip_value"), "Hold the line");

    input::Input& finger = input::Input::GetInstance();
    finger.touchDown({160, 250});
    // Five moves of 20 drag the finger from 250 to 150, one frame apart, so that the scroller sees
    // a speed and not a single jump. Dragging up takes the camera down from -284.
    for (double y = 230; y >= 150; y -= 20) {
        client.frame();
        finger.touchMove({160, y});
    }
    finger.touchUp({160, 150});
    client.frame();
    const double released = camera().getPosition().y;
    EXPECT_LT(released, -340);
    // Nothing touches the screen any more, so a further drop in y is the fling itself. The tip is
    // then compared with the camera's current position, which also holds it to its point after the
    // release.
    client.advance(0.2);
    EXPECT_LT(camera().getPosition().y, released);
    EXPECT_NEAR(tip->getElement()->GetAbsoluteTop(), camera().worldToDocument(point).y, 1);
}

/// Documents lay out and scroll in pixels, so the anchored elements must land on their world points at any content
/// scale, before and after the camera pans.
class MixedSceneAtContentScaleTwo : public MixedSceneTest {
protected:
    // TEST_F constructs its fixture without arguments, so another content scale needs a class of
    // its own.
    MixedSceneAtContentScaleTwo() : MixedSceneTest(2) {}
};

TEST_F(MixedSceneAtContentScaleTwo, AnchoredElementsSitOnTheirWorldPoints) {
    const Vector3f top{160, -330, 0};
    const Vector3f left{110, -116, 0};
    const auto tip = make<AnchoredTip>("Hold the line", AnchoredProps{.world_top = top});
    const auto button =
        make<AnchoredButton>("Reset", AnchoredProps{.world_top = Vector3f(160, -100, 0), .world_left = left});
    renderer->loadAll("labels", {tip, button});
    // The expected values use the camera's actual position, not the requested one, so the check
    // stays valid even if the scroller stops short of a target. The two frames let the camera and
    // then the layout catch up.
    for (const Vector3f& at : {Vector3f(160, -284, 0), Vector3f(160, -420, 0), Vector3f(160, -200, 0)}) {
        renderer->getScroller()->scrollTo(at);
        client.frames(2);
        SCOPED_TRACE(at.y);
        EXPECT_NEAR(tip->getElement()->GetAbsoluteTop(), camera().worldToDocument(top).y, 1);
        EXPECT_NEAR(button->getElement()->GetAbsoluteLeft(), camera().worldToDocument(left).x, 1);
    }
}

TEST_F(MixedSceneTest, FarLabelsWaitForTheCameraAndTheCleanupReleasesEverything) {
    const auto seen = make<AnchoredTip>("near", AnchoredProps{.world_top = Vector3f(160, -1500, 0)});
    const auto unseen = make<AnchoredTip>("far", AnchoredProps{.world_top = Vector3f(160, -2900, 0)});
    // A deferred label gets no element until the camera comes near it. The starting view ends at
    // -568, so five frames must not build the one at -1500.
    seen->setDeferred(true);
    unseen->setDeferred(true);
    bool cleaned = false;
    unseen->bindEvent(BasicRenderable::EVENT::CLEANUP, [&] { cleaned = true; });
    renderer->loadAll("labels", {seen, unseen});
    client.frames(5);
    EXPECT_FALSE(seen->getElement());

    // The view now spans -1400 ± 284, that is -1116 to -1684. It contains -1500, which lands at
    // 284 + 100 = 384 from the top, while -2900 remains far outside.
    renderer->getScroller()->scrollTo({160, -1400, 0});
    client.frames(6);
    ASSERT_TRUE(seen->getElement());
    EXPECT_NEAR(seen->getElement()->GetAbsoluteTop(), 384, 1);
    EXPECT_FALSE(unseen->getElement());

    // Holding the scene here keeps it alive through the cleanup, so that its documents and layers
    // can still be counted afterwards.
    const Ref<MixedScene> scene = root->getScene();
    renderer->cleanup();
    // The cleanup event also reaches the label that never got an element.
    EXPECT_TRUE(cleaned);
    EXPECT_TRUE(scene->getDocuments().empty());
    EXPECT_EQ(scene->getNumLayers(), 0);
    EXPECT_EQ(SceneManager::GetInstance().getActiveSceneName(), "Home");
}

TEST_F(MixedSceneTest, APooledSpriteIsPressedAndComesBackPlain) {
    const auto pool = make<PooledSpriteRenderable::Pool>();
    // This sprite is scaled, rotated and tinted on purpose: these are the values that must not
    // leak to the next user of the same instance.
    const auto first = make<PooledSpriteRenderable>(SpriteProps{.scale = Vector3f(2, 2, 1),
                                                                .rotation = Quaternion(Vector3f(0, 0, 1), 1),
                                                                .tint = ColorB(255, 0, 0)},
                                                    pool);
    renderer->loadById("sprites", first);
    client.frames(3);
    const Ref<SpriteRenderable> instance = first->getInstance();
    ASSERT_TRUE(instance);
    // Unloading hands the instance back to the pool. It has to happen before the second sprite
    // loads, or the pool would have nothing to reuse.
    renderer->unload(first);

    const auto second = make<PooledSpriteRenderable>(
        SpriteProps{.world_center = Vector3f(100, -300, 0), .dimensions = SizeF(40, 40)}, pool);
    renderer->loadById("sprites", second);
    client.frames(3);
    ASSERT_EQ(second->getInstance(), instance);
    const auto sprite = instance->getZrObject<scenegraph::SpriteNode>()->getSprite();
    // The second sprite sets no tint, scale or rotation, so white, 1 and the identity show that
    // the old values were reset and not merely overwritten.
    EXPECT_EQ(sprite->getTint(), ColorB(255, 255, 255));
    EXPECT_EQ(sprite->getScale(), Vector3f(1, 1, 1));
    EXPECT_EQ(sprite->getRotation(), Quaternion());

    int presses = 0;
    second->setupOnCursorPress([&] { ++presses; });
    // The sprite is 40 wide and high around (100, -300), which the starting camera shows at x 80
    // to 120 and y 280 to 320. The first tap hits its centre; the second, at x = 200, is 80 past
    // its right edge and must not count.
    input::Input::GetInstance().tap({100, 300});
    input::Input::GetInstance().tap({200, 300});
    client.frame();
    EXPECT_EQ(presses, 1);
}

TEST_F(MixedSceneTest, TheBarFollowsTheStackAndPostsBack) {
    client.writeContent("detail.rml", "<rml><body/></rml>");
    // The pushed document's title replaces the one in the bar, and popping the document brings
    // back the title of the scene below it.
    pushDocument("detail.rml", {{"title", "Archery"}});
    EXPECT_EQ(screen.text("bar_title"), "Archery");
    popDocument();
    EXPECT_EQ(screen.text("bar_title"), "Research");

    int backs = 0;
    const Connection observer =
        ZRNotificationCenter::GetInstance().addObserver(TopNavBar::EVENT_BACK_CLICKED, [&] { ++backs; });
    screen.tap("nav_back_btn");
    EXPECT_EQ(backs, 1);
}

TEST_F(MixedSceneTest, ALockedBackgroundFollowsTheCameraAndWrongChildrenAreRefused) {
    const auto background = make<LockedBackground>(TiledBackgroundProps{.world_top_left = {0, 0, 0},
                                                                        .world_bottom_right = {320, -600, 0},
                                                                        .center_image = "icon_map.svg",
                                                                        .row_count = 3});
    renderer->loadById("sprites", background);
    renderer->getScroller()->scrollTo({160, -900, 0});
    client.frames(2);
    // Of the three rows, index 1 is the middle one, and its centre follows the camera to -900
    // although the configured area ends at -600.
    EXPECT_NEAR(background->center_bgs.at(1)->getNode()->getPosition().y, -900, 1e-6);

    // The messages are announced before the calls that cause them. The sprite layer refuses a
    // document element, and the root refuses a second child called "labels" because the fixture
    // has already loaded one.
    client.expectLog("invalid child type AnchoredFog");
    client.expectLog("id already exist labels");
    client.expectLog("failed to add child");
    renderer->loadById("sprites", make<AnchoredFog>());
    renderer->loadById(Renderer::ID::ROOT, make<BasicRenderableProxy>(), "labels");
}

TEST_F(MixedSceneTest, ParallaxRowsCoverTheAreaAndMoveByTheirShareOfTheCamera) {
    const auto background = make<ParallaxBackground>(ParallaxBackgroundProps{
        .world_top_left = {0, 0, 0},
        .world_bottom_right = {320, -640, 0},
        .image_infos = {{.texture = "icon_map.svg"}, {.texture = "icon_map.svg", .pscale = Vector3f(0, 0.8, 0)}}});
    renderer->loadById("sprites", background);
    renderer->getScroller()->scrollTo({160, -1000, 0});
    client.frames(2);
    const auto sprites = background->getChildren();
    // Two images in three rows make six sprites, stored row by row, so neighbouring indexes such
    // as 2 and 3 share a row and differ in the image.
    ASSERT_EQ(sprites.size(), 6u);
    const auto heightOf = [&](int index) { return sprites[index].as<SpriteRenderable>()->getNode()->getPosition().y; };
    // Two rows of 320 cover the 640 of the area; this additional row sits above it, with its
    // centre at 0.49 * 320 = 156.8.
    EXPECT_NEAR(heightOf(0), 0.49 * 320, 1e-6);
    EXPECT_NEAR(heightOf(2), -160, 1e-6);
    // Without a pscale, the image at index 2 stays at its world height of -160. This one moves by
    // 0.8 of the camera's y, 0.8 * -1000 = -800, and ends at -960.
    EXPECT_NEAR(heightOf(3), -160 - 800, 1e-6);
}

TEST_F(MixedSceneTest, ALinkIsStretchedBetweenItsEnds) {
    const auto link = make<SpriteLinkRenderable>(
        SpriteProps{.texture = "icon_map.svg", .link = {.from = {100, -300, 0}, .to = {160, -220, 0}, .width = 10}});
    renderer->loadById("sprites", link);
    client.frame();
    const auto covers = [&](const Vector3f& point) { return link->hitTest(camera(), camera().worldToScreen(point)); };
    // These two points lie on the axis, 5 and 95 along it.
    EXPECT_TRUE(covers({103, -296, 0}));
    EXPECT_TRUE(covers({157, -224, 0}));
    // This point is inside the bounding box of the link but about 43 away from its axis, so it
    // tells a rotated strip from a plain rectangle. The next one is on the axis but 10 past the
    // end.
    EXPECT_FALSE(covers({157, -296, 0}));
    EXPECT_FALSE(covers({166, -212, 0}));
}

TEST(ReplayableScene, GivesTheNavigationItsPagesBackUnlessItClosedThem) {
    TestClient client({.game = true});
    client.writeContent("detail.rml", "<rml><body/></rml>");
    SceneManager& scenes = SceneManager::GetInstance();
    scenes.initializeManagedScenes();
    scenes.setActiveScene(make<SceneBase>("Home"));
    const Ref<UINavScene> navigation = UINavScene::GetInstance();
    navigation->pushDocument("detail.rml", {{"unit", "archer"}});

    Ref<ReplayableSceneRenderable> page;
    // Both variables live outside openPage, because the close handler captures the renderer by
    // reference and runs after openPage has returned.
    Ref<MixedRenderer> renderer;
    const auto openPage = [&] {
        page = make<ReplayableSceneRenderable>(ReplayableSceneProps{"Tree", "Research"});
        renderer = make<MixedRenderer>(page);
        renderer->initialize();
        page->getScene()->bindEvent("onCloseNavScene", [&] { renderer->cleanup(); });
        page->beginScene();
        // The stack is emptied once the page has begun, so whatever the navigation shows later
        // must come from what the page kept.
        navigation->closeAllDocuments();
    };
    openPage();
    // An ordinary cleanup puts the document back with its parameters and makes the navigation
    // scene active again.
    renderer->cleanup();
    client.frames(2);
    EXPECT_EQ(scenes.getActiveSceneName(), "UINav");
    ASSERT_EQ(navigation->getStackSize(), 1);
    EXPECT_EQ(navigation->getNavStackState()[0].params["unit"_k], "archer");

    openPage();
    // Closing raises onCloseNavScene, whose handler runs the same cleanup. This time the kept
    // documents are dropped and Home becomes active.
    page->closeNavScene();
    client.frames(2);
    EXPECT_EQ(navigation->getStackSize(), 0);
    EXPECT_EQ(scenes.getActiveSceneName(), "Home");
}

} // namespace

} // namespace veldrane
