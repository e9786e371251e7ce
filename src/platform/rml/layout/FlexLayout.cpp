#include "platform/rml/layout/BoxModel.h"
#include "platform/rml/layout/FloatList.h"

namespace veldrane::rml::layout {

namespace {

/// A child element, or a stretch of bare text. Sizes are those of the border box.
struct Item {
    Element* element = nullptr;
    Nodes text;

    Sides<double> margin;
    /// Border and padding along the main axis.
    double frame = 0;
    double base = 0, least = 0, most = kMaxLength;
    double main = 0, cross = 0;
    bool isFrozen = false;
    /// In a column: the basis is a length, or "auto" over a height of a known length, so that the height that the
    /// item ends with counts as definite for the percentages inside it even where the container's is not.
    bool hasDefiniteBasis = false;
};

/// The items that share one line, with the line's size across the main axis and its place along that axis.
struct Line {
    std::span<Item> items;
    double cross = 0, offset = 0;
};

std::vector<Item> itemsOf(const Element& container) {
    std::vector<Item> items;
    const Nodes nodes = container.nodes();
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        const Role role = roleOf(*nodes[i]);
        if (role == Role::Absent || role == Role::Absolute)
            continue;
        if (role != Role::Text)
            items.push_back({nodes[i]->asElement()});
        else if (!static_cast<const TextNode&>(*nodes[i]).isBlank())
            items.push_back({nullptr, nodes.subspan(i, 1)});
    }
    return items;
}

/// Lays flex items out, on one line or, where the container lets them wrap, on as many as they need.
class FlexBox {
public:
    FlexBox(Element& container, const Area& area)
        : _container(container), _style(styleOf(container).box), _area(area), _items(itemsOf(container)),
          _isRow(_style.direction == FlexDirection::Row), _wraps(_style.wrap == FlexWrap::Wrap),
          _lineLimit(_isRow ? area.width : area.height.value_or(area.maxHeight)),
          _gap(_isRow ? _style.columnGap.of(area.width) : _style.rowGap.of(area.percentBase().value_or(0))),
          _lineGap(_isRow ? _style.rowGap.of(area.percentBase().value_or(0)) : _style.columnGap.of(area.width)) {}

    ContentResult run() {
        for (Item& item : _items)
            _isRow ? prepareInRow(item) : prepareInColumn(item);
        breakLines();
        const double length = _isRow ? _area.width : heightFor(longestLine());
        for (const Line& line : _lines)
            flex(line.items, length);

        const double breadth = arrangeLines();
        for (Line& line : _lines) {
            for (Item& item : line.items)
                stretch(item, line.cross);
            placeItems(line, length);
        }
        noteStaticPositions();
        return {_isRow ? breadth : std::max(length, _area.height ? longestLine() : 0), _baseline};
    }

private:
    const BoxStyle& styleOfItem(const Item& item) const { return item.element ? styleOf(*item.element).box : _plain; }
    Metrics metricsOf(const Item& item) const { return {*item.element, _area.width, _area.percentBase()}; }
    double mainMargins(const Item& item) const { return _isRow ? item.margin.horizontal() : item.margin.vertical(); }
    double crossMargins(const Item& item) const { return _isRow ? item.margin.vertical() : item.margin.horizontal(); }
    double heightFor(double content) const {
        return _area.height.value_or(std::max(std::min(content, _area.maxHeight), _area.minHeight));
    }

    Align alignmentOf(const Item& item) const {
        const Align own = styleOfItem(item).alignSelf;
        const Align align = own == Align::Auto ? _style.alignItems : own;
        return align == Align::Auto ? Align::Stretch : align;
    }

    bool stretches(const Item& item) const {
        const BoxStyle& style = styleOfItem(item);
        const Sides<Length>& margin = style.margin;
        const bool isFree = _isRow ? style.height.isAuto && !margin.top.isAuto && !margin.bottom.isAuto
                                   : style.width.isAuto && !margin.left.isAuto && !margin.right.isAuto;
        return isFree && alignmentOf(item) == Align::Stretch;
    }

    double usedLength(std::span<const Item> items) const {
        double used = items.empty() ? 0 : -_gap;
        for (const Item& item : items)
            used += item.main + mainMargins(item) + _gap;
        return used;
    }

    double longestLine() const {
        double longest = 0;
        for (const Line& line : _lines)
            longest = std::max(longest, usedLength(line.items));
        return longest;
    }

    /// Columns that may break share the width out among themselves, so that their items take their own width first.
    bool breaksColumns() const { return !_isRow && _wraps && _lineLimit < kMaxLength; }

    /// Starts a new line wherever the next item, at its size before flexing, would pass the end of this one. An
    /// item that is longer than a line has a line to itself.
    void breakLines() {
        const std::span<Item> items(_items);
        std::size_t start = 0;
        double used = 0;
        for (std::size_t i = 0; i < items.size(); ++i) {
            const double outer = items[i].main + mainMargins(items[i]);
            if (i > start && _wraps && used + _gap + outer > _lineLimit + kTolerance) {
                _lines.push_back({items.subspan(start, i - start)});
                start = i;
            }
            used = i == start ? outer : used + _gap + outer;
        }
        _lines.push_back({items.subspan(start)});
    }

    /// What each wrapped line gets of the room across the lines: before the first, between two, and to grow by.
    struct LineSpacing {
        double before = 0, between = 0, growth = 0;
    };

    /// Sizes each line across the main axis and stacks the lines; returns the container's size on that axis. A
    /// single line spans the whole container; wrapped lines place themselves in the room left over them as
    /// `align-content` says.
    double arrangeLines() {
        double total = -_lineGap;
        for (Line& line : _lines) {
            line.cross = _isRow ? measureRow(line.items) : widestItem(line.items);
            total += line.cross + _lineGap;
        }
        const double breadth = _isRow ? heightFor(total) : _area.width;
        if (!_wraps)
            _lines.front().cross = breadth;
        const LineSpacing spacing = _wraps ? spaceLines(breadth - total) : LineSpacing();
        double offset = spacing.before;
        for (Line& line : _lines) {
            line.cross += spacing.growth;
            line.offset = offset;
            offset += line.cross + _lineGap + spacing.between;
        }
        return breadth;
    }

    /// Where there is too little room, lines that would spread out start at the top instead; centred and
    /// end-aligned ones overflow.
    LineSpacing spaceLines(double free) const {
        const auto count = static_cast<double>(_lines.size());
        if (free <= 0 && _style.alignContent != AlignContent::Center && _style.alignContent != AlignContent::End)
            return {};
        switch (_style.alignContent) {
        case AlignContent::Stretch: return {.growth = free / count};
        case AlignContent::Start: return {};
        case AlignContent::End: return {.before = free};
        case AlignContent::Center: return {.before = free / 2};
        case AlignContent::SpaceBetween: return {.between = count > 1 ? free / (count - 1) : 0};
        case AlignContent::SpaceAround: return {.before = free / count / 2, .between = free / count};
        case AlignContent::SpaceEvenly: return {.before = free / (count + 1), .between = free / (count + 1)};
        }
        return {};
    }

    ContentResult layoutText(const Item& item, PointF origin, double width) const {
        FloatList floats;
        return layoutLines(_container, item.text, {origin, width}, {&floats, {}});
    }

    double heightAt(const Item& item, double width) const {
        if (item.element)
            return measure(*item.element, metricsOf(item).constraints(width)).height;
        const double height = layoutText(item, {}, width).height;
        boxOf(_container).runs.clear();
        return height;
    }

    void prepareInRow(Item& item) const {
        if (!item.element) {
            const WidthRange widths = lineWidths(_container, item.text);
            item.main = item.base = widths.most;
            item.least = widths.least;
            return;
        }
        const BoxStyle& style = styleOfItem(item);
        const Metrics metrics = metricsOf(item);
        const WidthRange content = contentWidths(*item.element);
        const double frame = metrics.frame.horizontal();
        const std::optional<double> width = metrics.width();
        const double contentLeast = item.element->naturalSize() ? *width : content.least + frame;
        const bool keepsContent = style.minWidth.isAuto && !style.clips();

        item.margin = metrics.margin;
        item.frame = frame;
        // The base is what the item asks for before its limits, which only clamp it once it has flexed.
        item.base = metrics.resolveWidth(style.basis).value_or(metrics.preferredWidth().value_or(content.most + frame));
        item.least = metrics.limitWidth(keepsContent ? std::min(contentLeast, width.value_or(kMaxLength)) : 0);
        item.most = metrics.limitWidth(kMaxLength);
        item.main = std::clamp(item.base, item.least, item.most);
    }

    void prepareInColumn(Item& item) const {
        if (!item.element) {
            const WidthRange widths = lineWidths(_container, item.text);
            item.cross = stretches(item) && !breaksColumns()
                             ? _area.width
                             : std::min(std::max(widths.least, _area.width), widths.most);
            item.main = item.base = item.least = heightAt(item, item.cross);
            return;
        }
        const BoxStyle& style = styleOfItem(item);
        const Metrics metrics = metricsOf(item);
        item.margin = metrics.margin;
        item.frame = metrics.frame.vertical();
        item.cross = stretches(item) && !breaksColumns() ? metrics.limitWidth(_area.width - item.margin.horizontal())
                                                         : metrics.fittingWidth(_area.width);

        // Left to itself, an item that shows its overflow shrinks no further than its own height or its content,
        // whichever is less.
        const bool keepsContent = style.minHeight.isAuto && !style.clips();
        const std::optional<double> basis = metrics.resolveHeight(style.basis);
        Measurement own;
        if (keepsContent || !basis)
            own = measure(*item.element, metrics.constraints(item.cross));
        const double natural = own.height;
        const auto content = [&] {
            const bool isSized = metrics.height(item.cross).has_value();
            return isSized ? measureContent(*item.element, metrics.constraints(item.cross)) : natural;
        };
        // An "auto" basis stands for the height that the item asks for, before its limits; a percentage of a height
        // that is not known, for the height of its content.
        item.base = basis ? *basis : style.basis.isAuto ? own.preferredHeight : content();
        item.hasDefiniteBasis = basis || (style.basis.isAuto && metrics.height(item.cross));
        item.least = metrics.limitHeight(keepsContent ? std::min(natural, content()) : 0);
        item.most = metrics.limitHeight(kMaxLength);
        item.main = std::clamp(item.base, item.least, item.most);
    }

    /// Shares free or missing space out, again and again, until no further item runs into one of its limits.
    void flex(std::span<Item> items, double length) {
        const bool grows = usedLength(items) < length;
        const auto weightOf = [&](const Item& item) {
            // Shrinking goes by the size of the content box, so that padding and borders never give way.
            const double inner = std::max(item.base - item.frame, 0.0);
            return std::max(grows ? styleOfItem(item).grow : styleOfItem(item).shrink * inner, 0.0);
        };
        // An item that its limits already hold back from where the others go keeps the size that they give it.
        for (Item& item : items)
            item.isFrozen = weightOf(item) == 0 || (grows ? item.base > item.main : item.base < item.main);

        while (!std::ranges::all_of(items, &Item::isFrozen)) {
            double weights = 0;
            forEachFlexible(items, [&](Item& item) {
                item.main = item.base;
                weights += weightOf(item);
            });
            const double free = length - usedLength(items);
            const auto targetOf = [&](const Item& item) {
                return item.base + free * (weightOf(item) / (grows ? std::max(weights, 1.0) : weights));
            };
            double violation = 0;
            forEachFlexible(items, [&](Item& item) {
                item.main = std::clamp(targetOf(item), item.least, item.most);
                violation += item.main - targetOf(item);
            });
            forEachFlexible(items, [&](Item& item) {
                const double own = item.main - targetOf(item);
                item.isFrozen = violation > 0 ? own > 0 : violation < 0 ? own < 0 : true;
            });
        }
    }

    template <class Visit> static void forEachFlexible(std::span<Item> items, Visit visit) {
        for (Item& item : items) {
            if (!item.isFrozen)
                visit(item);
        }
    }

    /// Returns the height of the tallest item.
    double measureRow(std::span<Item> items) const {
        double tallest = 0;
        for (Item& item : items) {
            item.cross = heightAt(item, item.main);
            tallest = std::max(tallest, item.cross + crossMargins(item));
        }
        return tallest;
    }

    double widestItem(std::span<const Item> items) const {
        double widest = 0;
        for (const Item& item : items)
            widest = std::max(widest, item.cross + crossMargins(item));
        return widest;
    }

    void stretch(Item& item, double breadth) const {
        if (!item.element)
            return;
        const Metrics metrics = metricsOf(item);
        if (!_isRow) {
            if (breaksColumns() && stretches(item))
                item.cross = metrics.limitWidth(breadth - crossMargins(item));
            return layoutBox(*item.element, columnConstraints(item, metrics));
        }
        if (!stretches(item))
            return layoutBox(*item.element, metrics.constraints(item.main));
        // The stretched height is a definite one, against which percentages inside resolve.
        item.cross = metrics.limitHeight(breadth - crossMargins(item));
        layoutBox(*item.element, metrics.constraints(item.main, item.cross));
    }

    /// The item's height is definite, and percentages inside resolve against it, where the container's is or where
    /// the item's basis is. Otherwise an item that keeps the height that it takes by itself can also keep the layout
    /// that measured it, and any other takes its height without lending it to percentages.
    Constraints columnConstraints(const Item& item, const Metrics& metrics) const {
        if (_area.percentBase() || item.hasDefiniteBasis)
            return metrics.constraints(item.cross, item.main);
        const auto& measured = boxOf(*item.element).measured;
        const bool keeps = measured && measured->constraints.width == item.cross && measured->height == item.main;
        if (keeps && styleOf(*item.element).box.grow == 0) {
            // A height of its own is no base for percentages either, since the basis did not give it.
            Constraints constraints = metrics.constraints(item.cross);
            constraints.isHeightIndefinite = metrics.height(item.cross).has_value();
            return constraints;
        }
        Constraints constraints = metrics.constraints(item.cross, item.main);
        constraints.isHeightIndefinite = true;
        return constraints;
    }

    /// The room before the first item, and the extra room between two.
    std::pair<double, double> justify(double free, std::size_t items) const {
        const auto count = static_cast<double>(items);
        const double spare = std::max(free, 0.0);
        switch (_style.justify) {
        case Justify::Start: return {0, 0};
        case Justify::End: return {free, 0};
        case Justify::Center: return {free / 2, 0};
        case Justify::SpaceBetween: return {0, count > 1 ? spare / (count - 1) : 0};
        case Justify::SpaceAround: return {spare / count / 2, spare / count};
        case Justify::SpaceEvenly: return {spare / (count + 1), spare / (count + 1)};
        }
        return {};
    }

    double crossOffset(const Item& item, double breadth) const {
        const Sides<Length>& margin = styleOfItem(item).margin;
        const Length& before = _isRow ? margin.top : margin.left;
        const Length& after = _isRow ? margin.bottom : margin.right;
        const double free = breadth - item.cross - crossMargins(item);
        if (before.isAuto || after.isAuto)
            return leadingShare(before, after, free);
        const Align align = alignmentOf(item);
        return align == Align::Center ? free / 2 : align == Align::End ? free : 0;
    }

    void placeItems(const Line& line, double length) {
        if (line.items.empty())
            return;
        const auto autoMargins = [&](const Item& item) {
            const Sides<Length>& margin = styleOfItem(item).margin;
            return _isRow ? std::pair<int, int>(margin.left.isAuto, margin.right.isAuto)
                          : std::pair<int, int>(margin.top.isAuto, margin.bottom.isAuto);
        };
        int autoCount = 0;
        for (const Item& item : line.items)
            autoCount += autoMargins(item).first + autoMargins(item).second;
        const double free = length - usedLength(line.items);
        const double perMargin = autoCount > 0 && free > 0 ? free / autoCount : 0;

        auto [along, between] = justify(perMargin > 0 ? 0 : free, line.items.size());
        for (const Item& item : line.items) {
            along += autoMargins(item).first * perMargin;
            const double across = line.offset + crossOffset(item, line.cross);
            placeItem(item, _area.origin + PointF(item.margin.left, item.margin.top) +
                                (_isRow ? PointF(along, across) : PointF(across, along)));
            along += item.main + mainMargins(item) + autoMargins(item).second * perMargin + _gap + between;
        }
    }

    /// The container's baseline is that of its first item, or where the item has none, its border box's bottom.
    void placeItem(const Item& item, PointF position) {
        std::optional<double> baseline;
        if (item.element) {
            place(*item.element, position, _area);
            const Box& box = boxOf(*item.element);
            baseline = position.y + box.baseline.value_or(box.size.h);
        } else {
            baseline = layoutText(item, position, _isRow ? item.main : item.cross).baseline;
        }
        if (!std::exchange(_hasPlacedItem, true))
            _baseline = baseline;
    }

    void noteStaticPositions() const {
        for (const Ref<Node>& node : _container.nodes()) {
            if (Element* child = node->asElement())
                boxOf(*child).staticPosition = _area.origin;
        }
    }

    static constexpr BoxStyle _plain{};

    Element& _container;
    const BoxStyle& _style;
    const Area& _area;
    std::vector<Item> _items;
    std::vector<Line> _lines;
    bool _isRow, _wraps;
    double _lineLimit, _gap, _lineGap;
    std::optional<double> _baseline;
    bool _hasPlacedItem = false;
};

} // namespace

ContentResult layoutFlex(Element& container, const Area& area) {
    return FlexBox(container, area).run();
}

WidthRange flexWidths(Element& container) {
    const BoxStyle& style = styleOf(container).box;
    WidthRange total;
    double gap = 0;
    for (const Item& item : itemsOf(container)) {
        const WidthRange own = item.element ? outerWidths(*item.element) : lineWidths(container, item.text);
        // Items that may wrap need only the room of the widest of them.
        if (style.direction == FlexDirection::Row && style.wrap == FlexWrap::Wrap)
            total = {std::max(total.least, own.least), total.most + gap + own.most};
        else if (style.direction == FlexDirection::Row)
            total = {total.least + gap + own.least, total.most + gap + own.most};
        else
            total = {std::max(total.least, own.least), std::max(total.most, own.most)};
        gap = style.columnGap.of(0);
    }
    return total;
}

} // namespace veldrane::rml::layout
