/*
 * Turns a row of points into textured quads, segment by segment. `collectContent` first measures
 * how far along the line each point lies, and `collectSegment` uses that distance so that the
 * colour blend, and a repeating texture too, run on across the joints. The quads are made anew at
 * each collecting, so scrolling follows the animator's clock without the node being marked as
 * changed.
 */
#include "platform/scenegraph/graph/LineStripNode.h"

#include "platform/gfx/TextureCache.h"
#include "platform/scenegraph/Animator.h"
#include "platform/scenegraph/graph/RenderQueue.h"

#include <algorithm>
#include <cmath>

namespace veldrane::scenegraph {

namespace {

/// Each repeat is a quad, so those of a very long segment are stretched.
constexpr double kMostRepeats = 512;

} // namespace

void LineStripNode::setPoints(std::vector<Vector3f> points) {
    _points = std::move(points);
    invalidateBounds();
}

void LineStripNode::setWidth(double width) {
    _width = width;
    invalidateBounds();
}

void LineStripNode::setBlendColors(const ColorB& start, const ColorB& end) {
    _startColor = start;
    _endColor = end;
}

void LineStripNode::setTexture(std::string_view name) {
    _texture = gfx::TextureCache::GetInstance().get(name);
}

void LineStripNode::collectContent(RenderQueue& queue, const Placement& placement) const {
    std::vector<double> distances{0};
    for (std::size_t index = 1; index < _points.size(); ++index)
        distances.push_back(distances.back() + (_points[index] - _points[index - 1]).getLength());
    for (std::size_t index = 0; index + 1 < _points.size(); ++index)
        collectSegment(queue, placement, index, distances[index], distances.back());
}

void LineStripNode::collectSegment(RenderQueue& queue, const Placement& placement, std::size_t index, double start,
                                   double total) const {
    const Vector3f span = _points[index + 1] - _points[index];
    const double length = span.getLength();
    // Such a segment gives the band no direction, and the divisions by `length` and `total` below
    // need both to be above zero.
    if (length < kF32Tolerance)
        return;
    const Vector3f side = _axis.cross(span).normalize() * (_width / 2);
    const bool repeats = _texture && _textureScale > 0;
    const double repeat = repeats ? std::max(_textureScale, length / kMostRepeats) : length;
    const double shift = (repeats ? start : 0) - _textureScroll * Animator::GetInstance().getTime();
    const auto colorAt = [&](double along) { return gfx::Rgba(_startColor).mix(_endColor, (start + along) / total); };

    // Starts at the last repeat that begins at or before the segment. With `repeat` 1 and `shift`
    // 2.5, `origin` is -0.5, so the first quad runs from 0 to 0.5 and shows the right half of the
    // texture.
    for (double origin = repeat * std::floor(shift / repeat) - shift; origin < length; origin += repeat) {
        const double from = std::max(origin, 0.0);
        const double to = std::min(origin + repeat, length);
        const Vector3f first = _points[index] + span * (from / length);
        const Vector3f last = _points[index] + span * (to / length);
        Quad quad;
        quad.kTopLeft = first + side;
        quad.kBottomLeft = first - side;
        quad.kTopRight = last + side;
        quad.kBottomRight = last - side;
        queue.addQuad(placement, quad, {_texture.get(), {(from - origin) / repeat, 0, (to - from) / repeat, 1}},
                      colorAt(from), colorAt(to));
    }
}

Bounds LineStripNode::contentBounds() const {
    Bounds bounds;
    for (const Vector3f& point : _points)
        bounds.add(point);
    // The margin does not depend on `_axis`, so turning the band needs no new bounds.
    return bounds.grown(std::abs(_width) / 2);
}

} // namespace veldrane::scenegraph
