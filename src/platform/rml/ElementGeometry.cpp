/*
 * Answers questions about an element's size, place and scrolling from the results of layout. The
 * measuring methods go through hasBox, which refreshes the document first, and give zeros for an
 * element without a box. Scrolling is left to a Scroller that is created on first use, even by a
 * mere read.
 */
#include "platform/rml/MarginBox.h"
#include "platform/rml/layout/BoxModel.h"
#include "platform/rml/paint/Placement.h"

namespace veldrane::rml {

namespace {

/// Brings the layout up to date, and says whether the element has a box in it.
bool hasBox(const Element& element) {
    if (!element.isAttached())
        return false;
    element.owner()->refresh();
    // An ancestor that takes no part in layout rules out everything below it. The root has no
    // parent, so it ends the walk untested.
    for (const Element* current = &element; current->parent(); current = current->parent()) {
        if (!layout::takesPart(*current))
            return false;
    }
    return boxOf(element).isLaidOut;
}

PointF offsetOf(Element& element) {
    if (!hasBox(element))
        return {};
    const Ref<Element> reference = element.GetOffsetParent();
    // Corners are summed from the element up to, but without, the reference, and then count from
    // the reference's padding box. Corners of 5 and 20 with padding starting at 3 give 22. With no
    // reference the sum runs through the root.
    PointF offset = reference ? -layout::paddingBox(*reference).pos : PointF();
    for (const Element* current = &element; current != reference.get(); current = current->parent())
        offset += cornerOf(*current);
    return offset;
}

} // namespace

double Element::GetClientWidth() {
    return hasBox(*this) ? layout::paddingBox(*this).size.w : 0;
}

double Element::GetClientHeight() {
    return hasBox(*this) ? layout::paddingBox(*this).size.h : 0;
}

double Element::GetOffsetWidth() {
    return hasBox(*this) ? _state->box.size.w : 0;
}

double Element::GetOffsetHeight() {
    return hasBox(*this) ? _state->box.size.h : 0;
}

SizeF GetMarginBoxSize(Element& element) {
    if (!hasBox(element))
        return {};
    const Box& box = boxOf(element);
    // The margins resolve against the block that the last layout gave the box.
    const layout::Metrics metrics(element, box.constraints.containerWidth, box.constraints.containerHeight);
    // Negative margins can outweigh the box: a width of 10 with margins of -15 in total gives 0,
    // not -5.
    return {std::max(box.size.w + metrics.margin.horizontal(), 0.0),
            std::max(box.size.h + metrics.margin.vertical(), 0.0)};
}

double Element::GetOffsetLeft() {
    return offsetOf(*this).x;
}

double Element::GetOffsetTop() {
    return offsetOf(*this).y;
}

Ref<Element> Element::GetOffsetParent() {
    if (owner())
        owner()->refresh();
    Element* ancestor = parent();
    while (ancestor && !layout::isContainingBlock(*ancestor))
        ancestor = ancestor->parent();
    return ancestor;
}

PointF Element::GetAbsoluteOffset() {
    return hasBox(*this) ? screenTransformOf(*this, Transforms::Ignore).apply({}) : PointF();
}

RectF Element::GetRenderedBounds() {
    return hasBox(*this) ? screenTransformOf(*this, Transforms::Apply).bounds({{}, _state->box.size}) : RectF();
}

void Element::UpdateLayout() {
    if (owner())
        owner()->refresh(true);
}

Scroller& Element::GetScroller() {
    if (!_state->scroller)
        _state->scroller = std::make_unique<Scroller>(*this);
    return *_state->scroller;
}

double Element::GetScrollLeft() {
    // The offset is brought into range before it is read, as the content may have changed since
    // the last scroll.
    GetScroller().keepInRange();
    return GetScroller().GetOffset().x;
}

double Element::GetScrollTop() {
    GetScroller().keepInRange();
    return GetScroller().GetOffset().y;
}

void Element::SetScrollLeft(double left) {
    GetScroller().ScrollTo({left, GetScroller().GetOffset().y});
}

void Element::SetScrollTop(double top) {
    GetScroller().ScrollTo({GetScroller().GetOffset().x, top});
}

double Element::GetScrollWidth() {
    return GetScroller().contentSize().x;
}

double Element::GetScrollHeight() {
    return GetScroller().contentSize().y;
}

void Element::SetScrollWidth(double width) {
    GetScroller().setContentWidth(width);
}

void Element::SetScrollHeight(double height) {
    GetScroller().setContentHeight(height);
}

void Element::ScrollIntoView(bool alignWithTop) {
    if (!hasBox(*this))
        return;
    Element* view = parent();
    // Only the nearest ancestor that clips is scrolled; those further out stay where they are.
    while (view && !styleOf(*view).box.clips())
        view = view->parent();
    if (!view)
        return;
    const RectF port = layout::paddingBox(*view);
    const SizeF size = _state->box.size;
    const Vector2f offset = view->GetScroller().GetOffset();
    // Absolute positions already reflect the current scroll, so adding the offset back gives the
    // place within the content.
    const PointF corner = GetAbsoluteOffset() - view->GetAbsoluteOffset() - port.pos + offset;
    // Sideways it moves no further than needed. In a port 100 wide at offset 0, an element at 150
    // that is 40 wide gives 90, which shows its right edge. For one at 20 that is 150 wide, the
    // left edge wins and gives 20.
    const double left = std::min(std::max(offset.x, corner.x + size.w - port.size.w), corner.x);
    view->GetScroller().ScrollTo({left, alignWithTop ? corner.y : corner.y + size.h - port.size.h});
}

} // namespace veldrane::rml
