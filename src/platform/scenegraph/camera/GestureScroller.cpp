#include "platform/scenegraph/camera/GestureScroller.h"

#include "base/Numbers.h"
#include "base/Runtime.h"

#include <algorithm>
#include <cmath>

namespace veldrane::scenegraph {

namespace {

/// The finger's speed is that of its last moments.
constexpr double kVelocityWindow = 0.1;
constexpr double kSlowestFling = 20;
constexpr double kGlideDuration = 0.3;
constexpr double kPointsPerWheelStep = 40;
constexpr double kNaturalMagnifyScaling = 10;

struct Inertia {
    bool enabled = true;
};

double confine(double value, double start, double length) {
    return length < 0 ? start + length / 2 : clamp(value, start, start + length);
}

} // namespace

void GestureScroller::SetInertiaEnabled(bool enabled) {
    Runtime::get<Inertia>().enabled = enabled;
}

GestureScroller::Fingers GestureScroller::Measure(const std::vector<PointF>& locations) {
    if (locations.size() == 1)
        return {locations[0], 0, 1};
    return {(locations[0] + locations[1]) / 2, (locations[0] - locations[1]).getLength(), locations.size()};
}

void GestureScroller::processCursorsDown(const std::vector<PointF>& locations, double timestamp) {
    cancelScroll();
    if (locations.empty())
        return;
    _fingers = Measure(locations);
    _samples = {{_fingers->centre, timestamp}};
}

void GestureScroller::processCursorsMoved(const std::vector<PointF>& locations, double timestamp) {
    if (!_fingers)
        return;
    if (locations.size() != _fingers->count)
        return processCursorsDown(locations, timestamp);

    const Fingers now = Measure(locations);
    const Fingers before = *std::exchange(_fingers, now);
    // A pinch keeps what lies between the fingers there; the drag below then carries it along with them.
    if (now.spread > 0 && before.spread > 0)
        zoomBy(now.spread / before.spread, before.centre);
    if (now.count == 1 || _options.multiTouchScrolling) {
        drag(now.centre - before.centre);
        trackVelocity(now.centre, timestamp);
    }
}

void GestureScroller::trackVelocity(PointF centre, double timestamp) {
    while (_samples.size() > 1 && timestamp - _samples.front().time > kVelocityWindow)
        _samples.erase(_samples.begin());
    const Sample oldest = _samples.front();
    _samples.push_back({centre, timestamp});
    if (timestamp - oldest.time < kF32Tolerance)
        return;
    _velocity = (centre - oldest.centre) / (timestamp - oldest.time);
    _velocity.mul({_options.scrollingX ? 1.0 : 0.0, _options.scrollingY ? 1.0 : 0.0});
}

void GestureScroller::processCursorsUp(double timestamp) {
    if (!std::exchange(_fingers, {}))
        return;
    const bool flung = timestamp - _samples.back().time <= kVelocityWindow && _velocity.getLength() >= kSlowestFling;
    if (!flung || !_options.animating || _decelerateDuration <= 0 || !Runtime::get<Inertia>().enabled)
        return cancelScroll();
    _velocity.scale(_decelerateVelocityScale);
    _fling = Fling{_velocity};
}

void GestureScroller::processCursorsScrolled(Vector2f wheelDelta, std::optional<PointF> at) {
    if (_options.zooming)
        return zoomBy(std::pow(1 + std::abs(_wheelScaling), wheelDelta.y), at);
    cancelScroll();
    drag(wheelDelta * kPointsPerWheelStep);
}

void GestureScroller::processCursorsMagnified(double magnifyDelta, std::optional<PointF> at) {
    zoomBy(std::exp(magnifyDelta * std::abs(_magnifyScaling) / kNaturalMagnifyScaling), at);
}

void GestureScroller::cancelScroll() {
    _fingers.reset();
    _fling.reset();
    _glide.reset();
    _velocity = {};
}

void GestureScroller::update(double dt) {
    if (_fling)
        advanceFling(dt);
    if (_glide)
        advanceGlide(dt);
}

void GestureScroller::advanceFling(double dt) {
    // The speed falls with the square of the time left. Integrating it keeps the distance apart from the frame rate.
    const double before = 1 - _fling->elapsed / _decelerateDuration;
    _fling->elapsed += dt;
    const double left = std::max(0.0, 1 - _fling->elapsed / _decelerateDuration);
    const PointF start = _point;
    drag(_fling->velocity * (_decelerateDuration * (std::pow(before, 3) - std::pow(left, 3)) / 3));
    _velocity = _fling->velocity * (left * left);
    if (left == 0 || (dt > 0 && _point == start))
        cancelScroll();
}

void GestureScroller::advanceGlide(double dt) {
    _glide->elapsed += dt;
    const double share = 1 - std::pow(std::max(0.0, 1 - _glide->elapsed / kGlideDuration), 3);
    place(_glide->from + (_glide->to - _glide->from) * share, std::lerp(_glide->fromZoom, _glide->toZoom, share));
    if (share == 1)
        _glide.reset();
}

double GestureScroller::limitZoom(double zoom) const {
    return std::max(clamp(zoom, _options.minZoom, _options.maxZoom), kF32Tolerance);
}

void GestureScroller::moveTo(PointF point, double zoom, bool animate) {
    _fling.reset();
    _glide.reset();
    _velocity = {};
    if (animate && _options.animating)
        _glide = Glide{_point, point, _zoom, zoom};
    else
        place(point, zoom);
}

void GestureScroller::place(PointF point, double zoom) {
    const RectF allowed = range(zoom);
    _zoom = zoom;
    _point.x = _options.clampingX ? confine(point.x, allowed.pos.x, allowed.size.w) : point.x;
    _point.y = _options.clampingY ? confine(point.y, allowed.pos.y, allowed.size.h) : point.y;
}

void GestureScroller::drag(Vector2f points) {
    const Vector2f step = points.mul(_scrollScaling).mul(dragDirection()) / _zoom;
    place(_point + Vector2f(_options.scrollingX ? step.x : 0, _options.scrollingY ? step.y : 0), _zoom);
}

void GestureScroller::zoomBy(double factor, std::optional<PointF> at) {
    if (!_options.zooming)
        return;
    _glide.reset();
    const double zoom = limitZoom(_zoom * factor);
    place(at ? pointKeeping(*at, _zoom, zoom) : _point, zoom);
}

PointF GestureScroller::pointKeeping(PointF, double, double) const {
    return _point;
}

} // namespace veldrane::scenegraph
