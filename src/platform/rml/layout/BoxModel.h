#pragma once

#include "platform/rml/layout/Layout.h"

#include <span>

/// What the kinds of layout share.
namespace veldrane::rml::layout {

class FloatList;

using Nodes = std::span<const Ref<Node>>;

/// The part that a node plays in its parent's flow.
enum class Role { Absent, Text, Inline, Atomic, Block, Float, Absolute };
Role roleOf(const Node& node);

/// Whether floats and margins stay on their own side of the element's border.
bool formsContext(Element& element);

/// An element's style, resolved against its containing block. Sizes are those of the border box.
class Metrics {
public:
    Metrics(Element& element, std::optional<double> containerWidth, std::optional<double> containerHeight);

    /// The size that the style or a natural size asks for, before the limits of `min-` and `max-`.
    std::optional<double> preferredWidth() const;
    std::optional<double> preferredHeight(double width) const;
    /// The same within its limits.
    std::optional<double> width() const;
    std::optional<double> height(double width) const;
    std::optional<double> preferredNaturalHeight(double width) const;
    std::optional<double> resolveWidth(const Length& length) const;
    std::optional<double> resolveHeight(const Length& length) const;
    double limitWidth(double width) const;
    double limitHeight(double height) const;

    /// The width of a box that fills, or that hugs its content within, `available` less its margins.
    double fillingWidth(double available) const;
    double fittingWidth(double available) const;
    Constraints constraints(double width, std::optional<double> height = {}) const;

    /// An "auto" margin counts as 0 here.
    Sides<double> margin;
    Sides<double> frame;

private:
    Element& _element;
    const BoxStyle& _style;
    std::optional<double> _containerWidth, _containerHeight;
};

/// The share of `free` space that goes before a box whose margins may be "auto".
double leadingShare(const Length& before, const Length& after, double free);

/// The room for content, in the coordinates of its element's border box.
struct Area {
    PointF origin;
    double width = 0;
    std::optional<double> height;
    double minHeight = 0, maxHeight = kMaxLength;
    /// The height was imposed by a flex container that does not know its own: the content fills it, but percentages
    /// inside cannot resolve against it.
    bool isHeightIndefinite = false;

    /// What percentages of a height inside refer to.
    std::optional<double> percentBase() const { return isHeightIndefinite ? std::nullopt : height; }
};

/// The floats of a formatting context, and where a box's corner lies in that context.
struct FloatScope {
    FloatList* floats = nullptr;
    PointF origin;
};

struct ContentResult {
    double height = 0;
    /// From the top of the element's border box.
    std::optional<double> baseline;
    /// The margins below the last child, when they pass out through the element's bottom.
    CollapsedMargin escapingMargin;
};

/// Sizes the element and lays out what is in it. The caller places it.
void layoutBox(Element& element, Constraints constraints, FloatScope outer = {});
const Measurement& measure(Element& element, const Constraints& constraints);
/// The border-box height that the element's content asks for, with percentages inside left to their content too.
double measureContent(Element& element, const Constraints& constraints);
/// Puts the border box there, moved by any relative positioning.
void place(Element& element, PointF position, const Area& container);
/// The last step for a box whose size and children are settled: absolute descendants, extent and bookkeeping.
void finishBox(Element& element);

WidthRange contentWidths(Element& element);
/// With frame and margins.
WidthRange outerWidths(Element& element);

ContentResult layoutFlow(Element& container, const Area& area, FloatScope scope);
WidthRange flowWidths(Element& container);

/// Fills lines with a stretch of the container's children that holds no block.
ContentResult layoutLines(Element& container, Nodes nodes, const Area& area, FloatScope scope);
WidthRange lineWidths(Element& container, Nodes nodes);

ContentResult layoutFlex(Element& container, const Area& area);
WidthRange flexWidths(Element& container);

} // namespace veldrane::rml::layout
