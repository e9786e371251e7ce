/*
 * Checks visual helpers by their outcome: a test sets up a small page, scene or node, calls the
 * helper, steps the client by frames or seconds, and reads back positions, scroll heights,
 * callbacks or emitters. Each test creates its TestClient first; as a local it is also destroyed
 * last, after the objects built on it. For effects that take time, the amounts passed to advance
 * and frames decide which stage is read, so they belong to the expectation.
 */
#include "framework/render/camera/CameraBehavior.h"
#include "framework/render/effects/ArrowUtils.h"
#include "framework/render/effects/EmitterContainer.h"
#include "framework/render/effects/OcclusionUtils.h"
#include "framework/render/effects/ParallaxScroller.h"
#include "framework/render/effects/ParticleUtils.h"
#include "framework/render/flying/FlyingObjectController.h"
#include "framework/scene/SceneBase.h"
#include "framework/ui/views/PageView.h"
#include "support/Screen.h"
#include "support/TestClient.h"

#include <gtest/gtest.h>

namespace veldrane {

namespace {

// The first 600px block puts "locked" 600px down and makes the content at least 1200px high in a
// 200px viewport. The fog numbers expected below are derived from these heights. The relative
// position makes the page the reference for absolutely positioned children.
constexpr const char* kPage = "<div><div id='page' style='position: relative; height: 200px; overflow-y: auto;'>"
                              "<div style='height: 600px;'/><div id='locked' style='height: 600px;'/>"
                              "<component src='occlusion_fog'/></div></div>";

TEST(FlyingObjects, ARewardReachesItsTargetUnlessItsViewCloses) {
    TestClient client({.game = true});
    Screen screen(client);
    screen.openMarkup("<div id='origin'/><div id='bag' style='position: absolute; left: 200px; top: 500px; width: "
                      "32px; height: 32px;'/>");
    std::vector<int> steps;
    const auto launch = [&] {
        const Value animations = Value::list({
            {{"anim", "ExplosionFlyingObjectAnimation"}, {"duration", 0.2}, {"randomOffset", 5}},
            {{"anim", "GoToTargetFlyingObjectAnimation"},
             {"duration", 0.2},
             {"targetId", "bag"},
             {"scaleToTarget", true}},
            {{"anim", "PulseFlyingObjectAnimation"}, {"delay", 1}, {"duration", 0.05}, {"brightness", 2}},
        });
        const Value onStep = Value::function([&](Arguments step) { steps.push_back(step[0].integer()); });
        PageView::Load(FlyingObjectController::kView,
                       {{"animationList", animations},
                        {"imageSrc", "icon_gold.svg"},
                        {"sourceId", "origin"},
                        {"count", 3},
                        {"stepCompleteCallback", onStep}},
                       FlyingObjectController::kDocument);
    };
    launch();
    client.advance(0.8);
    // The first two animations take 0.4 s together and the third waits 1 s, so at 0.8 s the
    // objects rest on the bag: left edge 200, bottom edge 500 + 32 = 532.
    const RectF landed = screen.find("flying_objects")->GetFirstChild()->GetRenderedBounds();
    EXPECT_NEAR(landed.left(), 200, 1);
    EXPECT_NEAR(landed.bottom(), 532, 1);
    client.advance(1);
    // Three objects go through three animations, yet the callback arrives three times and not
    // nine: it counts finished steps, not objects.
    EXPECT_EQ(steps, (std::vector{1, 2, 3}));
    EXPECT_FALSE(screen.isOpen(FlyingObjectController::kDocument));

    launch();
    client.advance(0.1);
    // This cuts into the first 0.2 s animation. The 2 s that follow would cover the whole chain,
    // so a count still at 3 shows that closing the document ended the callbacks.
    screen.document(FlyingObjectController::kDocument)->Close();
    client.advance(2);
    EXPECT_EQ(steps.size(), 3u);
}

TEST(OcclusionUtils, LimitsThePageOnlyForTheNewestCall) {
    TestClient client;
    Screen screen(client);
    const auto fog = make<OcclusionUtils>(*screen.openMarkup(kPage));
    const double whole = screen.find("page")->GetScrollHeight();
    fog->showFogEffect({"locked"}, "page");
    // No frame runs between the two calls, so the first must not apply its limit late. Half a
    // second passes before the check to give it the chance.
    fog->showFogEffect({}, "page");
    client.advance(0.5);
    EXPECT_GE(screen.find("page")->GetScrollHeight(), 1200);
    EXPECT_FALSE(screen.isVisible("occlusion_fog"));

    fog->showFogEffect({"locked"}, "page");
    client.frames(2);
    // The limit lies 100px below the top of the locked element, 600 + 100 = 700, and the fog
    // starts 60px above that top, 600 - 60 = 540.
    EXPECT_EQ(screen.find("page")->GetScrollHeight(), 700);
    EXPECT_EQ(screen.find("occlusion_fog")->GetNumberProperty("top"), 540);
    fog->showFogEffect({}, "page");
    // Lifting the limit takes effect within the call, without a frame in between.
    EXPECT_EQ(screen.find("page")->GetScrollHeight(), whole);
}

TEST(ParallaxScroller, TheBackgroundScrollsAtItsShare) {
    TestClient client;
    Screen screen(client);
    screen.openMarkup(kPage);
    const auto page = screen.find("page");
    ParallaxScroller::WithImage(*page, {"icon_map.svg"}, 0.5);
    page->SetScrollTop(400);
    client.frames(10);
    // Half of 400 is 200. The background is a sibling in front of the page, not a child, so the
    // page's own scrolling does not carry it along.
    EXPECT_NEAR(page->GetPreviousSibling()->GetScrollTop(), 200, 1);
}

TEST(CameraBehavior, RunsItsQueueAndComesToRest) {
    TestClient client;
    const auto scene = make<SceneBase>("Dungeon");
    CameraBehavior behavior(*scene);
    // The duration is text in milliseconds, while updates are given in seconds. After 0.1 s the
    // camera is still displaced by 8; after 0.1 + 0.11 = 0.21 s the 200 ms are over and it must be
    // back exactly at the origin.
    behavior.pushShakeBehavior({{"behavior", "shake"}, {"duration", "200"}});
    behavior.startShakeBehaviors(0);
    client.frame();
    behavior.updateCameraBehavior(0.1);
    EXPECT_NEAR(scene->getCamera()->getPosition().getLength(), 8, 1e-9);
    behavior.updateCameraBehavior(0.11);
    EXPECT_EQ(scene->getCamera()->getPosition(), Vector3f());
    EXPECT_FALSE(behavior.isRunning());
}

TEST(ArrowUtils, MovesBetweenParentsWithTheDefaultOffset) {
    TestClient client;
    const auto first = make<scenegraph::Node>(), second = make<scenegraph::Node>();
    const ArrowUtils::ArrowData data{
        .texture = "icon_map.svg", .scale = 1, .offset = {{"default", {5, 0}}}, .targetId = "farm"};
    // The inner call runs first and creates the arrow under "first"; the outer call is handed that
    // arrow and moves it to "second".
    const auto arrow = ArrowUtils::setupArrow(second, ArrowUtils::setupArrow(first, {}, data, true), data, true);
    EXPECT_TRUE(first->getChildren().empty());
    // The offsets hold no entry for "farm", so the default applies: x is 5, and y is 0 plus the
    // height of the sprite.
    EXPECT_EQ(arrow->getPosition(), Vector3f(5, arrow->getSprite()->getDimensions().h, 0));
    EXPECT_FALSE(ArrowUtils::setupArrow(second, arrow, data, false));
    EXPECT_TRUE(second->getChildren().empty());
}

TEST(ParticleUtils, EndsOnlyTheEmittersThatItStarted) {
    TestClient client;
    client.writeContent("spark.pex", R"({"rate": 30})");
    const auto context = ParticleUtils::cxt();
    const int started = ParticleUtils::triggerOnVolume(10, 10, 50, 50, "spark.pex");
    // This emitter lives in the same context but was not created through ParticleUtils, so
    // killEmitters has to leave it running.
    const int foreign = context->createEmitter("spark.pex");
    EXPECT_EQ(ParticleUtils::triggerOnElementCenter({}, "spark.pex"), -1);
    EXPECT_TRUE(context->hasEmitter(started));
    ParticleUtils::killEmitters();
    EXPECT_FALSE(context->hasEmitter(started));
    EXPECT_TRUE(context->hasEmitter(foreign));
}

TEST(EmitterContainer, HoldsOneEmitterOfAnEffectAndNoneOnceUnloaded) {
    TestClient client;
    client.writeContent("spark.pex", R"({"rate": 30})");
    const auto context = make<scenegraph::ParticleContext>();
    EmitterContainer container(context);
    container.createEmitterForEffect("spark.pex", {});
    container.createEmitterForEffect("spark.pex", {});
    EXPECT_TRUE(context->hasEmitter(0));
    container.unload();
    // Once unloaded, the container ignores further requests: emitter 0 is gone and no emitter 1
    // takes its place.
    container.createEmitterForEffect("spark.pex", {});
    EXPECT_FALSE(context->hasEmitter(0));
    EXPECT_FALSE(context->hasEmitter(1));
}

} // namespace

} // namespace veldrane
