/*
 * Reads the text of style values into the `StyleValue` variant, blends two values for an animation
 * and writes a blended value back as text. Simple readers go through `tokens::quantity` and a list
 * of units; transforms, gradients and shadows split their text and call the simple readers on the
 * pieces. A piece that cannot be read makes the whole value come back empty. Nothing is kept
 * between calls apart from constant tables. `blend` and `toText` cover the same four kinds:
 * numbers, measures, colors and transforms.
 */
#include "platform/rml/style/StyleValue.h"

#include "base/Numbers.h"
#include "base/Strings.h"
#include "platform/rml/style/Tokens.h"

#include <fmt/core.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace veldrane::rml::values {

namespace {

using Step = TransformStep;

// Packed as red, green, blue, alpha from the highest byte down, the order that `unpack` reads.
// `color` lowers its text before looking here, so the names must be in lower case.
constexpr std::pair<std::string_view, uint32_t> kNamedColors[] = {
    {"transparent", 0},     {"black", 0x000000ff},  {"white", 0xffffffff},  {"gray", 0x808080ff},
    {"grey", 0x808080ff},   {"silver", 0xc0c0c0ff}, {"red", 0xff0000ff},    {"maroon", 0x800000ff},
    {"orange", 0xffa500ff}, {"gold", 0xffd700ff},   {"yellow", 0xffff00ff}, {"olive", 0x808000ff},
    {"lime", 0x00ff00ff},   {"green", 0x008000ff},  {"aqua", 0x00ffffff},   {"cyan", 0x00ffffff},
    {"teal", 0x008080ff},   {"blue", 0x0000ffff},   {"navy", 0x000080ff},   {"fuchsia", 0xff00ffff},
    {"purple", 0x800080ff},
};

constexpr std::pair<std::string_view, double> kDirections[] = {
    {"to top", 0},        {"to right", 90},         {"to bottom", 180},      {"to left", 270},
    {"to top right", 45}, {"to bottom right", 135}, {"to bottom left", 225}, {"to top left", 315},
};

// Unwraps what a reader gave. `T` must be the kind that this reader produces, since `std::get`
// throws on any other.
template <class T> std::optional<T> as(const std::optional<StyleValue>& value) {
    return value ? std::optional(std::get<T>(*value)) : std::nullopt;
}

// In `scaled` the second field is a factor to multiply by; `measureText` uses it for the amount of
// the unit.
struct Unit {
    std::string_view name;
    double scale;
};

// With "ms" at 0.001, "250ms" gives 0.25. Units are compared exactly, so "MS" is refused.
std::optional<StyleValue> scaled(std::string_view text, std::initializer_list<Unit> units) {
    const auto quantity = tokens::quantity(text);
    if (!quantity)
        return std::nullopt;
    // A bare number passes through unscaled whatever the list holds, so "45" is 45 degrees to
    // `degrees` and 45 seconds to `seconds`.
    if (quantity->unit.empty())
        return quantity->number;
    for (const Unit& unit : units) {
        if (unit.name == quantity->unit)
            return quantity->number * unit.scale;
    }
    return std::nullopt;
}

ColorF unpack(uint32_t rgba) {
    const auto channel = [=](int shift) { return ((rgba >> shift) & 0xffU) / 255.0; };
    return {channel(24), channel(16), channel(8), channel(0)};
}

std::optional<StyleValue> hexColor(std::string_view digits) {
    std::string full;
    // Short forms have their digits doubled: "f80" becomes "ff8800", then "ff8800ff" once an
    // opaque alpha is added. "f808" becomes "ff880088" and already has its alpha.
    for (const char digit : digits)
        full.append(digits.size() <= 4 ? 2 : 1, digit);
    if (full.size() == 6)
        full += "ff";
    uint32_t rgba = 0;
    const char* end = full.data() + full.size();
    // Eight hex digits fill 32 bits exactly, so the number cannot overflow. A character that is
    // not a hex digit stops the read before `end`.
    if (full.size() != 8 || std::from_chars(full.data(), end, rgba, 16).ptr != end)
        return std::nullopt;
    return unpack(rgba);
}

std::optional<StyleValue> rgbColor(const std::vector<std::string_view>& arguments) {
    if (arguments.size() != 3 && arguments.size() != 4)
        return std::nullopt;
    double channels[4] = {0, 0, 0, 1};
    for (size_t i = 0; i < arguments.size(); ++i) {
        const auto value = as<double>(factor(arguments[i]));
        if (!value)
            return std::nullopt;
        // An alpha above 1 can only be meant as a byte.
        const bool isByte = !arguments[i].ends_with('%') && (i < 3 || *value > 1);
        // Color channels without "%" are bytes even when small, so `rgb(1, 0, 0)` has a red of
        // 1/255, while "50%" gives 0.5. An alpha of 1 stays 1 and an alpha of 128 becomes 128/255.
        channels[i] = std::clamp(isByte ? *value / 255 : *value, 0.0, 1.0);
    }
    return ColorF(channels[0], channels[1], channels[2], channels[3]);
}

// The step that changes nothing: factors of 1 for a scale, zeros for the other kinds.
Step identity(Step::Kind kind) {
    const Measure neutral{.px = kind == Step::Kind::Scale ? 1.0 : 0.0};
    return {kind, neutral, neutral};
}

std::optional<Step> transformStep(std::string_view text) {
    const auto call = tokens::call(text);
    if (!call || call->arguments.empty())
        return std::nullopt;
    const std::string& name = call->name;
    const auto& arguments = call->arguments;

    if (name == "rotate" || name == "rotatez") {
        const auto angle = as<double>(degrees(arguments[0]));
        return angle ? std::optional(Step{Step::Kind::Rotate, {.px = *angle}, {}}) : std::nullopt;
    }
    // Names are matched by their beginning and arguments past the second are not read, so
    // `translate3d(1px, 2px, 0)` gives its flat part.
    const bool scales = name.starts_with("scale");
    if (!scales && !name.starts_with("translate"))
        return std::nullopt;
    const auto read = [=](std::string_view argument) -> std::optional<Measure> {
        if (!scales)
            return as<Measure>(length(argument));
        const auto value = as<double>(factor(argument));
        return value ? std::optional(Measure{.px = *value}) : std::nullopt;
    };

    Step step = identity(scales ? Step::Kind::Scale : Step::Kind::Translate);
    const auto first = read(arguments[0]);
    // A missing second argument repeats the first for a scale and is zero for a translation:
    // `scale(2)` is 2 by 2, `translate(5px)` moves along x alone.
    const auto second = arguments.size() > 1 ? read(arguments[1]) : scales ? first : step.y;
    if (!first || !second)
        return std::nullopt;
    // The one-axis forms keep the neutral value on the other axis, so `scalex(2)` gives 2 and 1.
    if (name.ends_with('x'))
        return Step{step.kind, *first, step.y};
    if (name.ends_with('y'))
        return Step{step.kind, step.x, *first};
    return Step{step.kind, *first, *second};
}

std::optional<double> direction(std::string_view text) {
    for (const auto& [name, angle] : kDirections) {
        if (name == text)
            return angle;
    }
    return as<double>(degrees(text));
}

std::optional<StyleValue> gradient(std::vector<std::string_view> arguments) {
    Gradient result;
    // A first argument that is not a direction, such as "red", is left in place as the first stop,
    // and the default angle stands.
    if (const auto angle = arguments.empty() ? std::nullopt : direction(arguments.front())) {
        result.degrees = *angle;
        arguments.erase(arguments.begin());
    }
    // Two stops are the least, which also keeps the divisor below from being zero.
    if (arguments.size() < 2)
        return std::nullopt;
    for (const auto argument : arguments) {
        const auto words = tokens::split(argument);
        // The place of a stop written without an offset, by its index: three stops fall at 0, 0.5
        // and 1.
        const double even = static_cast<double>(result.stops.size()) / static_cast<double>(arguments.size() - 1);
        const auto stopColor = as<ColorF>(color(words.front()));
        const auto offset = words.size() > 1 ? as<double>(factor(words[1])) : even;
        if (!stopColor || !offset)
            return std::nullopt;
        // Offsets may not go backwards: in "red 60%, blue 20%" the blue stop moves up to 0.6. As
        // stored offsets end at 1, the lower bound of the clamp cannot pass the upper.
        const double least = result.stops.empty() ? 0 : result.stops.back().offset;
        result.stops.push_back({std::clamp(*offset, least, 1.0), *stopColor});
    }
    return result;
}

// Units are blended apart, as their ratio is not known here: halfway from 10px to 50% is 5px plus
// 25%. The result is not auto, since `blend` turns auto away beforehand.
Measure mix(const Measure& a, const Measure& b, double t) {
    return {std::lerp(a.px, b.px, t),
            std::lerp(a.pt, b.pt, t),
            std::lerp(a.em, b.em, t),
            std::lerp(a.percent, b.percent, t),
            false,
            a.isPercentage || b.isPercentage};
}

std::optional<StyleValue> mix(TransformList from, TransformList to, double t) {
    // The shorter list is filled up with neutral steps of the kinds that the longer one has there.
    // Halfway from "none" to `scale(2)` is thus a scale of 1.5.
    while (from.size() < to.size())
        from.push_back(identity(to[from.size()].kind));
    while (to.size() < from.size())
        to.push_back(identity(from[to.size()].kind));
    for (size_t i = 0; i < from.size(); ++i) {
        // Steps are paired by position, so lists whose kinds differ at some place cannot be
        // blended.
        if (from[i].kind != to[i].kind)
            return std::nullopt;
        from[i].x = mix(from[i].x, to[i].x, t);
        from[i].y = mix(from[i].y, to[i].y, t);
    }
    return from;
}

/// A sum of units is written in its largest one.
std::string measureText(const Measure& measure) {
    const Unit parts[] = {{"px", measure.px}, {"pt", measure.pt}, {"em", measure.em}, {"%", measure.percent}};
    // Amounts are compared by size without sign and the first of equals wins, so a measure of all
    // zeros is written in px.
    const Unit& largest = *std::ranges::max_element(parts, {}, [](const Unit& part) { return std::abs(part.scale); });
    return numberToText(largest.scale).append(largest.name);
}

std::string transformText(const TransformList& steps) {
    std::string text;
    for (const Step& step : steps) {
        if (!text.empty())
            text += ' ';
        switch (step.kind) {
        case Step::Kind::Translate:
            text += fmt::format("translate({}, {})", measureText(step.x), measureText(step.y));
            break;
        case Step::Kind::Scale:
            text += fmt::format("scale({}, {})", numberToText(step.x.px), numberToText(step.y.px));
            break;
        case Step::Kind::Rotate: text += fmt::format("rotate({}deg)", numberToText(step.x.px)); break;
        }
    }
    // "none" is what `transform` reads back as an empty list.
    return text.empty() ? "none" : text;
}

} // namespace

std::optional<StyleValue> number(std::string_view text) {
    return scaled(text, {});
}

std::optional<StyleValue> factor(std::string_view text) {
    return scaled(text, {{"%", 0.01}});
}

std::optional<StyleValue> seconds(std::string_view text) {
    return scaled(text, {{"s", 1}, {"ms", 0.001}});
}

std::optional<StyleValue> degrees(std::string_view text) {
    return scaled(text, {{"deg", 1}, {"turn", 360}, {"rad", 180 / std::numbers::pi}});
}

// Keeps the unit as written instead of converting it; a bare number counts as px.
std::optional<StyleValue> length(std::string_view text) {
    const auto quantity = tokens::quantity(text);
    if (!quantity)
        return std::nullopt;
    const auto [value, unit] = *quantity;
    if (unit.empty() || unit == "px")
        return Measure{.px = value};
    if (unit == "pt")
        return Measure{.pt = value};
    if (unit == "em")
        return Measure{.em = value};
    if (unit == "%")
        return Measure{.percent = value, .isPercentage = true};
    return std::nullopt;
}

std::optional<StyleValue> optionalLength(std::string_view text) {
    return text == "auto" || text == "none" ? Measure{.isAuto = true} : length(text);
}

std::optional<StyleValue> color(std::string_view text) {
    if (text.starts_with('#'))
        return hexColor(text.substr(1));
    // Text in the form of a call is settled here and is not looked up among the names.
    if (const auto call = tokens::call(text)) {
        return call->name == "rgb" || call->name == "rgba" ? rgbColor(call->arguments) : std::nullopt;
    }
    const std::string lower = strings::lower(text);
    for (const auto& [name, rgba] : kNamedColors) {
        if (name == lower)
            return unpack(rgba);
    }
    return std::nullopt;
}

// The test comes before the quotes are taken off, so a quoted "none" is an ordinary name while the
// bare word gives an empty string.
std::optional<StyleValue> name(std::string_view text) {
    return std::string(text == "none" ? std::string_view() : tokens::unquoted(text));
}

std::optional<StyleValue> transform(std::string_view text) {
    TransformList steps;
    if (text == "none")
        return steps;
    // Blanks inside brackets do not split, so `translate(1px, 2px) scale(2)` is two words. One
    // unreadable step refuses the whole list.
    for (const auto word : tokens::split(text)) {
        const auto step = transformStep(word);
        if (!step)
            return std::nullopt;
        steps.push_back(*step);
    }
    return steps;
}

std::optional<StyleValue> image(std::string_view text) {
    if (text == "none")
        return std::string();
    const auto call = tokens::call(text);
    if (!call)
        return std::nullopt;
    // Arguments are split at commas, so an address with a comma in it has to be quoted to count as
    // one.
    if (call->name == "url" && call->arguments.size() == 1)
        return name(call->arguments[0]);
    return call->name == "linear-gradient" ? gradient(call->arguments) : std::nullopt;
}

std::optional<StyleValue> shadow(std::string_view text) {
    if (text == "none")
        return Shadow{};
    const auto words = tokens::split(text);
    // With four words the third is neither checked nor kept: "1px 2px 4px black" gives the offsets
    // 1px and 2px and the color.
    if (words.size() != 3 && words.size() != 4)
        return std::nullopt;
    const auto x = as<Measure>(length(words[0]));
    const auto y = as<Measure>(length(words[1]));
    const auto shade = as<ColorF>(color(words.back()));
    if (!x || !y || !shade)
        return std::nullopt;
    return Shadow{*x, *y, *shade};
}

std::optional<StyleValue> blend(const StyleValue& from, const StyleValue& to, double progress) {
    // Once the kinds are known to match, the `std::get` calls on `to` below cannot throw.
    if (from.index() != to.index())
        return std::nullopt;
    if (const auto* a = std::get_if<double>(&from)) {
        const double b = std::get<double>(to);
        // The sum is not finite when either end is infinite or not a number, and such ends have no
        // useful point between them.
        return std::isfinite(*a + b) ? std::optional<StyleValue>(std::lerp(*a, b, progress)) : std::nullopt;
    }
    if (const auto* a = std::get_if<Measure>(&from)) {
        const auto& b = std::get<Measure>(to);
        return a->isAuto || b.isAuto ? std::nullopt : std::optional<StyleValue>(mix(*a, b, progress));
    }
    if (const auto* a = std::get_if<ColorF>(&from)) {
        // Progress outside 0 to 1 is held at the ends for colors, which keeps channels in range.
        // Numbers and measures do run past: 0 to 10 at 1.2 gives 12.
        const double t = std::clamp(progress, 0.0, 1.0);
        return *a * (1 - t) + std::get<ColorF>(to) * t;
    }
    if (const auto* a = std::get_if<TransformList>(&from))
        return mix(*a, std::get<TransformList>(to), progress);
    return std::nullopt;
}

std::string toText(const StyleValue& value) {
    if (const auto* plain = std::get_if<double>(&value))
        return numberToText(*plain);
    if (const auto* measure = std::get_if<Measure>(&value))
        return measureText(*measure);
    if (const auto* steps = std::get_if<TransformList>(&value))
        return transformText(*steps);
    // Any kind other than the three above must be a color, or `std::get` throws.
    const auto& c = std::get<ColorF>(value);
    // A channel of 0.5 is 127.5, which rounds to 128 and is written "80". Channels must lie within
    // 0 to 1 to fit two digits.
    const auto byte = [](double channel) { return std::lround(channel * 255); };
    return fmt::format("#{:02x}{:02x}{:02x}{:02x}", byte(c.r), byte(c.g), byte(c.b), byte(c.a));
}

} // namespace veldrane::rml::values
