#pragma once

#include "base/math/Rect.h"
#include "platform/rml/style/ComputedStyle.h"

namespace veldrane::rml {

/// Lets widths that add up to 100% on paper fit on one line.
inline constexpr double kTolerance = 0.01;

/// All that a box's layout depends on, besides its own style and content.
struct Constraints {
    double containerWidth = 0;
    std::optional<double> containerHeight;
    /// The border box. Its width is always settled from outside; its height only by stretching or flexing.
    double width = 0;
    std::optional<double> height;
    /// Lay the box out as if its own height were "auto", to learn how tall its content is.
    bool sizesByContent = false;
    /// The height comes from a flex column whose own height is not definite, and the item's basis did not make it
    /// definite either, so percentages inside take it for unknown, whatever height the box's style gives.
    bool isHeightIndefinite = false;

    bool operator==(const Constraints&) const = default;
};

/// Adjoining vertical margins, which act as one.
struct CollapsedMargin {
    double positive = 0, negative = 0;

    void add(double margin) { add({std::max(margin, 0.0), std::min(margin, 0.0)}); }
    void add(const CollapsedMargin& other) {
        positive = std::max(positive, other.positive);
        negative = std::min(negative, other.negative);
    }
    double value() const { return positive + negative; }
};

/// The height of a box laid out under some constraints.
struct Measurement {
    Constraints constraints;
    double height = 0;
    /// The height before `min-height` and `max-height` limit it.
    double preferredHeight = 0;
    /// What its content alone asks for, whatever its own `height` says, once someone has asked.
    std::optional<double> contentHeight;
};

/// The width of content that wraps wherever it may, and nowhere.
struct WidthRange {
    double least = 0, most = 0;
};

/// Text on one line, starting on the baseline at `origin`.
struct TextRun {
    std::string text;
    PointF origin;
    double width = 0;
};

/// Where layout has put an element. Its own position counts from the parent's border box, the rest from its own.
struct Box {
    PointF position;
    SizeF size;
    /// Border and padding together.
    Sides<double> frame;
    /// How far the content reaches to the right and down.
    Vector2f extent;
    std::optional<double> baseline;
    /// The height that the style, a natural size or else the content asks for, before `min-height` and `max-height`.
    double preferredHeight = 0;
    /// The element's own text, without that of its children.
    std::vector<TextRun> runs;
    /// The share of each line that an inline element takes.
    std::vector<RectF> fragments;

    /// Where an absolute element would have stood in the flow.
    PointF staticPosition;
    CollapsedMargin bottomMargin;
    Constraints constraints;
    std::optional<WidthRange> contentWidths;
    /// What the box takes by itself, kept because flex containers ask for it again and again.
    std::optional<Measurement> measured;
    SizeF announcedSize;

    bool isLaidOut = false;
    bool isDirty = true;
    bool isInline = false;
    /// It flowed around floats from outside or let its own out, so its layout cannot be reused.
    bool touchesFloats = false;
    /// It holds absolute elements that an ancestor places.
    bool holdsAbsolutes = false;
    /// A change of its content is unlikely to move anything outside it.
    bool isIsolated = false;

    RectF contentBox() const {
        return {frame.left, frame.top, std::max(size.w - frame.horizontal(), 0.0),
                std::max(size.h - frame.vertical(), 0.0)};
    }
};

} // namespace veldrane::rml
