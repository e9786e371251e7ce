#include "platform/rml/layout/BoxModel.h"
#include "platform/rml/layout/FloatList.h"

namespace veldrane::rml::layout {

namespace {

bool isBlankText(const Node& node) {
    return node.isText() && static_cast<const TextNode&>(node).isBlank() && !styleOf(*node.parent()).text.keepsBreaks();
}

/// An inline element with margins, borders or padding at its ends takes room on a line even when it is empty.
bool hasEnds(const Element& element) {
    const BoxStyle& style = styleOf(element).box;
    const auto isSet = [](const Length& length) { return length.px != 0 || length.percent != 0; };
    return style.border.left > 0 || style.border.right > 0 || isSet(style.padding.left) || isSet(style.padding.right) ||
           isSet(style.margin.left) || isSet(style.margin.right);
}

/// Whether the node takes room on a line.
bool makesLine(const Node& node) {
    switch (roleOf(node)) {
    case Role::Text: return !isBlankText(node);
    case Role::Atomic: return true;
    case Role::Inline:
        return node.asElement()->GetTagName() == "br" || hasEnds(*node.asElement()) ||
               std::ranges::any_of(node.asElement()->nodes(), [](const Ref<Node>& child) { return makesLine(*child); });
    default: return false;
    }
}

/// Hands over the container's blocks, and the stretches between them that hold more than white space.
template <class OnBlock, class OnLines> void splitFlow(const Element& container, OnBlock onBlock, OnLines onLines) {
    const Nodes nodes = container.nodes();
    std::size_t begin = 0;
    bool hasContent = false;
    for (std::size_t i = 0; i <= nodes.size(); ++i) {
        const Role role = i < nodes.size() ? roleOf(*nodes[i]) : Role::Block;
        if (role != Role::Block) {
            hasContent = hasContent || (role != Role::Absent && !isBlankText(*nodes[i]));
            continue;
        }
        if (std::exchange(hasContent, false))
            onLines(nodes.subspan(begin, i - begin));
        if (i < nodes.size())
            onBlock(*nodes[i]->asElement());
        begin = i + 1;
    }
}

/// Whether floats on the side `floats` are in the way of a block that clears `clear`.
bool clearsSide(Side clear, Side floats) {
    return (static_cast<int>(clear) & static_cast<int>(floats)) != 0;
}

Side bothOf(Side one, Side other) {
    return static_cast<Side>(static_cast<int>(one) | static_cast<int>(other));
}

/// The margins that meet at the top of a block, among them those of its first descendants.
struct TopMargin {
    /// Those above its border.
    CollapsedMargin margin;
    /// When the block is empty, all of its margins, its own bottom margin among them, which join those that follow.
    std::optional<CollapsedMargin> through;
};

/// Where a run of adjoining margins begins, so that a block in it can tell whether floats push it down.
struct MarginRun {
    const FloatList* floats = nullptr;
    /// In the coordinates of the float list.
    double top = 0;
    CollapsedMargin before;
    /// The run's margins already lie above `top`, where the parent that shares them has been placed.
    bool isPlaced = false;
    /// The sides of the floats met along the run. They are not placed yet, but will stand at its top, so that a block
    /// after them that clears their side is pushed down.
    Side floatsMet = Side::None;

    /// Where a block would stand without its `clear`.
    double hypotheticalTop(const CollapsedMargin& own) const {
        CollapsedMargin margin = before;
        margin.add(own);
        return isPlaced ? top : top + margin.value();
    }
};

/// A block clears only the floats that reach down to where it would stand anyway, or further. If it does, its top
/// margin no longer joins those above it.
bool hasClearance(const Element& block, const TopMargin& top, const MarginRun& run) {
    const Side clear = styleOf(block).box.clear;
    if (clear == Side::None)
        return false;
    if (clearsSide(clear, run.floatsMet))
        return true;
    return run.floats && run.floats->bottom(clear) >= run.hypotheticalTop(top.margin);
}

TopMargin topMarginOf(Element& element, const Metrics& metrics, double containerWidth, const MarginRun& run) {
    TopMargin top;
    top.margin.add(metrics.margin.top);
    if (metrics.frame.top > 0 || formsContext(element))
        return top;

    const double width = metrics.fillingWidth(containerWidth);
    const double inner = width - metrics.frame.horizontal();
    MarginRun inside = run;
    for (const Ref<Node>& node : element.nodes()) {
        const Role role = roleOf(*node);
        if (role == Role::Float)
            inside.floatsMet = bothOf(inside.floatsMet, styleOf(*node->asElement()).box.floating);
        if (role != Role::Block) {
            if (makesLine(*node))
                return top;
            continue;
        }
        Element& child = *node->asElement();
        inside.before = run.before;
        inside.before.add(top.margin);
        const TopMargin below = topMarginOf(child, Metrics(child, inner, metrics.height(width)), inner, inside);
        if (hasClearance(child, below, inside))
            return top;
        if (!below.through) {
            top.margin.add(below.margin);
            return top;
        }
        top.margin.add(*below.through);
    }
    if (metrics.height(width).value_or(metrics.limitHeight(0)) <= 0) {
        top.through = top.margin;
        top.through->add(metrics.margin.bottom);
    }
    return top;
}

/// Stacks the blocks and lines of one container.
class Flow {
public:
    Flow(Element& container, const Area& area, FloatScope scope)
        : _container(container), _area(area), _scope(scope), _y(area.origin.y), _isSealed(formsContext(container)),
          _sharesTopMargin(!_isSealed && area.origin.y <= 0) {}

    ContentResult run() {
        splitFlow(_container, [&](Element& block) { addBlock(block); }, [&](Nodes nodes) { addLines(nodes); });
        if (!_isSealed && !_area.height && boxOf(_container).frame.bottom <= 0 && !_keepsMargin)
            return {_y - _area.origin.y, _baseline, _pending};
        return {std::max(_y + _pending.value() - _area.origin.y, 0.0), _baseline};
    }

private:
    void addLines(Nodes nodes) {
        Area area = _area;
        area.origin.y = _y + _pending.value();
        const ContentResult lines = layoutLines(_container, nodes, area, _scope);
        if (lines.baseline)
            advanceTo(area.origin.y + lines.height, {}, lines.baseline);
    }

    void addBlock(Element& block) {
        const BoxStyle& style = styleOf(block).box;
        const Metrics metrics(block, _area.width, _area.percentBase());
        const MarginRun run{_scope.floats, _scope.origin.y + _y, _sharesTopMargin ? CollapsedMargin() : _pending,
                            _sharesTopMargin};
        const TopMargin top = topMarginOf(block, metrics, _area.width, run);
        const bool isCleared = hasClearance(block, top, run);
        if (isCleared)
            _sharesTopMargin = false;

        // While the container shares its top margin with its children, its parent has already made room for theirs.
        CollapsedMargin above = _pending;
        if (!_sharesTopMargin)
            above.add(top.margin);
        const double y = isCleared ? _scope.floats->bottom(style.clear) - _scope.origin.y : _y + above.value();

        const PointF position =
            formsContext(block) ? layoutBesideFloats(block, metrics, y) : layoutAmidFloats(block, metrics, y);
        place(block, position, _area);

        const Box& box = boxOf(block);
        if (top.through)
            passThrough(*top.through, isCleared ? std::optional(position.y - top.margin.value()) : std::nullopt);
        else
            advanceTo(position.y + box.size.h, box.bottomMargin,
                      box.baseline ? std::optional(position.y + *box.baseline) : _baseline);
    }

    /// An empty block's margins join those of the blocks after it. When it clears floats, they start at the edge of
    /// its top margin instead, and stay inside the container.
    void passThrough(const CollapsedMargin& margins, std::optional<double> clearedTop) {
        if (clearedTop) {
            _y = *clearedTop;
            _pending = margins;
            _keepsMargin = true;
        } else if (!_sharesTopMargin) {
            _pending.add(margins);
        }
    }

    PointF layoutAmidFloats(Element& block, const Metrics& metrics, double y) const {
        const double width = metrics.fillingWidth(_area.width);
        const PointF position(_area.origin.x + indentOf(block, metrics, _area.width - width), y);
        layoutBox(block, metrics.constraints(width), {_scope.floats, _scope.origin + position});
        return position;
    }

    /// A block with a formatting context of its own narrows or moves down instead of lying under floats. Its height
    /// depends on its width, so it is laid out again wherever the floats beside it would change with its height.
    PointF layoutBesideFloats(Element& block, const Metrics& metrics, double y) const {
        const double left = _scope.origin.x + _area.origin.x;
        const FloatList::Band whole{left, left + _area.width};
        const FloatList::Band inside{whole.left + metrics.margin.left, whole.right - metrics.margin.right};
        const double leastWidth = metrics.fillingWidth(0);
        SizeF least(std::max(leastWidth, 1.0), metrics.height(leastWidth).value_or(0));
        double top = _scope.origin.y + y;
        for (;;) {
            top = _scope.floats->findRoom(inside, top, least);
            const FloatList::Band room = _scope.floats->narrow(inside, top, least.h);
            const double width = metrics.fillingWidth(room.width() + metrics.margin.horizontal());
            layoutBox(block, metrics.constraints(width));
            const double height = boxOf(block).size.h;
            const FloatList::Band beside = _scope.floats->narrow(inside, top, height);
            if (height <= least.h || (beside.left == room.left && beside.right == room.right)) {
                const Sides<Length>& margin = styleOf(block).box.margin;
                return PointF(room.left + leadingShare(margin.left, margin.right, room.width() - width), top) -
                       _scope.origin;
            }
            least.h = height;
        }
    }

    static double indentOf(const Element& block, const Metrics& metrics, double free) {
        const Sides<Length>& margin = styleOf(block).box.margin;
        return metrics.margin.left + leadingShare(margin.left, margin.right, free - metrics.margin.horizontal());
    }

    void advanceTo(double y, CollapsedMargin pending, std::optional<double> baseline) {
        _y = y;
        _pending = pending;
        _baseline = baseline;
        _sharesTopMargin = false;
        _keepsMargin = false;
    }

    Element& _container;
    const Area& _area;
    FloatScope _scope;
    double _y;
    CollapsedMargin _pending;
    std::optional<double> _baseline;
    bool _isSealed;
    bool _sharesTopMargin;
    /// The margins pending at the end stay inside, because they follow a cleared empty block.
    bool _keepsMargin = false;
};

} // namespace

ContentResult layoutFlow(Element& container, const Area& area, FloatScope scope) {
    return Flow(container, area, scope).run();
}

WidthRange flowWidths(Element& container) {
    WidthRange widths;
    const auto include = [&](WidthRange part) {
        widths = {std::max(widths.least, part.least), std::max(widths.most, part.most)};
    };
    splitFlow(
        container, [&](Element& block) { include(outerWidths(block)); },
        [&](Nodes nodes) { include(lineWidths(container, nodes)); });
    return widths;
}

} // namespace veldrane::rml::layout
