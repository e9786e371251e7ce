#include "platform/rml/style/Properties.h"

#include "platform/rml/style/ComputedStyle.h"

#include <limits>
#include <type_traits>

namespace veldrane::rml {

namespace {

void assign(double& field, const StyleValue& value, const Units& units) {
    const auto* measure = std::get_if<Measure>(&value);
    field = measure ? std::max(0.0, units.compute(*measure).px) : std::get<double>(value);
}

void assign(Length& field, const StyleValue& value, const Units& units) {
    field = units.compute(std::get<Measure>(value));
}

void assign(LineHeight& field, const StyleValue& value, const Units& units) {
    const auto* measure = std::get_if<Measure>(&value);
    if (std::holds_alternative<Keyword>(value))
        field = {};
    else if (measure)
        field = {.px = units.compute(*measure).of(units.fontSize), .isNormal = false};
    else
        field = {.factor = std::get<double>(value), .isNormal = false};
}

void assign(TextShadow& field, const StyleValue& value, const Units& units) {
    const auto& shadow = std::get<Shadow>(value);
    field = {units.compute(shadow.x).px, units.compute(shadow.y).px, shadow.color};
}

void assign(Backdrop& field, const StyleValue& value, const Units&) {
    const auto* gradient = std::get_if<Gradient>(&value);
    field = gradient ? Backdrop{{}, *gradient} : Backdrop{std::get<std::string>(value), {}};
}

template <class T> void assign(std::optional<T>& field, const StyleValue& value, const Units&) {
    const auto* given = std::get_if<T>(&value);
    field = given ? std::optional(*given) : std::nullopt;
}

template <class T> void assign(T& field, const StyleValue& value, const Units&) {
    if constexpr (std::is_enum_v<T> || std::is_same_v<T, bool>) {
        field = static_cast<T>(std::get<Keyword>(value).index);
    } else {
        field = std::get<T>(value);
    }
}

/// Stores a value in the field that a chain of member pointers leads to.
template <auto... Path> void to(ComputedStyle& style, const StyleValue& value) {
    assign((style.*....*Path), value, style.units);
}

template <auto... Path> constexpr auto box = to<&ComputedStyle::box, Path...>;
template <auto... Path> constexpr auto paint = to<&ComputedStyle::paint, Path...>;
template <auto Field> constexpr auto text = to<&ComputedStyle::text, Field>;
template <auto Field> constexpr auto ink = to<&ComputedStyle::ink, Field>;
template <auto Field> constexpr auto scroll = to<&ComputedStyle::scroll, Field>;
template <auto Field> constexpr auto animation = to<&ComputedStyle::animation, Field>;

void applyFontSize(ComputedStyle& style, const StyleValue& value) {
    constexpr double kMaxFontSize = 512;
    const double size = style.units.compute(std::get<Measure>(value)).of(style.units.fontSize);
    style.text.size = style.units.fontSize = std::clamp(size, 1.0, kMaxFontSize);
}

std::optional<StyleValue> readLineHeight(std::string_view value) {
    if (value == "normal")
        return Keyword{};
    const auto factor = values::number(value);
    return factor ? factor : values::length(value);
}

std::optional<StyleValue> readIterations(std::string_view value) {
    return value == "infinite" ? std::numeric_limits<double>::infinity() : values::number(value);
}

template <auto read> std::optional<StyleValue> orAuto(std::string_view value) {
    return value == "auto" ? Keyword{} : read(value);
}

std::optional<StyleValue> readOrigin(std::string_view value) {
    if (value == "left" || value == "top")
        return Measure{};
    if (value == "center")
        return Measure{.percent = 50, .isPercentage = true};
    if (value == "right" || value == "bottom")
        return Measure{.percent = 100, .isPercentage = true};
    return values::length(value);
}

using B = BoxStyle;
using P = PaintStyle;
using A = AnimationStyle;
using Lengths = Sides<Length>;
using Widths = Sides<double>;
using Colors = Sides<std::optional<ColorF>>;
using values::color, values::degrees, values::factor, values::length, values::number, values::optionalLength,
    values::seconds;

constexpr std::string_view kOverflows = "visible hidden auto scroll";
constexpr std::string_view kAlignments = "auto stretch flex-start|start flex-end|end center";
constexpr std::string_view kFits = "fill|stretch contain cover";
constexpr std::string_view kSwitch = "off|false|0 on|true|1";

constexpr Property kProperties[] = {
    {"font-size", "14pt", length, applyFontSize, {}, true},
    {"font-family", "", values::name, text<&TextStyle::family>, {}, true},
    {"font-weight", "normal", nullptr, text<&TextStyle::bold>, "normal|300|400|500 bold|600|700|800|900", true},
    {"font-style", "normal", nullptr, text<&TextStyle::italic>, "normal italic", true},
    {"line-height", "normal", readLineHeight, text<&TextStyle::lineHeight>, {}, true},
    {"text-align", "left", nullptr, text<&TextStyle::align>, "left center right justify", true},
    {"white-space", "normal", nullptr, text<&TextStyle::whiteSpace>, "normal nowrap pre pre-wrap pre-line", true},
    {"overflow-wrap", "normal", nullptr, text<&TextStyle::overflowWrap>, "normal break-word anywhere", true},
    {"direction", "0", nullptr, text<&TextStyle::rightToLeft>, "0|ltr 1|rtl", true},
    {"color", "white", color, ink<&InkStyle::color>, {}, true},
    {"text-shadow", "none", values::shadow, ink<&InkStyle::shadow>, {}, true},
    {"visibility", "visible", nullptr, ink<&InkStyle::hidden>, "visible hidden", true},
    {"pointer-events", "auto", nullptr, ink<&InkStyle::ignoresPointer>, "auto none", true},

    {"display", "block", nullptr, box<&B::display>, "block inline inline-block flex inline-flex none"},
    {"position", "static", nullptr, box<&B::position>, "static relative absolute fixed device-absolute"},
    {"float", "none", nullptr, box<&B::floating>, "none left right"},
    {"clear", "none", nullptr, box<&B::clear>, "none left right both"},
    {"overflow-x", "visible", nullptr, box<&B::overflowX>, kOverflows},
    {"overflow-y", "visible", nullptr, box<&B::overflowY>, kOverflows},
    {"text-overflow", "clip", nullptr, box<&B::ellipsis>, "clip ellipsis"},
    {"box-sizing", "content-box", nullptr, box<&B::sizing>, "content-box border-box"},
    {"vertical-align", "baseline", nullptr, box<&B::verticalAlign>, "baseline middle top bottom text-top text-bottom"},
    {"width", "auto", optionalLength, box<&B::width>},
    {"height", "auto", optionalLength, box<&B::height>},
    {"min-width", "auto", optionalLength, box<&B::minWidth>},
    {"min-height", "auto", optionalLength, box<&B::minHeight>},
    {"max-width", "none", optionalLength, box<&B::maxWidth>},
    {"max-height", "none", optionalLength, box<&B::maxHeight>},
    {"top", "auto", optionalLength, box<&B::inset, &Lengths::top>},
    {"right", "auto", optionalLength, box<&B::inset, &Lengths::right>},
    {"bottom", "auto", optionalLength, box<&B::inset, &Lengths::bottom>},
    {"left", "auto", optionalLength, box<&B::inset, &Lengths::left>},
    {"margin-top", "0", optionalLength, box<&B::margin, &Lengths::top>},
    {"margin-right", "0", optionalLength, box<&B::margin, &Lengths::right>},
    {"margin-bottom", "0", optionalLength, box<&B::margin, &Lengths::bottom>},
    {"margin-left", "0", optionalLength, box<&B::margin, &Lengths::left>},
    {"padding-top", "0", length, box<&B::padding, &Lengths::top>},
    {"padding-right", "0", length, box<&B::padding, &Lengths::right>},
    {"padding-bottom", "0", length, box<&B::padding, &Lengths::bottom>},
    {"padding-left", "0", length, box<&B::padding, &Lengths::left>},
    {"border-top-width", "0", length, box<&B::border, &Widths::top>},
    {"border-right-width", "0", length, box<&B::border, &Widths::right>},
    {"border-bottom-width", "0", length, box<&B::border, &Widths::bottom>},
    {"border-left-width", "0", length, box<&B::border, &Widths::left>},

    {"flex-direction", "row", nullptr, box<&B::direction>, "row column"},
    {"flex-wrap", "nowrap", nullptr, box<&B::wrap>, "nowrap wrap"},
    {"justify-content", "flex-start", nullptr, box<&B::justify>,
     "flex-start|start flex-end|end center space-between space-around space-evenly"},
    {"align-items", "stretch", nullptr, box<&B::alignItems>, kAlignments},
    {"align-self", "auto", nullptr, box<&B::alignSelf>, kAlignments},
    {"align-content", "normal", nullptr, box<&B::alignContent>,
     "normal|stretch flex-start|start flex-end|end center space-between space-around space-evenly"},
    {"flex-grow", "0", number, box<&B::grow>},
    {"flex-shrink", "1", number, box<&B::shrink>},
    {"flex-basis", "auto", optionalLength, box<&B::basis>},
    {"row-gap", "0", length, box<&B::rowGap>},
    {"column-gap", "0", length, box<&B::columnGap>},

    {"background-color", "transparent", color, paint<&P::background>},
    {"background-image", "none", values::image, paint<&P::backdrop>},
    {"background-size", "fill", nullptr, paint<&P::backdropFit>, kFits},
    {"object-fit", "fill", nullptr, paint<&P::imageFit>, kFits},
    {"border-top-color", "auto", orAuto<color>, paint<&P::borderColor, &Colors::top>},
    {"border-right-color", "auto", orAuto<color>, paint<&P::borderColor, &Colors::right>},
    {"border-bottom-color", "auto", orAuto<color>, paint<&P::borderColor, &Colors::bottom>},
    {"border-left-color", "auto", orAuto<color>, paint<&P::borderColor, &Colors::left>},
    {"aux-color", "auto", orAuto<color>, paint<&P::auxColor>},
    {"border-top-left-radius", "0", length, paint<&P::radius, &Corners::topLeft>},
    {"border-top-right-radius", "0", length, paint<&P::radius, &Corners::topRight>},
    {"border-bottom-right-radius", "0", length, paint<&P::radius, &Corners::bottomRight>},
    {"border-bottom-left-radius", "0", length, paint<&P::radius, &Corners::bottomLeft>},
    {"opacity", "1", factor, paint<&P::opacity>},
    {"tint", "white", color, paint<&P::tint>},
    {"brightness", "1", factor, paint<&P::brightness>},
    {"saturate", "1", factor, paint<&P::saturation>},
    {"hue-rotate", "0", degrees, paint<&P::hue>},
    {"z-index", "auto", orAuto<number>, paint<&P::zIndex>},
    {"rotation", "0", degrees, paint<&P::rotation>},
    {"transform", "none", values::transform, paint<&P::transform>},
    {"program", "", values::name, paint<&P::program>},
    {"transform-origin-x", "50%", readOrigin, paint<&P::originX>},
    {"transform-origin-y", "50%", readOrigin, paint<&P::originY>},

    {"scroll-mode", "auto", nullptr, box<&B::scrollMode>, "none horizontal vertical both auto"},
    {"scroll-paging", "none", nullptr, scroll<&ScrollStyle::paging>, "none horizontal vertical"},
    {"lock-scroll", "off", nullptr, scroll<&ScrollStyle::isLocked>, kSwitch},
    {"scroll-axis-lock", "off", nullptr, scroll<&ScrollStyle::locksAxis>, kSwitch},
    {"scroll-animate", "off", nullptr, scroll<&ScrollStyle::animates>, kSwitch},
    {"scroll-indicator", "enabled", nullptr, scroll<&ScrollStyle::hidesIndicator>, "enabled disabled|none"},
    {"scroll-bottom-threshold", "none", optionalLength, scroll<&ScrollStyle::bottomThreshold>},
    {"pull-refresh-height", "none", optionalLength, scroll<&ScrollStyle::pullHeight>},
    {"lift-refresh-height", "none", optionalLength, scroll<&ScrollStyle::liftHeight>},

    {"animation-name", "", values::name, animation<&A::name>},
    {"animation-timing-function", "linear", values::name, animation<&A::easing>},
    {"animation-duration", "0", seconds, animation<&A::duration>},
    {"animation-delay", "0", seconds, animation<&A::delay>},
    {"animation-min-play-time", "0", seconds, animation<&A::minPlayTime>},
    {"animation-iteration-count", "1", readIterations, animation<&A::iterations>},
    {"animation-direction", "normal", nullptr, animation<&A::direction>, "normal reverse alternate"},
    {"animation-fill-mode", "none", nullptr, animation<&A::fill>, "none forwards backwards both"},
    {"animation-play-state", "running", nullptr, animation<&A::paused>, "running paused"},
};
static_assert(std::size(kProperties) <= kMaxProperties);

} // namespace

std::span<const Property> allProperties() {
    return kProperties;
}

const Property* findProperty(std::string_view name) {
    const auto* found = std::ranges::find(kProperties, name, &Property::name);
    return found == std::end(kProperties) ? nullptr : found;
}

const Declaration* findDeclaration(const Declarations& list, std::string_view name) {
    const auto found = std::ranges::find(list, name, &Declaration::name);
    return found == list.end() ? nullptr : &*found;
}

void putDeclaration(Declarations& list, Declaration declaration) {
    const auto found = std::ranges::find(list, declaration.name, &Declaration::name);
    if (found == list.end()) {
        list.push_back(std::move(declaration));
    } else {
        *found = std::move(declaration);
    }
}

} // namespace veldrane::rml
