/*
 * Turns styles into border-box sizes and sorts nodes into the roles that the layouts act on. A
 * `Metrics` resolves margins and frame once, when it is built, and its size methods then take the
 * style's own size, fall back to a natural one and apply the limits last. Content widths run the
 * other way: they are gathered from the children up, through `outerWidths` and `fittingWidth`, and
 * kept in each element's box.
 */
#include "platform/rml/layout/BoxModel.h"

namespace veldrane::rml::layout {

namespace {

// Looks at direct children only, but `roleOf` calls back here for an inline child, so a block
// inside nested inlines counts too.
bool holdsBlock(const Element& element) {
    return std::ranges::any_of(element.nodes(), [](const Ref<Node>& node) { return roleOf(*node) == Role::Block; });
}

Sides<double> resolve(const Sides<Length>& sides, double base) {
    return {sides.top.of(base), sides.right.of(base), sides.bottom.of(base), sides.left.of(base)};
}

// With a frame of 20, a size of 100 gives 120 for a content box and 100 for a border box; a border
// box of 10 is raised to 20. No size stays no size, so callers can tell "auto" from zero.
std::optional<double> borderBoxSize(std::optional<double> size, double frame, BoxSizing sizing) {
    if (!size)
        return std::nullopt;
    return std::max(sizing == BoxSizing::BorderBox ? *size : *size + frame, frame);
}

// The minimum is applied last and so beats a smaller maximum: 50 with a maximum of 80 and a
// minimum of 100 gives 100.
double limit(double size, std::optional<double> least, std::optional<double> most, double frame) {
    return std::max(std::min(size, most.value_or(kMaxLength)), least.value_or(frame));
}

} // namespace

bool takesPart(const Element& element) {
    const BoxStyle& style = styleOf(element).box;
    return style.display != Display::None || style.isAbsolute();
}

bool isContainingBlock(const Element& element) {
    return !element.parent() || styleOf(element).box.isPositioned();
}

RectF paddingBox(const Element& element) {
    const Sides<double>& border = styleOf(element).box.border;
    const SizeF size = boxOf(element).size;
    return {border.left, border.top, std::max(size.w - border.horizontal(), 0.0),
            std::max(size.h - border.vertical(), 0.0)};
}

// The order of the tests decides: a floated block is a float, not a block.
Role roleOf(const Node& node) {
    Element* element = node.asElement();
    if (!element)
        return Role::Text;
    const BoxStyle& style = styleOf(*element).box;
    if (style.isAbsolute())
        return Role::Absolute;
    if (style.display == Display::None)
        return Role::Absent;
    if (style.isFloat())
        return Role::Float;
    if (style.display == Display::Block || style.display == Display::Flex)
        return Role::Block;
    if (style.display != Display::Inline || element->naturalSize())
        return Role::Atomic;
    // An inline element around a block has to be laid out as a block itself, since lines take no
    // blocks.
    return holdsBlock(*element) ? Role::Block : Role::Inline;
}

bool formsContext(Element& element) {
    const BoxStyle& style = styleOf(element).box;
    // The test for a parent must stay first, because the parent's style is read further on.
    return !element.parent() || style.isAbsolute() || style.isFloat() || style.clips() || style.isFlex() ||
           style.display == Display::InlineBlock || styleOf(*element.parent()).box.isFlex() || element.naturalSize();
}

Metrics::Metrics(Element& element, std::optional<double> containerWidth, std::optional<double> containerHeight)
    : _element(element), _style(styleOf(element).box), _containerWidth(containerWidth),
      _containerHeight(containerHeight) {
    // Vertical margins and padding also resolve against the container's width, never its height.
    margin = resolve(_style.margin, containerWidth.value_or(0));
    const Sides<double> padding = resolve(_style.padding, containerWidth.value_or(0));
    const Sides<double>& border = _style.border;
    frame = {border.top + std::max(padding.top, 0.0), border.right + std::max(padding.right, 0.0),
             border.bottom + std::max(padding.bottom, 0.0), border.left + std::max(padding.left, 0.0)};
}

std::optional<double> Metrics::resolveWidth(const Length& length) const {
    return borderBoxSize(length.resolve(_containerWidth), frame.horizontal(), _style.sizing);
}

std::optional<double> Metrics::resolveHeight(const Length& length) const {
    return borderBoxSize(length.resolve(_containerHeight), frame.vertical(), _style.sizing);
}

double Metrics::limitWidth(double width) const {
    return limit(width, resolveWidth(_style.minWidth), resolveWidth(_style.maxWidth), frame.horizontal());
}

double Metrics::limitHeight(double height) const {
    return limit(height, resolveHeight(_style.minHeight), resolveHeight(_style.maxHeight), frame.vertical());
}

std::optional<double> Metrics::preferredWidth() const {
    if (const auto given = resolveWidth(_style.width))
        return given;
    const auto natural = _element.naturalSize();
    if (!natural)
        return std::nullopt;
    double content = natural->w;
    // The height is limited before it sets the width, so `max-height` narrows an image too: a
    // natural 200 by 100 held to a height of 50, with no frame, becomes 100 wide.
    if (_element.keepsAspectRatio() && natural->h > 0) {
        const double height = limitHeight(resolveHeight(_style.height).value_or(natural->h + frame.vertical()));
        content = (height - frame.vertical()) * natural->w / natural->h;
    }
    return content + frame.horizontal();
}

std::optional<double> Metrics::preferredHeight(double width) const {
    const auto given = resolveHeight(_style.height);
    return given ? given : preferredNaturalHeight(width);
}

std::optional<double> Metrics::width() const {
    const auto preferred = preferredWidth();
    return preferred ? std::optional(limitWidth(*preferred)) : std::nullopt;
}

std::optional<double> Metrics::height(double width) const {
    const auto preferred = preferredHeight(width);
    return preferred ? std::optional(limitHeight(*preferred)) : std::nullopt;
}

std::optional<double> Metrics::preferredNaturalHeight(double width) const {
    const auto natural = _element.naturalSize();
    if (!natural)
        return std::nullopt;
    // The check of the natural width keeps the division below from dividing by zero.
    const bool follows = _element.keepsAspectRatio() && natural->w > 0;
    return (follows ? (width - frame.horizontal()) * natural->h / natural->w : natural->h) + frame.vertical();
}

double Metrics::fillingWidth(double available) const {
    const auto given = width();
    return given ? *given : limitWidth(available - margin.horizontal());
}

double Metrics::fittingWidth(double available) const {
    if (const auto given = width())
        return *given;
    const WidthRange content = contentWidths(_element);
    // For content between 50 and 200 wide, room for 120 gives 120, room for 30 gives 50 and room
    // for 300 gives 200, before the frame is added.
    const double room = available - margin.horizontal() - frame.horizontal();
    return limitWidth(std::min(std::max(content.least, room), content.most) + frame.horizontal());
}

Constraints Metrics::constraints(double width, std::optional<double> height) const {
    // Leaving out a height that makes no difference lets more layouts be reused.
    const bool needsHeight =
        _style.height.isRelative() || _style.minHeight.isRelative() || _style.maxHeight.isRelative();
    return {_containerWidth.value_or(0), needsHeight ? _containerHeight : std::nullopt, width, height};
}

double leadingShare(const Length& before, const Length& after, double free) {
    // With 60 free, two "auto" margins put 30 before the box and a lone leading one puts 60.
    // Negative space counts as 0, so a box that is too wide overflows at its end.
    return before.isAuto ? std::max(free, 0.0) / (after.isAuto ? 2 : 1) : 0;
}

void place(Element& element, PointF position, const Area& container) {
    const BoxStyle& style = styleOf(element).box;
    if (style.position == Position::Relative) {
        const Sides<Length>& inset = style.inset;
        // The left inset wins over the right, which moves the box the opposite way.
        position.x += inset.left.resolve(container.width).value_or(-inset.right.of(container.width));
        const std::optional<double> height = container.percentBase();
        position.y += inset.top.resolve(height).value_or(-inset.bottom.resolve(height).value_or(0));
    }
    boxOf(element).position = position;
}

// The result leaves out the element's own frame, which `fittingWidth` adds.
WidthRange contentWidths(Element& element) {
    Box& box = boxOf(element);
    if (!box.contentWidths)
        box.contentWidths = styleOf(element).box.isFlex() ? flexWidths(element) : flowWidths(element);
    return *box.contentWidths;
}

WidthRange outerWidths(Element& element) {
    const Metrics metrics(element, std::nullopt, std::nullopt);
    const double margins = metrics.margin.horizontal();
    // No room at all yields the least width and unlimited room the most; a fixed width makes both
    // the same.
    return {metrics.fittingWidth(0) + margins, metrics.fittingWidth(kMaxLength) + margins};
}

} // namespace veldrane::rml::layout
