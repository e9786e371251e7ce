#include "platform/scenegraph/camera/Scrollers.h"

#include "base/Numbers.h"
#include "platform/gfx/Window.h"

#include <algorithm>

namespace veldrane::scenegraph {

ContentScroller::ContentScroller(SizeF view, SizeF content, const ScrollOptions& options)
    : GestureScroller(options, {}, 1), _view(view), _content(content) {
    zoomTo(1);
}

void ContentScroller::scrollTo(PointF position, bool animate, std::optional<double> zoom) {
    if (zoom && *zoom != getZoomLevel())
        moveTo(position, limitZoom(*zoom), animate);
    else
        moveTo(position / getZoomLevel(), getZoomLevel(), animate);
}

RectF ContentScroller::range(double zoom) const {
    const SizeF spare = _content - _view / zoom;
    return {0, 0, std::max(spare.w, 0.0), std::max(spare.h, 0.0)};
}

PerspectiveScroller::PerspectiveScroller(Ref<Camera> camera, SizeF view, const RectF& area,
                                         const ScrollOptions& options)
    : GestureScroller(options, {}, 1), _camera(std::move(camera)), _view(view), _area(area),
      _zoomOffset(0, 0, _camera ? _camera->getPosition().z : 0) {
    zoomTo(1);
}

void PerspectiveScroller::scrollTo(PointF position, bool animate, std::optional<double> zoom) {
    if (zoom && *zoom != getZoomLevel())
        moveTo(position, limitZoom(*zoom), animate);
    else
        moveTo(position / getZoomLevel(), getZoomLevel(), animate);
}

Vector3f PerspectiveScroller::scrollToWorld(PointF scroll) const {
    const double zoom = getZoomLevel();
    const SizeF seen = _view / zoom;
    return {_area.pos.x + scroll.x / zoom + seen.w / 2, _area.pos.y + _area.size.h - (scroll.y / zoom + seen.h / 2),
            _zoomOffset.z / zoom};
}

PointF PerspectiveScroller::worldToScroll(const Vector3f& world, double zoom) const {
    return {(world.x - _area.pos.x) * zoom - _view.w / 2, (_area.pos.y + _area.size.h - world.y) * zoom - _view.h / 2};
}

void PerspectiveScroller::setCameraPosition() {
    _camera->setPosition(scrollToWorld(getScrollPosition()));
}

PointF PerspectiveScroller::pointKeeping(PointF at, double fromZoom, double toZoom) const {
    // The ground under a device point (from the top left, y down) lies as far from the ground under the camera as the
    // line of sight through it leans, times the camera's height, which is the zoom offset's over the zoom level.
    const SizeF window = gfx::Window::GetInstance().getFrame().size;
    if (!_camera || window.w <= 0 || window.h <= 0)
        return point();
    const Vector3f sight = _camera->windowToRay({at.x, window.h - at.y}).direction;
    if (sight.z >= -kF32Tolerance)
        return point();
    const Vector2f lean{sight.x / -sight.z, sight.y / -sight.z};
    const double rise = _zoomOffset.z * (1 / fromZoom - 1 / toZoom);
    // The point is the view's corner, half a view at the zoom level from what the camera stands over, with y down.
    const SizeF halfChange = _view / (2 * fromZoom) - _view / (2 * toZoom);
    return {point().x + halfChange.w + lean.x * rise, point().y + halfChange.h - lean.y * rise};
}

RectF PerspectiveScroller::range(double zoom) const {
    // What the camera stands over keeps to the same part of the area at every zoom level, the part that a view at
    // zoom level 1 leaves it: zoomed out, it sees past the area's edge, where a view held inside the area would be
    // pushed to its middle and away from what was under the pointer.
    const SizeF spare = _area.size - _view;
    const SizeF shift = _view / 2 - _view / (2 * zoom);
    return {shift.w, shift.h, std::max(spare.w, 0.0), std::max(spare.h, 0.0)};
}

OrthoScroller::OrthoScroller(Ref<Camera> camera, const RectF& frame, const RectF& area, const ScrollOptions& options)
    : GestureScroller(options, frame.pos, 1 / camera->getOrthoZoomFactor()), _camera(camera), _view(frame.size),
      _area(area), _z(camera->getPosition().z), _widestZoom(options.minZoom) {}

void OrthoScroller::scrollTo(const Vector3f& position, std::optional<double> zoomLevel, bool animate) {
    _z = position.z;
    const bool keepsZoom = !zoomLevel || *zoomLevel == getZoomLevel();
    moveTo(PointF(position), keepsZoom ? getZoomLevel() : limitZoom(*zoomLevel), animate);
}

void OrthoScroller::scrollToZoomFactor(const Vector3f& position, double factor) {
    _z = position.z;
    const double allowed = options().zooming ? limitFactor(factor) : factor;
    moveTo(PointF(position), 1 / std::max(allowed, kF32Tolerance), false);
    _widestZoom = std::min(_widestZoom, getZoomLevel());
}

void OrthoScroller::setCameraPosition() {
    _camera->setPosition(getPosition() + _zoomOffset * (getZoomLevel() - 1));
    _camera->setOrthoZoomFactor(1 / getZoomLevel());
}

RectF OrthoScroller::range(double zoom) const {
    const SizeF view = _view / zoom;
    const double unitsPerPoint = view.h / gfx::Window::GetInstance().getFrame().size.h;
    return {_area.pos.x + view.w / 2, _area.pos.y + view.h / 2 + _bottomOffset * unitsPerPoint, _area.size.w - view.w,
            _area.size.h - view.h + (_topOffset - _bottomOffset) * unitsPerPoint};
}

double OrthoScroller::limitZoom(double zoom) const {
    const double least = std::min(_widestZoom, getZoomLevel());
    return 1 / limitFactor(1 / std::max(clamp(zoom, least, options().maxZoom), kF32Tolerance));
}

PointF OrthoScroller::pointKeeping(PointF at, double fromZoom, double toZoom) const {
    // The point is the view's middle, and a device point (from the top left, y down) lies that far from it in world
    // units: a share of the view, which is `_view` at zoom level 1 and as much smaller as the zoom is greater.
    const SizeF window = gfx::Window::GetInstance().getFrame().size;
    if (window.w <= 0 || window.h <= 0)
        return point();
    const Vector2f fromMiddle{(at.x - window.w / 2) * _view.w / window.w, (window.h / 2 - at.y) * _view.h / window.h};
    const double change = 1 / fromZoom - 1 / toZoom;
    // The camera also moves by the zoom offset for each level, which the point makes up for.
    return {point().x + fromMiddle.x * change + _zoomOffset.x * (fromZoom - toZoom),
            point().y + fromMiddle.y * change + _zoomOffset.y * (fromZoom - toZoom)};
}

double OrthoScroller::limitFactor(double factor) const {
    return std::max(clamp(factor, _camera->getMinOrthoZoomFactor(), _camera->getMaxOrthoZoomFactor()), kF32Tolerance);
}

} // namespace veldrane::scenegraph
