/*
 * Feeds made-up touches to a cursor and checks the position, zoom and turn it reports, then checks
 * what a camera does with them. The camera test changes the cursor or the override entity, runs
 * one round of the scene systems by hand and reads the camera afterwards. Entities reach those
 * systems through a static registry. Time moves by the test client's skips, so the long press and
 * the timed transition give the same numbers on each run.
 */
#include "SceneTestFixture.h"
#include "framework/scene/entities/SceneMenuEntities.h"
#include "framework/scene/entities/SceneRegistry.h"
#include "framework/scene/entities/SceneSystems.h"
#include "framework/scene/input/CursorInput.h"
#include "framework/scene/input/SceneLongPressController.h"
#include "platform/input/Input.h"

#include <cmath>
#include <numbers>

namespace veldrane {
namespace {

testing::AssertionResult near(const Vector3f& actual, const Vector3f& expected) {
    // Bounds the length of the difference, so errors on the three axes count together; the text
    // shows the actual position when a check fails.
    return testing::AssertionResult((actual - expected).getLength() < 1e-6) << actual.toString();
}

input::Cursor touches(std::vector<PointF> locations) {
    return {.locations = std::move(locations)};
}

// Two touches opposite each other around a fixed midpoint, the angle in radians. A new angle alone
// is a turn and a new spread alone is a pinch; neither drags, since the midpoint stays at (160,
// 280).
input::Cursor twoFingers(double angle, double spread = 50) {
    const PointF centre(160, 280);
    const Vector2f arm = Vector2f(std::cos(angle), std::sin(angle)) * spread;
    return touches({centre + arm, centre - arm});
}

class CameraControlTest : public SceneTestFixture {
protected:
    static void runSystems() {
        TransformerSystem::onUpdate();
        FollowerSystem::onUpdate();
        SceneCameraFocusSystem::onUpdate();
    }

    // The offset is the low corner of the ground and the size is added to it, so x runs from 100
    // to 1100 and z from -200 to 600.
    Ref<CursorInput> cursor = make<CursorInput>(CursorInputOptions{.contentSize = {1000, 800},
                                                                   .contentOffset = {100, 0, -200},
                                                                   .minZoom = 1,
                                                                   .maxZoom = 3,
                                                                   .minRotation = -0.5,
                                                                   .maxRotation = 0.5,
                                                                   .minRotationThreshold = 0.1,
                                                                   .maxRotationThreshold = 0.4});
};

TEST_F(CameraControlTest, DragsOverTheGroundAndZoomsAboutOnePoint) {
    EXPECT_TRUE(near(cursor->clipPosition({0, 7, 9000}), {100, 7, 600}));
    cursor->forceUpdate(Vector3f(500, 0, 100), 0.5);
    // An empty position sets the zoom and leaves the cursor where it was, at x 500 and z 100.
    cursor->forceUpdate({}, 0.5);
    cursor->onCursorDown(touches({{100, 100}}));
    cursor->onCursorMove(touches({{80, 140}}));
    // At this zoom the drag counts half, and the cursor goes against the finger: 20 to the left
    // adds 10 to x, and 40 more in y takes 20 from z.
    EXPECT_TRUE(near(cursor->getPosition(), {510, 0, 80}));

    cursor->onCursorAdd(twoFingers(0));
    cursor->onCursorMove(twoFingers(0, 200));
    EXPECT_TRUE(near(cursor->getPosition(), {510, 0, 80}));
    cursor->onCursorUp({});
    EXPECT_TRUE(near(cursor->getPosition(), {510, 0, 80}));
    EXPECT_EQ(cursor->getZoomPercentage(), 1);
}

TEST_F(CameraControlTest, TurnsCountBetweenTheThresholdsAndWithinTheLimits) {
    cursor->onCursorDown(twoFingers(0));
    // Each step is measured from the last finger angle that was accepted. 0.06 is under the lower
    // threshold of 0.1 and is not taken as the new base, so 0.12 still counts whole. 1.0 is a jump
    // of 0.88, over 0.4, and is dropped; 0.42 is then 0.3 from 0.12 and counts. 0.72 is clamped to
    // the limit 0.5 but becomes the base, so going back to 0.52 gives 0.5 - 0.2 = 0.3.
    const std::pair<double, double> fingersAndAngle[] = {{0, 0},       {0.06, 0},   {0.12, 0.12}, {1.0, 0.12},
                                                         {0.42, 0.42}, {0.72, 0.5}, {0.52, 0.3}};
    for (const auto& [fingers, angle] : fingersAndAngle) {
        cursor->onCursorMove(twoFingers(fingers));
        EXPECT_NEAR(cursor->getRotationAngle(), angle, 1e-9) << fingers;
    }
    // With no spread both fingers share one point and the line between them has no direction; the
    // angle must survive that.
    cursor->onCursorMove(twoFingers(0, 0));
    cursor->setRotationEnabled(false);
    cursor->onCursorMove(twoFingers(0.3));
    EXPECT_NEAR(cursor->getRotationAngle(), 0.3, 1e-9);

    // With these limits the cursor logs a message and leaves turning off, so the angle stays 0.
    const auto fixed = make<CursorInput>(CursorInputOptions{.minRotation = -4, .maxRotation = 1});
    fixed->onCursorMove(twoFingers(0));
    fixed->onCursorMove(twoFingers(0.3));
    EXPECT_EQ(fixed->getRotationAngle(), 0);
    EXPECT_TRUE(client.logged("skipping feature"));
}

TEST_F(CameraControlTest, ALongPressTakesTheInterfacesDuration) {
    input::Input::GetInstance().setLongPressDuration(0.5);
    SceneLongPressController press;
    press.startTracking({.changedLocation = {10, 68}});
    client.skip(0.25);
    EXPECT_FALSE(press.isLongPressing());
    client.skip(0.25);
    EXPECT_TRUE(press.isLongPressing());
    // The pressed location counts y from the opposite edge of the 568 high screen: 568 - 68 = 500.
    EXPECT_EQ(press.getPressedLoc(), PointF(10, 500));
    press.endTracking();
    EXPECT_FALSE(press.isLongPressing());
}

TEST_F(CameraControlTest, TheCameraFollowsTheCursorUnlessOverridden) {
    const auto camera = make<scenegraph::Camera>();
    const auto entities = make<SceneMenuEntities>(cursor, camera,
                                                  CameraSetup{.angular = std::numbers::pi / 180,
                                                              .minCameraDistance = 100,
                                                              .maxCameraDistance = 400,
                                                              .nearPlaneDistance = 1,
                                                              .farPlaneDistance = 900,
                                                              .maxCameraTilt = 30,
                                                              .minFov = 20,
                                                              .maxFov = 40,
                                                              .defaultCameraPos = Vector3f(500, 0, 0)});
    entities->addRegistryEntries();
    runSystems();
    // Fully zoomed out, the camera stands at the maximum distance of 400 with the full tilt of 30
    // degrees: 400 * sin 30 = 200 up and 400 * cos 30 = 200 * sqrt(3) back.
    EXPECT_TRUE(near(camera->getPosition(), {500, 200, 200 * std::sqrt(3)}));
    EXPECT_TRUE(near(camera->getForward(), {0, -0.5, -std::sqrt(0.75)}));

    const auto carrier = make<scenegraph::Camera>();
    const auto flight = make<SceneEntity>();
    flight->sceneCameraFocus = SceneCameraFocus{.camera = camera, .target = cursor};
    flight->sceneCameraFocusFollower = carrier;
    entities->addOverrideCameraEntity(flight);
    client.expectLog("cannot add override entity");
    // A bare entity is refused with a log line and the flight stays in charge, as the carrier's
    // position below shows.
    entities->addOverrideCameraEntity(make<SceneEntity>());
    cursor->forceUpdate({}, 1);
    runSystems();
    EXPECT_TRUE(near(camera->getPosition(), carrier->getPosition()));
    EXPECT_EQ(camera->getFieldOfView(), 20);

    client.expectLog("cannot remove specified entity");
    entities->removeOverrideCameraEntity(make<SceneEntity>());
    entities->removeOverrideCameraEntity(flight);
    runSystems();
    // Without the override the cursor's zoom of 1 takes effect: the minimum distance of 100 and no
    // tilt, so the height is 0.
    EXPECT_TRUE(near(camera->getPosition(), {500, 0, 100}));

    entities->removeRegistryEntries();
    entities->unload();
    EXPECT_FALSE(SceneRegistry::GetFirstFocusTarget());
    EXPECT_TRUE(SceneRegistry::GetTransformers().empty());
}

TEST_F(CameraControlTest, ATimedTransitionRunsFromItsFirstUpdateAndEndsOnce) {
    int ends = 0;
    const auto entity = make<SceneEntity>();
    entity->timedTransition =
        TimedTransition{.easingFunc = TimedTransition::easing::easeOutCubic, .duration = 2, .onEnd = [&] { ++ends; }};
    SceneRegistry::AddTimedTransition(entity);
    TimedTransitionSystem::onUpdate();
    entity->timedTransition->started = true;
    // The clock starts at the first update after the start, so the second skipped before it is not
    // counted and the value is 0. One of two seconds later it is 1 - 0.5^3 = 0.875, and after the
    // end it holds 1 without calling onEnd again.
    for (const double expected : {0.0, 0.875, 1.0, 1.0}) {
        client.skip(1);
        TimedTransitionSystem::onUpdate();
        EXPECT_DOUBLE_EQ(entity->xvalue, expected);
    }
    EXPECT_EQ(ends, 1);
    EXPECT_DOUBLE_EQ(TimedTransition::easing::easeInOutQuart(0.75), 1 - 8 * std::pow(0.25, 4));
}

} // namespace
} // namespace veldrane
