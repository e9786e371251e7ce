/*
 * Checks how cameras turn world points into window and document points and back, and how scrollers
 * turn gestures into camera positions. A scroller keeps its own position and zoom level, changed
 * by cursor calls, by scrollTo and by update; setCameraPosition then carries them over to the
 * camera. Tests that read the camera therefore call it first, while others ask the scroller
 * directly. Window points run upwards, cursor and document points downwards, which explains the
 * turned signs in many of the expected values.
 */
#include "platform/scenegraph/SceneFixture.h"
#include "platform/scenegraph/camera/Scrollers.h"

#include <functional>

namespace veldrane::scenegraph {
namespace {

class Cameras : public SceneFixture {
protected:
    // The area reaches from -1000 to 1000 both ways around a view of 320 by 568. Camera and
    // scroller have limits of their own: the scroller's zoom level grows as one zooms in, while
    // the camera's factor grows with the part of the world in view, so level 2 stands for a factor
    // of 0.5.
    Ref<OrthoScroller> cityScroller() {
        camera.setOrthographic({320, 568});
        camera.setMaxOrthoSize({2000, 2000});
        camera.setMinOrthoZoomFactor(0.6);
        return make<OrthoScroller>(scene->getCamera(), RectF(0, 0, 320, 568), RectF(-1000, -1000, 2000, 2000),
                                   ScrollOptions{.zooming = true, .minZoom = 0.85, .maxZoom = 2});
    }

    // Moves one finger within 0.05 seconds and lifts it after the pause. With no pause the speed
    // at the end is the way divided by 0.05; with a long one the finger counts as resting.
    static void swipe(GestureScroller& scroller, Vector2f by, double pause) {
        scroller.processCursorsDown({{100, 100}}, 0);
        scroller.processCursorsMoved({PointF(100, 100) + by}, 0.05);
        scroller.processCursorsUp(0.05 + pause);
    }
};

TEST_F(Cameras, ConvertBothWaysAmongWorldWindowAndDocument) {
    gfx::Window::GetInstance().configure({.contentScale = 2});
    camera.setOrthographic({160, 284});
    camera.setPosition({1000, 500, 0});
    // Four times 160 by 284 is shown in a window of 320 by 568, so a world unit is half a window
    // unit.
    camera.setOrthoZoomFactor(4);
    // The point lies 20 and 40 from the camera, thus 10 and 20 from the window's middle at 160,
    // 284. In the document y runs down and the scale of 2 applies: 568 - 304 = 264, doubled to
    // 528. The depth of 9 is lost on the way and comes back as 0.
    EXPECT_NEAR((camera.worldToWindow({1020, 540, 9}) - PointF(170, 304)).getLength(), 0, 1e-6);
    EXPECT_NEAR((camera.worldToDocument({1020, 540, 9}) - PointF(340, 528)).getLength(), 0, 1e-6);
    EXPECT_TRUE(isNear(*camera.documentToWorld({340, 528}), {1020, 540, 0}));

    camera.setPerspective(40, {}, 1, 5000);
    const Plane ground({0, 1, 0}, 0);
    // The last eye looks straight down, where the view direction is parallel to the y axis and the
    // camera's sideways direction cannot come from that axis.
    for (const Vector3f& eye : {Vector3f(300, 300, 300), Vector3f(-200, 100, -400), Vector3f(0, 500, 0)}) {
        camera.lookAt(eye, {});
        EXPECT_NEAR((camera.worldToWindow({}) - PointF(160, 284)).getLength(), 0, 1e-6);
        EXPECT_TRUE(isNear(*camera.windowToWorld(camera.worldToWindow({30, 0, -20}), ground), {30, 0, -20}));
    }
    camera.lookAt({0, 10, 100}, {0, 10, 0});
    // The camera looks level from a height of 10, and a point above the window's middle looks up
    // from there. Its ray does not meet the ground, so the result is empty.
    EXPECT_FALSE(camera.windowToWorld({160, 560}, ground));
}

TEST_F(Cameras, AFloorThatRunsBehindAPerspectiveCameraIsStillDrawn) {
    camera.setPerspective(60, {}, 1, 5000);
    camera.lookAt({0, 100, 100}, {0, 0, -200});
    // Laid flat, the floor passes under the camera, so some of its corners are behind it. They
    // cannot be projected as they are: the floor has to be cut in front of the camera, not dropped
    // or turned inside out.
    const auto floor = square(kGreen, {}, 1000);
    floor->setRotation(Quaternion({1, 0, 0}, -1.5707963));
    layer->addChild(floor);
    // Stands wholly behind the camera, so no red may appear, not even mirrored into the dark part
    // above the horizon.
    layer->addChild(square(kRed, {0, 150, 300}, 500));
    EXPECT_EQ(colorAt(160, 284), kGreen);
    EXPECT_EQ(colorAt(160, 560), kBlack);
}

TEST_F(Cameras, ADragMovesTheCameraAndOnlyAFlingGlidesOn) {
    const auto scroller = cityScroller();
    swipe(*scroller, {30, 40}, 0.5);
    EXPECT_FALSE(scroller->isScrolling());
    scroller->setCameraPosition();
    // The world follows the finger: dragging 30 to the right moves the camera 30 to the left, and
    // dragging 40 down moves it 40 up.
    EXPECT_TRUE(isNear(camera.getPosition(), {-30, 40, 0}));

    scroller->setDecelerateDuration(2.4);
    scroller->setDecelerateVelocityScale(0.3);
    swipe(*scroller, {-30, 0}, 0);
    // The finger moves at -30 / 0.05 = -600 a second, and the scale of 0.3 leaves -180.
    EXPECT_NEAR(scroller->getScrollVelocity().x, -180, 1e-6);
    // 80 frames last about 2.67 seconds, longer than the glide of 2.4. The swipe itself brings x
    // from -30 to 0, and the glide then adds a third of 180 * 2.4, which is 144.
    for (int frame = 0; frame < 80; ++frame)
        scroller->update(1.0 / 30);
    EXPECT_FALSE(scroller->isScrolling());
    EXPECT_TRUE(isNear(scroller->getPosition(), {144, 40, 0}));

    GestureScroller::SetInertiaEnabled(false);
    swipe(*scroller, {-30, 0}, 0);
    EXPECT_FALSE(scroller->isScrolling());
}

TEST_F(Cameras, TheViewKeepsToItsAreaAndZoomLimits) {
    const auto scroller = cityScroller();
    scroller->setTopOffset(50);
    scroller->scrollTo({5000, 5000, 0});
    // The view's centre stops half a view before the edge: 1000 - 160 = 840 across, and 1000 - 284
    // = 716 up, to which the top offset adds 50.
    EXPECT_TRUE(isNear(scroller->getPosition(), {840, 766, 0}));

    // The fingers go from 20 to 30 apart, so the level is multiplied by 1.5.
    scroller->processCursorsDown({{100, 100}, {120, 100}}, 0);
    scroller->processCursorsMoved({{95, 100}, {125, 100}}, 0.1);
    EXPECT_DOUBLE_EQ(scroller->getZoomLevel(), 1.5);
    scroller->processCursorsScrolled({0, 10});
    scroller->setCameraPosition();
    // The wheel takes the level to its maximum of 2, a factor of 0.5, but the camera's own minimum
    // of 0.6 stops it earlier.
    EXPECT_DOUBLE_EQ(camera.getOrthoZoomFactor(), 0.6);
    scroller->processCursorsMagnified(-5);
    EXPECT_DOUBLE_EQ(scroller->getZoomLevel(), 0.85);

    // Goes beyond the scroller's smallest level, up to the camera's largest size. The height
    // reaches 2000 first, at 2000 / 568, before the width would at 2000 / 320.
    scroller->scrollToZoomFactor({}, 100);
    scroller->setCameraPosition();
    EXPECT_DOUBLE_EQ(camera.getOrthoZoomFactor(), 2000.0 / 568);
}

TEST_F(Cameras, AContentScrollerScalesItsPositionWithTheZoom) {
    const auto scroller = make<ContentScroller>(SizeF(), SizeF(1000, 500), ScrollOptions{.zooming = true});
    scroller->scrollTo({100, 900}, false, 2);
    // The target is given for level 1 and doubled to 200, 1800. The content is then 1000 high and
    // the view has no size, so y stops at 1000.
    EXPECT_EQ(scroller->getScrollPosition(), PointF(200, 1000));
    scroller->scrollTo({300, 300}, true);
    // The animated move is still under way after 0.1 seconds and has ended after 1.1. It names no
    // level and ends at 300, 300, so the earlier doubling no longer applies.
    scroller->update(0.1);
    EXPECT_TRUE(scroller->isScrolling());
    scroller->update(1);
    EXPECT_EQ(scroller->getScrollPosition(), PointF(300, 300));
}

TEST_F(Cameras, APerspectiveScrollerHoldsTheCameraOverTheViewsCentreAndNearerWhenZoomedIn) {
    const auto camera = make<Camera>();
    camera->setPerspective(10, 0.5, 10, 10000);
    // An area from (-500, -1000) to (500, 1000), and a view of 200 by 400 at zoom level 1.
    const auto scroller = make<PerspectiveScroller>(camera, SizeF(200, 400), RectF(-500, -1000, 1000, 2000),
                                                    ScrollOptions{.zooming = true, .minZoom = 0.8, .maxZoom = 1});
    scroller->setZoomOffset({0, 0, 240});
    scroller->setCameraPosition();
    // Half the view in from the corner: -500 + 100 across and 1000 - 200 down from the top.
    EXPECT_EQ(camera->getPosition(), Vector3f(-400, 800, 240)) << "at the top left, y up";

    const Vector3f target{100, -300, 0};
    // worldToScroll gives the scroll position that brings the target to the middle of the view at
    // the level named, so both calls must use the same level.
    scroller->scrollTo(scroller->worldToScroll(target, 1), false, 1);
    scroller->setCameraPosition();
    EXPECT_EQ(camera->getPosition(), Vector3f(100, -300, 240));

    scroller->zoomTo(0.8);
    scroller->setCameraPosition();
    // The distance is divided by the level: 240 / 0.8 = 300.
    EXPECT_FLOAT_EQ(camera->getPosition().z, 300) << "zoomed out, farther off";
    scroller->scrollTo({5000, 5000}, false, 1);
    scroller->setCameraPosition();
    EXPECT_EQ(camera->getPosition(), Vector3f(400, -800, 240)) << "kept to the area";
}

/// The wheel and a trackpad's pinch zoom about the pointer, and two fingers about their middle: what lies under it
/// stays there, in and out again, over the city's and the world map's flat view as over the realm's view from above.
/// Without a place the wheel zooms about the view's middle.
TEST_F(Cameras, TheWheelAndThePinchZoomAboutThePointer) {
    // Pointers are counted from the top and window points from the bottom, hence the flip by the
    // window's height.
    const auto under = [&](PointF device) {
        const SizeF window = gfx::Window::GetInstance().getFrame().size;
        return *camera.windowToWorld({device.x, window.h - device.y});
    };
    // Both views start between their zoom limits, so that zooming in and out can both take effect.
    // The returned function keeps its own reference to the scroller. The two are wrapped as
    // std::function because lambdas differ in type and the list below needs one type.
    const auto flat = [&]() -> std::pair<Ref<GestureScroller>, std::function<void()>> {
        const auto scroller = cityScroller();
        scroller->scrollTo({100, 50, 0}, 1.2);
        return {scroller, [scroller] { scroller->setCameraPosition(); }};
    };
    const auto fromAbove = [&]() -> std::pair<Ref<GestureScroller>, std::function<void()>> {
        camera.setPerspective(10, {}, 10, 100000);
        const auto scroller =
            make<PerspectiveScroller>(scene->getCamera(), SizeF(320, 568), RectF(-5000, -5000, 10000, 10000),
                                      ScrollOptions{.zooming = true, .minZoom = 0.8, .maxZoom = 1});
        scroller->setZoomOffset({0, 0, 3000});
        scroller->scrollTo(scroller->worldToScroll({300, -200, 0}, 0.85), false, 0.85);
        return {scroller, [scroller] { scroller->setCameraPosition(); }};
    };
    for (const auto& [name, view] :
         {std::pair{"flat", std::function(flat)}, std::pair{"from above", std::function(fromAbove)}}) {
        SCOPED_TRACE(name);
        const auto [scroller, place] = view();
        place();
        for (const PointF pointer : {PointF(40, 60), PointF(300, 500), PointF(160, 284)}) {
            SCOPED_TRACE(pointer.toString());
            // Measured anew for each pointer, as the view goes on from where the last pointer left
            // it.
            const Vector3f before = under(pointer);
            const auto stays = [&](const char* how) {
                place();
                EXPECT_TRUE(isNear(under(pointer), before))
                    << how << ": " << under(pointer).toString() << " was " << before.toString();
            };
            const double zoom = scroller->getZoomLevel();
            scroller->processCursorsScrolled({0, 1}, pointer);
            EXPECT_GT(scroller->getZoomLevel(), zoom);
            stays("the wheel");
            scroller->processCursorsMagnified(-0.5, pointer);
            EXPECT_LT(scroller->getZoomLevel(), zoom);
            stays("a trackpad's pinch");
            const double pinched = scroller->getZoomLevel();
            scroller->processCursorsDown({pointer - PointF(20, 0), pointer + PointF(20, 0)}, 0);
            // The fingers move from 40 to 44 apart around the same middle, which zooms in by a
            // tenth without dragging the view.
            scroller->processCursorsMoved({pointer - PointF(22, 0), pointer + PointF(22, 0)}, 0.05);
            // Lifted long after the last move, so no glide carries the view away before it is
            // compared.
            scroller->processCursorsUp(0.6);
            EXPECT_GT(scroller->getZoomLevel(), pinched);
            stays("two fingers");
        }
    }
    const auto [scroller, place] = flat();
    place();
    const Vector3f middle = camera.getPosition();
    scroller->processCursorsScrolled({0, 1});
    place();
    EXPECT_TRUE(isNear(camera.getPosition(), middle));
}

} // namespace
} // namespace veldrane::scenegraph
