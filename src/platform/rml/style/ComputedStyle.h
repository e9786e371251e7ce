#pragma once

#include "platform/rml/style/StyleValue.h"

#include <algorithm>
#include <cstdint>

namespace veldrane::rml {

/// No length grows past this, however percentages and font sizes multiply.
inline constexpr double kMaxLength = 1e8;

/// A computed length: pixels plus a share of whatever the property refers to.
struct Length {
    double px = 0, percent = 0;
    bool isAuto = false;
    /// Given in %, so that even "0%" needs a base.
    bool isPercentage = false;

    /// "auto" counts as 0.
    double of(double base) const { return std::clamp(px + percent * base / 100, -kMaxLength, kMaxLength); }

    /// Nothing for "auto", and for a percentage of an unknown base.
    std::optional<double> resolve(std::optional<double> base) const {
        if (isAuto || (isRelative() && !base))
            return std::nullopt;
        return of(base.value_or(0));
    }

    bool isRelative() const { return percent != 0 || isPercentage; }
    bool isFixed() const { return !isAuto && !isRelative(); }
    bool operator==(const Length&) const = default;
};
inline constexpr Length kAuto{.isAuto = true};

/// What relative units stand for on one element.
struct Units {
    double pointScale = 1, fontSize = 0;

    Length compute(const Measure& m) const {
        return {std::clamp(m.px + m.pt * pointScale + m.em * fontSize, -kMaxLength, kMaxLength), m.percent, m.isAuto,
                m.isPercentage};
    }
};

template <class T> struct Sides {
    T top{}, right{}, bottom{}, left{};

    T horizontal() const { return left + right; }
    T vertical() const { return top + bottom; }
    bool operator==(const Sides&) const = default;
};

struct Corners {
    Length topLeft, topRight, bottomRight, bottomLeft;
};

// Enumerators stand in the order of their properties' keywords.
enum class Display : uint8_t { Block, Inline, InlineBlock, Flex, InlineFlex, None };
/// A device-absolute element is placed as an absolute one, in the points of the whole window (the document's root).
enum class Position : uint8_t { Static, Relative, Absolute, Fixed, DeviceAbsolute };
enum class Side : uint8_t { None, Left, Right, Both };
enum class Overflow : uint8_t { Visible, Hidden, Auto, Scroll };
enum class BoxSizing : uint8_t { ContentBox, BorderBox };
/// Where an inline block stands on its line. The text edges are those of the parent's font, the others the line's.
enum class VerticalAlign : uint8_t { Baseline, Middle, Top, Bottom, TextTop, TextBottom };
enum class FlexDirection : uint8_t { Row, Column };
enum class FlexWrap : uint8_t { NoWrap, Wrap };
enum class Justify : uint8_t { Start, End, Center, SpaceBetween, SpaceAround, SpaceEvenly };
enum class Align : uint8_t { Auto, Stretch, Start, End, Center };
/// How the lines of a flex container that wraps share the room across them.
enum class AlignContent : uint8_t { Stretch, Start, End, Center, SpaceBetween, SpaceAround, SpaceEvenly };
/// "justify" spreads each line but a paragraph's last over its width, at the blanks between its words.
enum class TextAlign : uint8_t { Left, Center, Right, Justify };
/// Whether a word too long for its line may break: "anywhere" also lets the box shrink to its widest letter.
enum class OverflowWrap : uint8_t { Normal, BreakWord, Anywhere };
enum class WhiteSpace : uint8_t { Normal, NoWrap, Pre, PreWrap, PreLine };
enum class Axes : uint8_t { None, Horizontal, Vertical, Both, Auto };
enum class ImageFit : uint8_t { Fill, Contain, Cover };
enum class PlayDirection : uint8_t { Normal, Reverse, Alternate };
enum class FillMode : uint8_t { None, Forwards, Backwards, Both };

/// The properties that place a box. A change of any of them calls for layout.
struct BoxStyle {
    Display display = Display::Block;
    Position position = Position::Static;
    Side floating = Side::None, clear = Side::None;
    Overflow overflowX = Overflow::Visible, overflowY = Overflow::Visible;
    /// "text-overflow: ellipsis": a line too wide for the clipped box ends in an ellipsis where the text is cut.
    bool ellipsis = false;
    Axes scrollMode = Axes::Auto;
    BoxSizing sizing = BoxSizing::ContentBox;
    VerticalAlign verticalAlign = VerticalAlign::Baseline;
    FlexDirection direction = FlexDirection::Row;
    FlexWrap wrap = FlexWrap::NoWrap;
    Justify justify = Justify::Start;
    Align alignItems = Align::Stretch, alignSelf = Align::Auto;
    AlignContent alignContent = AlignContent::Stretch;

    Length width = kAuto, height = kAuto;
    Length minWidth = kAuto, minHeight = kAuto, maxWidth = kAuto, maxHeight = kAuto;
    Sides<Length> inset{kAuto, kAuto, kAuto, kAuto};
    Sides<Length> margin, padding;
    Sides<double> border;
    double grow = 0, shrink = 1;
    Length basis = kAuto, rowGap, columnGap;

    bool isAbsolute() const {
        return position == Position::Absolute || position == Position::Fixed || position == Position::DeviceAbsolute;
    }
    bool isPositioned() const { return position != Position::Static; }
    bool isFloat() const { return floating != Side::None && !isAbsolute(); }
    bool isFlex() const { return display == Display::Flex || display == Display::InlineFlex; }
    bool clips() const {
        return overflowX != Overflow::Visible || overflowY != Overflow::Visible ||
               (scrollMode != Axes::Auto && scrollMode != Axes::None);
    }
    bool operator==(const BoxStyle&) const = default;
};

/// A length or a factor of the font size, or else the font's own line height.
struct LineHeight {
    double px = 0, factor = 0;
    bool isNormal = true;

    bool operator==(const LineHeight&) const = default;
};

/// The inherited properties that shape text.
struct TextStyle {
    std::string family;
    double size = 14;
    LineHeight lineHeight;
    bool bold = false, italic = false;
    OverflowWrap overflowWrap = OverflowWrap::Normal;
    /// "direction": "1" lays the element out right to left. Text is not shaped, so only code that mirrors reads it.
    bool rightToLeft = false;
    TextAlign align = TextAlign::Left;
    WhiteSpace whiteSpace = WhiteSpace::Normal;

    bool breaksWords() const { return overflowWrap != OverflowWrap::Normal; }
    bool wraps() const { return whiteSpace != WhiteSpace::NoWrap && whiteSpace != WhiteSpace::Pre; }
    bool keepsBlanks() const { return whiteSpace == WhiteSpace::Pre || whiteSpace == WhiteSpace::PreWrap; }
    bool keepsBreaks() const { return keepsBlanks() || whiteSpace == WhiteSpace::PreLine; }
    bool operator==(const TextStyle&) const = default;
};

struct TextShadow {
    double x = 0, y = 0;
    ColorF color;

    bool operator==(const TextShadow&) const = default;
};

/// The inherited properties that only show in drawing.
struct InkStyle {
    ColorF color{1, 1, 1};
    TextShadow shadow;
    bool hidden = false, ignoresPointer = false;

    bool operator==(const InkStyle&) const = default;
};

struct Backdrop {
    std::string texture;
    Gradient gradient;
};

struct PaintStyle {
    ColorF background, tint{1, 1, 1};
    Backdrop backdrop;
    ImageFit backdropFit = ImageFit::Fill, imageFit = ImageFit::Fill;
    Sides<std::optional<ColorF>> borderColor;
    std::optional<ColorF> auxColor;
    Corners radius;
    double opacity = 1, brightness = 1, saturation = 1, hue = 0, rotation = 0;
    std::optional<double> zIndex;
    TransformList transform;
    Length originX{.percent = 50}, originY{.percent = 50};
    /// The shader program that the element asks for. Programs are kept by name and not run.
    std::string program;
};

struct ScrollStyle {
    Axes paging = Axes::None;
    bool isLocked = false, locksAxis = false, animates = false, hidesIndicator = false;
    Length bottomThreshold = kAuto, pullHeight = kAuto, liftHeight = kAuto;
};

struct AnimationStyle {
    std::string name, easing;
    double duration = 0, delay = 0, iterations = 1, minPlayTime = 0;
    PlayDirection direction = PlayDirection::Normal;
    FillMode fill = FillMode::None;
    bool paused = false;
};

/// The outcome of the cascade for one element.
struct ComputedStyle {
    BoxStyle box;
    TextStyle text;
    InkStyle ink;
    PaintStyle paint;
    ScrollStyle scroll;
    AnimationStyle animation;
    Units units;
};

} // namespace veldrane::rml
