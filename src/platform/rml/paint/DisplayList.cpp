/*
 * Lists what to draw for a document, from back to front, with the transform, clip and effects of
 * each item. The walk goes from a document to its stacking context, its elements and their
 * content, and starts over for a document embedded in an element. `enter` and `inside` work on
 * copies of the Surroundings, so siblings do not affect each other. Positioned elements collect in
 * layers of their own, which the enclosing stacking context sorts by z-index and writes out around
 * its base layer.
 */
#include "platform/rml/paint/DisplayList.h"

#include "base/Sort.h"
#include "platform/gfx/Window.h"
#include "platform/rml/layout/Layout.h"

#include <deque>

namespace veldrane::rml {

namespace {

using Part = DisplayItem::Part;

/// What an element hands down to its children.
struct Surroundings {
    // Leads from the element's coordinates to the screen's. The clips are already in screen
    // coordinates, so they can be intersected directly.
    gfx::Affine transform;
    RectF clip;
    /// For absolute children: the clip of their containing block, and the scrolling since then that passes them by.
    RectF absoluteClip;
    Vector2f missedScroll;
    Effects effects;
};

/// Things that are drawn together: the flow first, and the floats over it.
struct Layer {
    double zIndex = 0;
    DisplayList flow, floats;

    void appendTo(DisplayList& list) const {
        list.insert(list.end(), flow.begin(), flow.end());
        list.insert(list.end(), floats.begin(), floats.end());
    }
};

/// The positioned layers of one stacking context, in document order.
using Stack = std::deque<Layer>;

RectF overlap(const RectF& a, const RectF& b) {
    // Rectangles that do not meet give a size of 0 and not a negative one: spans 0 to 10 and 20 to
    // 30 start at 20 with width 0.
    const PointF corner(std::max(a.left(), b.left()), std::max(a.top(), b.top()));
    return {corner.x, corner.y, std::max(std::min(a.right(), b.right()) - corner.x, 0.0),
            std::max(std::min(a.bottom(), b.bottom()) - corner.y, 0.0)};
}

bool isEmpty(const RectF& rect) {
    return rect.size.w <= 0 || rect.size.h <= 0;
}

gfx::Affine shifted(const gfx::Affine& transform, Vector2f offset) {
    // The left factor applies first, so the offset is measured in the coordinates that the
    // transform starts from.
    return gfx::Affine::Translation(offset.x, offset.y) * transform;
}

Effects combine(const Effects& outer, const PaintStyle& own) {
    // Effects accumulate on the way down: an opacity of 0.5 inside another 0.5 gives 0.25, and
    // hues add up.
    return {outer.tint * gfx::Rgba(own.tint),
            outer.opacity * std::clamp(own.opacity, 0.0, 1.0),
            std::clamp(outer.brightness * own.brightness, 0.0, 2.0),
            {std::clamp(outer.shift.saturation * own.saturation, 0.0, 4.0), outer.shift.hueDegrees + own.hue}};
}

/// The surroundings of the element's own box.
Surroundings enter(const Element& element, Surroundings outer) {
    PointF corner = cornerOf(element);
    if (styleOf(element).box.isAbsolute()) {
        // Undoes the scrolling of elements that are not its containing block: after a scroll of 30
        // the transform lies at -30, and adding 30 cancels it. Clearing the sum keeps descendants
        // from adding it again.
        corner += std::exchange(outer.missedScroll, {});
        outer.clip = outer.absoluteClip;
    }
    outer.transform = shifted(outer.transform, corner);
    if (hasTransform(element))
        outer.transform = ownTransformOf(element) * outer.transform;
    outer.effects = combine(outer.effects, styleOf(element).paint);
    return outer;
}

/// The surroundings of what the element holds.
Surroundings inside(const Element& element, Surroundings own) {
    // Must come before the scroll shift, since the padding box stays put while the content moves
    // under it.
    if (styleOf(element).box.clips() && !boxOf(element).isInline)
        own.clip = overlap(own.clip, own.transform.bounds(layout::paddingBox(element)));
    const Vector2f scroll = scrollOffsetOf(element);
    own.transform = shifted(own.transform, -scroll);
    // A containing block carries its absolute children along when it scrolls, so the sum starts
    // again at zero there.
    own.missedScroll = layout::isContainingBlock(element) ? Vector2f() : own.missedScroll + scroll;
    if (layout::isContainingBlock(element))
        own.absoluteClip = own.clip;
    return own;
}

void add(DisplayList& list, Element& element, Part part, const Surroundings& at) {
    // A hidden element adds no items, but its children are still visited and judged by their own
    // style.
    if (!styleOf(element).ink.hidden && !isEmpty(at.clip))
        list.push_back({&element, part, at.transform, at.clip, at.effects});
}

void addElement(Element& element, const Surroundings& outer, Layer& layer, Stack& stack);
void addDocument(Document& document, const Surroundings& outer, DisplayList& list);

void addContent(Element& element, const Surroundings& own, Layer& layer, Stack& stack) {
    const Surroundings inner = inside(element, own);
    // Both clips must be empty, since an absolute child may show where the normal flow is clipped
    // away.
    if (isEmpty(inner.clip) && isEmpty(inner.absoluteClip))
        return;
    if (!boxOf(element).runs.empty())
        add(layer.flow, element, Part::Text, inner);
    for (const Ref<Node>& node : element.nodes()) {
        if (Element* child = node.get()->asElement())
            addElement(*child, inner, layer, stack);
    }
    if (const Ref<Document> content = element.GetContentDocument(); content && !styleOf(element).ink.hidden) {
        // Starts from the element's own transform, so its scroll offset does not move the embedded
        // document.
        const gfx::Affine transform = shifted(own.transform, boxOf(element).contentBox().pos);
        addDocument(*content, {transform, inner.clip, inner.clip, {}, own.effects}, layer.flow);
    }
    // A layer added after the children, outside the scrolled content, so the indicator keeps its
    // place and is drawn over the flow.
    if (element.state().scroller && element.state().scroller->IsScrolling())
        add(stack.emplace_back().flow, element, Part::ScrollIndicator, own);
}

void addStackingContext(Element& element, const Surroundings& own, DisplayList& list) {
    Layer base;
    Stack stack;
    add(list, element, Part::Box, own);
    addContent(element, own, base, stack);

    const auto order = sortedOrder(stack.size(), [&](auto a, auto b) { return stack[a].zIndex < stack[b].zIndex; });
    // With layers at -1, 0 and 2, the order is the element's box, -1, the base flow, the base
    // floats, 0 and 2.
    const auto front = std::ranges::find_if(order, [&](std::size_t i) { return stack[i].zIndex >= 0; });
    std::for_each(order.begin(), front, [&](std::size_t i) { stack[i].appendTo(list); });
    base.appendTo(list);
    std::for_each(front, order.end(), [&](std::size_t i) { stack[i].appendTo(list); });
}

void addElement(Element& element, const Surroundings& outer, Layer& layer, Stack& stack) {
    const ComputedStyle& style = styleOf(element);
    if (style.box.display == Display::None || !boxOf(element).isLaidOut)
        return;
    const Surroundings own = enter(element, outer);
    const bool takesZIndex = style.box.isPositioned() || styleOf(*element.parent()).box.isFlex();
    const std::optional<double> zIndex = takesZIndex ? style.paint.zIndex : std::nullopt;
    // Transparency or a transform makes a stacking context even without a z-index, and it then
    // sorts as 0. Its descendants end up within this one layer, so nothing from outside is drawn
    // between them.
    if (zIndex || style.paint.opacity < 1 || hasTransform(element))
        return addStackingContext(element, own, stack.emplace_back(Layer{zIndex.value_or(0)}).flow);

    Layer floated;
    // The target may be a layer in the stack while addContent adds more. A deque keeps references
    // valid when it grows at the end, which a vector would not.
    Layer& target = style.box.isPositioned() ? stack.emplace_back() : style.box.isFloat() ? floated : layer;
    add(target.flow, element, Part::Box, own);
    addContent(element, own, target, stack);
    // Adds nothing unless the element floats. A float's own flow and inner floats stay together
    // here, above the flow of the layer.
    floated.appendTo(layer.floats);
}

void addDocument(Document& document, const Surroundings& outer, DisplayList& list) {
    if (!document.IsShown())
        return;
    // Comes before the style and box are read, so that they are current.
    document.refresh();
    if (styleOf(document).box.display != Display::None && boxOf(document).isLaidOut)
        addStackingContext(document, enter(document, outer), list);
}

} // namespace

DisplayList buildDisplayList(Document& document) {
    const RectF screen({}, gfx::Window::GetInstance().getDimensions());
    DisplayList list;
    addDocument(document, {.clip = screen, .absoluteClip = screen}, list);
    return list;
}

} // namespace veldrane::rml
