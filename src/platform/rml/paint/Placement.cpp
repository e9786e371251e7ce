/*
 * Works out where an element lies, from its own box up to the screen. Products of transforms read
 * from left to right: the left factor acts on a point first. ownTransformOf() covers what the
 * style does within one box, and screenTransformOf() chains it with corners, scroll offsets and
 * iframe positions on the way up. Both read computed styles and laid-out boxes, so style and
 * layout must be up to date.
 */
#include "platform/rml/paint/Placement.h"

#include "platform/rml/layout/Layout.h"

#include <numbers>

namespace veldrane::rml {

namespace {

using gfx::Affine;

Affine translation(Vector2f offset) {
    return Affine::Translation(offset.x, offset.y);
}

Affine rotation(double degrees) {
    return Affine::Rotation(degrees * std::numbers::pi / 180);
}

Affine stepTransform(const TransformStep& step, const Units& units, SizeF size) {
    switch (step.kind) {
    case TransformStep::Kind::Translate:
        return Affine::Translation(units.compute(step.x).of(size.w), units.compute(step.y).of(size.h));
    case TransformStep::Kind::Scale: return Affine::Scale(step.x.px, step.y.px);
    case TransformStep::Kind::Rotate: return rotation(step.x.px);
    }
    return {};
}

/// Scales that multiply without end give way to nothing at all.
Affine sane(const Affine& transform) {
    const auto [a, b, c, d, tx, ty] = transform;
    // NaN fails the comparison too and so also ends as scale 0, which paint() skips. A scale of 30
    // passes with a sum of 60; applied twice it gives 1800 and collapses.
    return std::abs(a) + std::abs(b) + std::abs(c) + std::abs(d) < 1e3 ? transform : Affine::Scale(0, 0);
}

} // namespace

PointF cornerOf(const Element& element) {
    // Only a root can be a document, and only a document has an offset that overrides its laid-out
    // position.
    const Document* document = element.parent() ? nullptr : element.owner();
    const PointF position = boxOf(element).position;
    return document == &element ? document->documentState().offset.value_or(position) : position;
}

Vector2f scrollOffsetOf(const Element& element) {
    return element.state().scroller ? element.state().scroller->GetOffset() : Vector2f();
}

bool hasTransform(const Element& element) {
    const PaintStyle& paint = styleOf(element).paint;
    return paint.rotation != 0 || !paint.transform.empty();
}

Affine ownTransformOf(const Element& element) {
    if (!hasTransform(element))
        return {};
    const ComputedStyle& style = styleOf(element);
    const SizeF size = boxOf(element).size;
    Affine combined;
    for (const TransformStep& step : style.paint.transform)
        combined = sane(stepTransform(step, style.units, size) * combined);
    const PointF origin(style.paint.originX.of(size.w), style.paint.originY.of(size.h));
    return translation(-origin) * rotation(style.paint.rotation) * combined * translation(origin);
}

Affine screenTransformOf(const Element& element, Transforms transforms) {
    Affine result;
    // An absolute element does not scroll with the ancestors that lie within its containing block.
    bool escapes = false;
    for (const Element* current = &element; current; current = current->host()) {
        if (transforms == Transforms::Apply)
            result = result * ownTransformOf(*current);
        result = result * translation(cornerOf(*current));
        if (const Element* parent = current->parent()) {
            // Once an absolute element is met, scroll offsets are left out until its containing
            // block, whose own offset counts again. Corners are added regardless, since each is
            // relative to the parent.
            escapes = (escapes || styleOf(*current).box.isAbsolute()) && !layout::isContainingBlock(*parent);
            if (!escapes)
                result = result * translation(-scrollOffsetOf(*parent));
        } else if (const Element* frame = current->host()) {
            result = result * translation(boxOf(*frame).contentBox().pos);
        }
    }
    return result;
}

} // namespace veldrane::rml
