/*
 * Turns cursor events into a position on the ground, a zoom and a rotation. Scrolling and zooming
 * go through a content scroller, whose scroll position is the ground point times the zoom level.
 * While zoom mode is on, an anchor holds the ground point still, and leaving the mode scrolls back
 * to it. Rotation is worked out here, from the line between two touches.
 */
#include "framework/scene/input/CursorInput.h"

#include "base/Log.h"
#include "base/Numbers.h"
#include "platform/input/Events.h"
#include "platform/scenegraph/camera/Scrollers.h"

#include <cmath>
#include <numbers>

namespace veldrane {
namespace {

// Both limits must be given, lie within [-pi, pi] and be in ascending order. rotateTowards reads
// them without a check and relies on this.
bool hasRotationRange(const CursorInputOptions& options) {
    using std::numbers::pi;
    return options.minRotation && options.maxRotation && *options.minRotation >= -pi && *options.maxRotation <= pi &&
           *options.minRotation < *options.maxRotation;
}

Ref<scenegraph::ContentScroller> makeScroller(const CursorInputOptions& options) {
    const scenegraph::ScrollOptions scrolling{
        .zooming = true, .multiTouchScrolling = false, .minZoom = options.minZoom, .maxZoom = options.maxZoom};
    const auto scroller = make<scenegraph::ContentScroller>(SizeF(), options.contentSize, scrolling);
    scroller->setDecelerateDuration(1.5);
    scroller->setDecelerateVelocityScale(0.3);
    scroller->setScrollWheelScaling(-0.4);
    scroller->setMagnifyScaling(-10);
    return scroller;
}

bool hasTwoTouches(const input::Cursor& cursor) {
    return cursor.locations.size() == 2;
}

} // namespace

CursorInput::CursorInput(const CursorInputOptions& options)
    : _options(options), _scroller(makeScroller(options)), _canRotate(hasRotationRange(options)) {
    if (!_canRotate)
        log::warning("rotation should between [-pi,pi] ([-180,180] degree) skipping feature");
}

double CursorInput::zoomLevelOf(double percentage) const {
    return std::lerp(_options.minZoom, _options.maxZoom, percentage);
}

double CursorInput::getZoomPercentage() const {
    const double range = _options.maxZoom - _options.minZoom;
    // A share from 0 to 1: with levels from 0.5 to 2.5, level 1 gives 0.25. Equal limits give 0
    // instead of a division by zero.
    return range > 0 ? clamp((_scroller->getZoomLevel() - _options.minZoom) / range, 0, 1) : 0;
}

PointF CursorInput::groundPoint() const {
    return _zoomAnchor.value_or(_scroller->getScrollPosition() / _scroller->getZoomLevel());
}

Vector3f CursorInput::getPosition() const {
    const PointF point = groundPoint();
    return Vector3f(point.x, 0, point.y) + _options.contentOffset;
}

Vector3f CursorInput::clipPosition(const Vector3f& position, double) const {
    const Vector3f& origin = _options.contentOffset;
    return {clamp(position.x, origin.x, origin.x + _options.contentSize.w), position.y,
            clamp(position.z, origin.z, origin.z + _options.contentSize.h)};
}

void CursorInput::forceUpdate(std::optional<Vector3f> position, std::optional<double> zoomPercentage) {
    // Ends zoom mode first, or getPosition would go on answering with the old anchor instead of
    // the new place.
    setZoomMode(false);
    const Vector3f local = position.value_or(getPosition()) - _options.contentOffset;
    const PointF point(local.x, local.z);
    // At an unchanged zoom of 2, the point (10, 20) is scrolled to as (20, 40).
    const double zoom = zoomPercentage ? zoomLevelOf(*zoomPercentage) : _scroller->getZoomLevel();
    // When the zoom changes, the scroller scales the target itself.
    _scroller->scrollTo(zoom == _scroller->getZoomLevel() ? point * zoom : point, false, zoom);
}

void CursorInput::setDecelerateVelocityScale(double scale) {
    _scroller->setDecelerateVelocityScale(scale);
}

void CursorInput::setScrollScale(double scale) {
    _scroller->setScrollScaling({scale, scale});
}

void CursorInput::onUpdate(double dt) {
    _scroller->update(dt);
}

void CursorInput::onCursorDown(const input::Cursor& cursor) {
    setZoomMode(hasTwoTouches(cursor));
    if (!hasTwoTouches(cursor))
        _referenceDirection.reset();
    _scroller->processCursorsDown(cursor.locations, cursor.timestamp);
}

void CursorInput::onCursorMove(const input::Cursor& cursor) {
    if (!hasTwoTouches(cursor))
        _referenceDirection.reset();
    else if (_canRotate && _rotationEnabled)
        rotateTowards(cursor.locations[0] - cursor.locations[1]);
    _scroller->processCursorsMoved(cursor.locations, cursor.timestamp);
}

void CursorInput::onCursorUp(const input::Cursor& cursor) {
    setZoomMode(false);
    // The next pair of touches must not be measured against the direction of this one.
    _referenceDirection.reset();
    _scroller->processCursorsUp(cursor.timestamp);
}

void CursorInput::onCursorScroll(const input::Cursor& cursor) {
    // groundPoint answers with an anchor already set, so a run of wheel events keeps its first
    // one. It holds until a release, a touch that is not a pair, or forceUpdate ends the mode.
    setZoomMode(true);
    _scroller->processCursorsScrolled(cursor.wheelDelta);
}

void CursorInput::onCursorMagnify(const input::Cursor& cursor) {
    setZoomMode(true);
    _scroller->processCursorsMagnified(cursor.magnifyDelta);
}

// For instance, scroll position (200, 100) at zoom 2 anchors (100, 50). Leaving at zoom 4 scrolls
// to (400, 200), the same ground point.
void CursorInput::setZoomMode(bool on) {
    if (on)
        _zoomAnchor = groundPoint();
    else if (const std::optional<PointF> anchor = std::exchange(_zoomAnchor, std::nullopt))
        _scroller->scrollTo(*anchor * _scroller->getZoomLevel());
}

void CursorInput::rotateTowards(Vector2f direction) {
    if (direction == Vector2f())
        return;
    if (_referenceDirection) {
        const Vector2f from = *_referenceDirection;
        // The signed angle between the directions, from their cross and dot products: (1, 0) to
        // (0, 1) gives pi/2.
        const double step = std::atan2(from.x * direction.y - from.y * direction.x, from.dot(direction));
        // With a least step of 0.05, moves of 0.02 each are passed over until the third, which
        // turns by 0.06 at once.
        const std::optional<double>& least = _options.minRotationThreshold;
        const std::optional<double>& most = _options.maxRotationThreshold;
        // The reference stays, so that a slow turn adds up until it counts.
        if (least && most && (std::abs(step) < *least || std::abs(step) > *most))
            return;
        _rotation = clamp(_rotation + step, *_options.minRotation, *_options.maxRotation);
    }
    // Moves on even when a rotation limit swallowed the step, so that turning back takes effect
    // right away.
    _referenceDirection = direction;
}

} // namespace veldrane
