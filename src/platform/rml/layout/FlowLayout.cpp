#include "platform/rml/layout/BoxModel.h"
#include "platform/rml/layout/FloatList.h"

namespace veldrane::rml::layout {

namespace {

bool isBlankText(const Node& node) {
    return node.isText() && static_cast<const TextNode&>(node).isBlank() && !styleOf(*node.parent()).text.keepsBreaks();
}

/// Whether the node takes room on a line.
bool makesLine(const Node& node) {
    switch (roleOf(node)) {
    case Role::Text: return !isBlankText(node);
    case Role::Atomic: return true;
    case Role::Inline:
        return node.asElement()->GetTagName() == "br" ||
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

/// The margins that meet at the top of a block, among them those of its first descendants.
struct TopMargin {
    CollapsedMargin margin;
    /// The block is empty, so that its bottom margin joins them.
    bool passesThrough = false;
};

TopMargin topMarginOf(Element& element, const Metrics& metrics, double containerWidth) {
    TopMargin top;
    top.margin.add(metrics.margin.top);
    if (metrics.frame.top > 0 || formsContext(element))
        return top;

    const double width = metrics.fillingWidth(containerWidth);
    const double inner = width - metrics.frame.horizontal();
    for (const Ref<Node>& node : element.nodes()) {
        if (roleOf(*node) != Role::Block) {
            if (makesLine(*node))
                return top;
            continue;
        }
        Element& child = *node->asElement();
        if (styleOf(child).box.clear != Side::None && &child != element.GetFirstChild().get())
            return top;
        const TopMargin below = topMarginOf(child, Metrics(child, inner, metrics.height(width)), inner);
        top.margin.add(below.margin);
        if (!below.passesThrough)
            return top;
    }
    top.passesThrough = metrics.height(width).value_or(metrics.limitHeight(0)) <= 0;
    if (top.passesThrough)
        top.margin.add(metrics.margin.bottom);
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
        if (!_isSealed && !_area.height && boxOf(_container).frame.bottom <= 0)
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
        const Metrics metrics(block, _area.width, _area.height);
        const TopMargin top = topMarginOf(block, metrics, _area.width);
        const bool clears = style.clear != Side::None;
        if (clears && &block != _container.GetFirstChild().get())
            _sharesTopMargin = false;

        // While the container shares its top margin with its children, its parent has already made room for theirs.
        CollapsedMargin above = _pending;
        if (!_sharesTopMargin)
            above.add(top.margin);
        const double flowTop = _y + above.value();
        const double y = clears ? std::max(flowTop, _scope.floats->bottom(style.clear) - _scope.origin.y) : flowTop;

        const PointF position =
            formsContext(block) ? layoutBesideFloats(block, metrics, y) : layoutAmidFloats(block, metrics, y);
        place(block, position, _area);

        const Box& box = boxOf(block);
        if (top.passesThrough && y == flowTop)
            _pending = above;
        else
            advanceTo(position.y + box.size.h, box.bottomMargin,
                      box.baseline ? std::optional(position.y + *box.baseline) : _baseline);
    }

    PointF layoutAmidFloats(Element& block, const Metrics& metrics, double y) const {
        const double width = metrics.fillingWidth(_area.width);
        const PointF position(_area.origin.x + indentOf(block, metrics, _area.width - width), y);
        layoutBox(block, metrics.constraints(width), {_scope.floats, _scope.origin + position});
        return position;
    }

    /// A block with a formatting context of its own narrows or moves down instead of lying under floats.
    PointF layoutBesideFloats(Element& block, const Metrics& metrics, double y) const {
        const double left = _scope.origin.x + _area.origin.x;
        const FloatList::Band whole{left, left + _area.width};
        const FloatList::Band inside{whole.left + metrics.margin.left, whole.right - metrics.margin.right};
        const double leastWidth = metrics.fillingWidth(0);
        const SizeF least(std::max(leastWidth, 1.0), metrics.height(leastWidth).value_or(0));
        const double top = _scope.floats->findRoom(inside, _scope.origin.y + y, least);
        const FloatList::Band room = _scope.floats->narrow(inside, top, least.h);

        const double width = metrics.fillingWidth(room.width() + metrics.margin.horizontal());
        layoutBox(block, metrics.constraints(width));
        const Sides<Length>& margin = styleOf(block).box.margin;
        return PointF(room.left + leadingShare(margin.left, margin.right, room.width() - width), top) - _scope.origin;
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
    }

    Element& _container;
    const Area& _area;
    FloatScope _scope;
    double _y;
    CollapsedMargin _pending;
    std::optional<double> _baseline;
    bool _isSealed;
    bool _sharesTopMargin;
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
