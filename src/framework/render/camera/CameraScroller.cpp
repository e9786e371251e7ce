/*
 * Turns cursor input into movement of an orthographic camera, through a scroller that is replaced
 * whenever the geometry changes. A build stores the geometry and makes the new scroller the
 * wrapped engine object; from then on the cursor handlers feed it, and each frame advances it and
 * writes the result to the camera. While the scroller is null, before a build or after a cleanup,
 * input, frames and jumps do nothing.
 */
#include "framework/render/camera/CameraScroller.h"

#include "framework/core/tasks/TaskScheduler.h"
#include "framework/engine/ZRGraphics.h"
#include "platform/input/Events.h"
#include "platform/scenegraph/camera/Camera.h"
#include "platform/scenegraph/camera/Scrollers.h"

#include <algorithm>

namespace veldrane {

namespace {

constexpr double kDecelerationSeconds = 2.2;
constexpr double kDecelerationVelocityScale = 0.5;
/// The window on which a finger and the world move alike.
constexpr SizeF kReferenceWindow{320, 480};

} // namespace

Ref<scenegraph::OrthoScroller> CameraScroller::CreateOrthographicCameraScroller(const Ref<scenegraph::Camera>& camera,
                                                                                const ScrollGeometry& geometry) {
    const RectF frame(PointF(camera->getPosition()), {geometry.cam_width, geometry.cam_height});
    // A page is read from its top. One shorter than the view, as a short tree is once its hidden part is cut off,
    // keeps its top at the top of the view and leaves the spare room below it, where the scroller would centre it.
    const double seen = geometry.cam_height * camera->getOrthoZoomFactor();
    // With an area from 0 to 300 and 480 units seen, the height becomes 480 and the bottom 300 -
    // 480 = -180, so the top stays at 300.
    const double height = std::max(geometry.scroll_height, seen);
    const RectF area(geometry.scroll_left, geometry.scroll_bottom + geometry.scroll_height - height,
                     geometry.scroll_width, height);
    // The scroller's zoom is the inverse of the camera's factor, so the limits swap: factors from
    // 0.8 to 2 become zooms from 0.5 to 1.25.
    const scenegraph::ScrollOptions options{.scrollingX = false,
                                            .minZoom = 1 / camera->getMaxOrthoZoomFactor(),
                                            .maxZoom = 1 / camera->getMinOrthoZoomFactor()};
    const auto scroller = make<scenegraph::OrthoScroller>(camera, frame, area, options);
    const SizeF window = ZRGraphics::getWindowSize();
    scroller->setDecelerateDuration(kDecelerationSeconds);
    scroller->setDecelerateVelocityScale(kDecelerationVelocityScale);
    // A window of 640 by 960 gives 0.5 on both axes.
    scroller->setScrollScaling({kReferenceWindow.w / window.w, kReferenceWindow.h / window.h});
    return scroller;
}

// Dropping the camera also marks the end for a jump that is still waiting in the scheduler, which
// checks it before it moves.
void CameraScroller::cleanup() {
    _scroller.reset();
    _camera.reset();
    ZrWrapper::cleanup();
}

void CameraScroller::buildOrthographicCameraScroller(const ScrollGeometry& geometry) {
    _geometry = geometry;
    _scroller = CreateOrthographicCameraScroller(_camera, geometry);
    setZrObject(_scroller);
}

void CameraScroller::update(const ScrollGeometryChange& change) {
    if (!_camera)
        return;
    // Read before the rebuild, because the new scroller has to be put back to this place
    // afterwards.
    const Vector3f position = _camera->getPosition();
    buildOrthographicCameraScroller(
        {change.cam_width.value_or(_geometry.cam_width), change.cam_height.value_or(_geometry.cam_height),
         change.scroll_left.value_or(_geometry.scroll_left), change.scroll_bottom.value_or(_geometry.scroll_bottom),
         change.scroll_width.value_or(_geometry.scroll_width), change.scroll_height.value_or(_geometry.scroll_height)});
    scrollTo(position);
}

bool CameraScroller::showsTop() const {
    if (!_camera)
        return false;
    constexpr double kTolerance = 0.5;
    // The camera's position is the middle of its view, hence the half height. An area from 0 to
    // 1000 and a view of 400 give 800, and with the tolerance 799.5 still counts as the top.
    const double highest = _geometry.scroll_bottom + _geometry.scroll_height - _geometry.cam_height / 2;
    return _camera->getPosition().y >= highest - kTolerance;
}

void CameraScroller::scrollTo(const Vector3f& position, std::optional<double> zoom) {
    if (!_scroller)
        return;
    _scroller->scrollToZoomFactor(position, zoom.value_or(_camera->getOrthoZoomFactor()));
    // Set directly as well, so that the camera is in place on return and not only after the next
    // frame; the jump reads it back at once.
    _camera->setPosition(position);
}

Promise<Vector3f> CameraScroller::scrollToAnimate(const Vector3f& position) {
    const Promise<Vector3f> arrival;
    const auto jump = guard([this, position, arrival] {
        if (!_camera)
            return;
        // With a camera but no scroller this does nothing, and the promise then gives the place
        // where the camera already is.
        scrollTo(position);
        arrival.fulfill(_camera->getPosition());
    });
    TaskScheduler::GetInstance().spawn(jump);
    return arrival;
}

void CameraScroller::onUpdate(double dt) {
    if (!_scroller)
        return;
    // The scroller must advance first, since the next call hands its new state to the camera.
    _scroller->update(dt);
    _scroller->setCameraPosition();
}

// Also runs when a finger joins or leaves, by way of onCursorAdd and onCursorRemove.
void CameraScroller::onCursorDown(const input::Cursor& cursor) {
    if (_scroller)
        _scroller->processCursorsDown(cursor.locations, cursor.timestamp);
}

void CameraScroller::onCursorMove(const input::Cursor& cursor) {
    if (_scroller)
        _scroller->processCursorsMoved(cursor.locations, cursor.timestamp);
}

void CameraScroller::onCursorUp(const input::Cursor& cursor) {
    if (_scroller)
        _scroller->processCursorsUp(cursor.timestamp);
}

void CameraScroller::onCursorScroll(const input::Cursor& cursor) {
    if (_scroller)
        _scroller->processCursorsScrolled(cursor.wheelDelta);
}

void CameraScroller::onCursorMagnify(const input::Cursor& cursor) {
    if (_scroller)
        _scroller->processCursorsMagnified(cursor.magnifyDelta);
}

} // namespace veldrane
