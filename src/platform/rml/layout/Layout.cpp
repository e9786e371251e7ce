/*
 * Lays out the boxes of a document and places absolute elements in their containing blocks. A
 * change marks boxes dirty from the element upwards until it meets an isolated one, which is
 * queued to be laid out alone. `update` empties that queue first, then lays out from the root if
 * the document itself is dirty. `layoutBox` sizes a box and its content; `finishBox` then gathers
 * the reach of the children, places waiting absolute descendants and marks the box clean, so the
 * children must have their places by then.
 */
#include "platform/rml/layout/BoxModel.h"
#include "platform/rml/layout/FloatList.h"

namespace veldrane::rml::layout {

namespace {

template <class Visit> void forEachChild(const Element& element, Visit visit) {
    for (const Ref<Node>& node : element.nodes()) {
        if (Element* child = node.get()->asElement(); child && takesPart(*child))
            visit(*child);
    }
}

void extend(Vector2f& extent, PointF corner) {
    extent = {std::max(extent.x, corner.x), std::max(extent.y, corner.y)};
}

/// The far corner of the element and of all that spills out of it, from its parent's corner.
PointF reachOf(const Element& element) {
    // At (10, 20), with a size of 100 by 50 and an extent of 100 by 80, a box reaches to (110,
    // 100), or to (110, 70) if it clips.
    const Box& box = boxOf(element);
    return box.position + (styleOf(element).box.clips() ? Vector2f(box.size.w, box.size.h) : box.extent);
}

/// One axis of an absolute box.
struct AbsoluteAxis {
    std::optional<double> start, end;
    double room, marginStart, marginEnd;
    /// Two "auto" margins share out what the box lacks only across; along the width the left one stays at 0.
    bool isHorizontal;

    bool isPinned() const { return start && end; }
    double available(double staticStart) const {
        return room - start.value_or(end ? 0 : staticStart) - end.value_or(0);
    }

    // Insets of 10 and 20 in a room of 300 leave 70 around a box of 200 whose margins come to 0;
    // if both margins are "auto", it moves 35 further, to 45. With an end alone, the box is
    // measured back from the far edge.
    double position(double size, double staticStart, const Length& before, const Length& after) const {
        if (isPinned())
            return *start + marginStart + autoMargin(before, after, available(0) - size - marginStart - marginEnd);
        return end ? room - *end - marginEnd - size : start.value_or(staticStart) + marginStart;
    }

    /// An "auto" margin takes what is left over, even when that is less than nothing.
    double autoMargin(const Length& before, const Length& after, double free) const {
        // The result is what the start margin gains. If only the margin after the box is "auto",
        // nothing moves: the remainder simply stays behind the box.
        if (!before.isAuto)
            return 0;
        if (!after.isAuto)
            return free;
        return (isHorizontal ? std::max(free, 0.0) : free) / 2;
    }
};

/// `block` is the containing block, in the coordinates of the element's parent.
void layoutAbsolute(Element& element, const RectF& block, const Sides<Length>& inset) {
    const BoxStyle& style = styleOf(element).box;
    Box& box = boxOf(element);
    const auto [w, h] = block.size;
    const Metrics metrics(element, w, h);
    const Sides<double>& margin = metrics.margin;
    const AbsoluteAxis x{inset.left.resolve(w), inset.right.resolve(w), w, margin.left, margin.right, true};
    const AbsoluteAxis y{inset.top.resolve(h), inset.bottom.resolve(h), h, margin.top, margin.bottom, false};
    const PointF from = box.staticPosition - block.pos;

    const double available = x.available(from.x);
    const double width = x.isPinned() ? metrics.fillingWidth(available) : metrics.fittingWidth(available);
    std::optional<double> height;
    // Two vertical insets stretch a box that has no height of its own; otherwise `height` stays
    // empty and `layoutBox` finds it.
    if (y.isPinned() && !metrics.height(width))
        height = metrics.limitHeight(y.available(0) - metrics.margin.vertical());
    layoutBox(element, metrics.constraints(width, height));

    // Comes after the layout, since a box hung from its right or bottom edge needs its final size.
    box.position = block.pos + PointF(x.position(box.size.w, from.x, style.margin.left, style.margin.right),
                                      y.position(box.size.h, from.y, style.margin.top, style.margin.bottom));
}

/// Places those absolute descendants of `parent` that belong to `block`. `offset` leads from the one to the other.
void layoutAbsolutes(Element& block, const Element& parent, Vector2f offset) {
    const RectF area = paddingBox(block);
    forEachChild(parent, [&](Element& child) {
        const BoxStyle& style = styleOf(child).box;
        if (style.isAbsolute()) {
            // With the padding box at (2, 2) and the parent at (30, 10) inside the block, the area
            // starts at (-28, -8) for the child.
            layoutAbsolute(child, {area.pos - offset, area.size}, style.inset);
            if (style.display != Display::None)
                extend(boxOf(block).extent, offset + reachOf(child));
        } else if (boxOf(child).holdsAbsolutes) {
            // `finishBox` leaves the flag unset on containing blocks, so the descent does not take
            // absolutes that those have placed themselves.
            layoutAbsolutes(block, child, offset + boxOf(child).position);
        }
    });
}

void noteSize(Element& element) {
    Box& box = boxOf(element);
    if (box.size == box.announcedSize)
        return;
    if (element.HasEventListener("resize"))
        element.owner()->documentState().resized.emplace_back(&element);
    else
        box.announcedSize = box.size;
}

bool isIsolated(Element& element) {
    const BoxStyle& style = styleOf(element).box;
    const Box& box = boxOf(element);
    if (!element.parent() || !style.width.isFixed() || !style.height.isFixed() || style.height.px <= 0)
        return false;
    const bool contentLimitsShrinking = styleOf(*element.parent()).box.isFlex() && style.shrink > 0;
    // An absolute that is placed further up, or floats shared with neighbours, tie the box to what
    // surrounds it.
    return !box.touchesFloats && !box.holdsAbsolutes && !contentLimitsShrinking &&
           (!element.GetFirstChild() || formsContext(element));
}

ContentResult layoutContent(Element& element, const Area& area, FloatScope outer) {
    if (styleOf(element).box.isFlex())
        return layoutFlex(element, area);
    if (outer.floats)
        return layoutFlow(element, area, outer);
    FloatList floats;
    ContentResult content = layoutFlow(element, area, {&floats, {}});
    // Floats may end below the flow, and a box that opens its own float list grows round them:
    // with an origin of 5, a flow 20 high and a float ending at 65, the height is 60.
    content.height = std::max(content.height, floats.bottom() - area.origin.y);
    return content;
}

/// Lays an isolated box out where it stands, and involves its parent only if something shows on the outside after all.
void layoutInPlace(Element& element) {
    Box& box = boxOf(element);
    if (!box.isDirty || !box.isIsolated || !element.isAttached())
        return;
    const auto outside = [&] { return std::pair(box.baseline, reachOf(element)); };
    const auto before = outside();
    layoutBox(element, box.constraints);
    // This dirties the box again and goes on to its ancestors, which may queue another isolated
    // one for the loop in `update`.
    if (!box.isIsolated || outside() != before)
        invalidateBox(element);
}

void layoutRoot(Document& document) {
    const BoxStyle& style = styleOf(document).box;
    Sides<Length> inset = style.inset;
    if (!style.isAbsolute()) {
        // Must come before the right side is changed, since it reads that. The left inset stays
        // "auto" only beside a given right one and a given width; the document then hangs from the
        // right edge.
        inset.left.isAuto = inset.left.isAuto && !inset.right.isAuto && !style.width.isAuto;
        inset.right.isAuto = false;
    }
    layoutAbsolute(document, {{}, document.documentState().viewport}, inset);
}

} // namespace

void invalidateContent(Element& element) {
    for (Element* current = &element; current; current = current->parent()) {
        Box& box = boxOf(*current);
        box.contentWidths.reset();
        box.measured.reset();
        const bool wasDirty = std::exchange(box.isDirty, true);
        if (!box.isIsolated)
            continue;
        // Queued only on turning dirty, so several changes before the next layout lead to one
        // entry.
        if (Document* document = current->owner(); document && !wasDirty)
            document->documentState().isolatedChanges.emplace_back(current);
        return;
    }
}

void invalidateBox(Element& element) {
    // Comes first, or the walk would end at this element and its parent would not hear of the
    // change.
    boxOf(element).isIsolated = false;
    invalidateContent(element);
}

void update(Document& document) {
    auto& changes = document.documentState().isolatedChanges;
    while (!changes.empty()) {
        const Ref<Element> element = changes.back().lock();
        changes.pop_back();
        if (element && element->owner() == &document)
            layoutInPlace(*element);
    }
    if (boxOf(document).isDirty)
        layoutRoot(document);
}

void layoutBox(Element& element, Constraints constraints, FloatScope outer) {
    Box& box = boxOf(element);
    const bool amidFloats = outer.floats && outer.floats->bottom() > outer.origin.y;
    // Floats are not part of the constraints, so equal constraints prove nothing for a box among
    // them, and a box that adds floats to an outer list must add them again. An inline box has its
    // size from its fragments.
    if (!box.isDirty && !box.isInline && !box.touchesFloats && !amidFloats && box.constraints == constraints)
        return;

    const Metrics metrics(element, constraints.containerWidth, constraints.containerHeight);
    const double frameHeight = metrics.frame.vertical();
    const std::optional<double> preferred = constraints.height ? constraints.height
                                            : constraints.sizesByContent
                                                ? metrics.preferredNaturalHeight(constraints.width)
                                                : metrics.preferredHeight(constraints.width);
    std::optional<double> height = preferred;
    // A height set by the caller is taken as it is; the limits apply to the height the element
    // prefers itself.
    if (height && !constraints.height)
        height = metrics.limitHeight(*height);
    const Area area{.origin = {metrics.frame.left, metrics.frame.top},
                    .width = std::max(constraints.width - metrics.frame.horizontal(), 0.0),
                    .height = height ? std::optional(std::max(*height - frameHeight, 0.0)) : std::nullopt,
                    .minHeight = metrics.limitHeight(0) - frameHeight,
                    .maxHeight = metrics.limitHeight(kMaxLength) - frameHeight,
                    .isHeightIndefinite = constraints.isHeightIndefinite};

    box.frame = metrics.frame;
    box.runs.clear();
    box.fragments.clear();
    const std::size_t floatCount = outer.floats ? outer.floats->size() : 0;
    const ContentResult content = layoutContent(element, area, outer);

    box.size = {constraints.width, height.value_or(metrics.limitHeight(content.height + frameHeight))};
    // Kept without the limits: with content 300 high, a frame of 20 and a maximum of 200, the size
    // is 200 high, while the preferred height and the extent are 320.
    box.preferredHeight = preferred.value_or(std::max(content.height, 0.0) + frameHeight);
    box.extent = {box.size.w, std::max(box.size.h, content.height + frameHeight)};
    box.baseline = content.baseline;
    // Negative margins may lift the content above its top, but it never takes less than no room.
    const bool fitsContent = box.size.h == std::max(content.height, 0.0) + frameHeight;
    // A margin at the end of the content passes through only where the box ends with its content;
    // a box of another height keeps it inside.
    box.bottomMargin = fitsContent ? content.escapingMargin : CollapsedMargin();
    box.bottomMargin.add(metrics.margin.bottom);
    box.constraints = constraints;
    box.isInline = false;
    box.touchesFloats = amidFloats || (outer.floats && outer.floats->size() != floatCount);
    finishBox(element);
    // Stands last because it reads `touchesFloats` and the `holdsAbsolutes` that `finishBox` has
    // just set.
    box.isIsolated = isIsolated(element);
}

const Measurement& measure(Element& element, const Constraints& constraints) {
    Box& box = boxOf(element);
    // One measurement is kept, for the latest constraints asked for. A hit leaves the box as it
    // is, perhaps laid out for others.
    if (!box.measured || box.measured->constraints != constraints) {
        layoutBox(element, constraints);
        box.measured = {constraints, box.size.h, box.preferredHeight};
    }
    return *box.measured;
}

double measureContent(Element& element, const Constraints& constraints) {
    if (const auto known = measure(element, constraints).contentHeight)
        return *known;
    Constraints own = constraints;
    own.height.reset();
    own.sizesByContent = true;
    layoutBox(element, own);
    const double height = boxOf(element).size.h;
    // Leave the layout that the measurement describes.
    layoutBox(element, constraints);
    boxOf(element).measured->contentHeight = height;
    return height;
}

void finishBox(Element& element) {
    Box& box = boxOf(element);
    const BoxStyle& style = styleOf(element).box;
    // A clipping box also counts the frame after its content: a child that reaches to 180, with 10
    // at the right, makes the extent 190.
    const Vector2f endPadding = style.clips() ? Vector2f(box.frame.right, box.frame.bottom) : Vector2f();

    bool holdsAbsolutes = false;
    forEachChild(element, [&](const Element& child) {
        // Absolute children add nothing to the extent yet, as their place is found later, by the
        // containing block.
        const bool isAbsolute = styleOf(child).box.isAbsolute();
        holdsAbsolutes = holdsAbsolutes || isAbsolute || boxOf(child).holdsAbsolutes;
        if (!isAbsolute)
            extend(box.extent, reachOf(child) + endPadding);
    });
    for (const TextRun& run : box.runs)
        extend(box.extent, PointF(run.origin.x + run.width + endPadding.x, 0));

    // Tells the parent that absolutes below still wait for a containing block.
    box.holdsAbsolutes = holdsAbsolutes && !isContainingBlock(element);
    if (holdsAbsolutes && isContainingBlock(element))
        layoutAbsolutes(element, element, {});

    box.isDirty = false;
    box.isLaidOut = true;
    ++element.owner()->documentState().laidOutCount;
    noteSize(element);
    if (element.state().scroller)
        element.requestFrames();
}

} // namespace veldrane::rml::layout
