#pragma once

#include "base/math/Color.h"

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace veldrane::rml {

/// A length as written. It is a sum of units, so that an animation can pass from one unit to another.
struct Measure {
    double px = 0, pt = 0, em = 0, percent = 0;
    bool isAuto = false;
    /// Given in %, which tells "0%" from 0.
    bool isPercentage = false;

    bool operator==(const Measure&) const = default;
};

/// The position of a word in its property's list of keywords.
struct Keyword {
    int index = 0;
};

struct Inherit {};

struct TransformStep {
    enum class Kind { Translate, Scale, Rotate };

    Kind kind = Kind::Translate;
    /// Lengths of a translation. Factors and degrees are kept in `px`.
    Measure x, y;
};
using TransformList = std::vector<TransformStep>;

struct Gradient {
    struct Stop {
        double offset = 0;
        ColorF color;
    };

    /// Clockwise from "to top".
    double degrees = 180;
    std::vector<Stop> stops;
};

struct Shadow {
    Measure x, y;
    ColorF color;
};

using StyleValue =
    std::variant<double, Measure, ColorF, Keyword, std::string, TransformList, Gradient, Shadow, Inherit>;

/// Each reader takes trimmed text and gives nothing for text that is not of its kind.
namespace values {

std::optional<StyleValue> number(std::string_view text);
/// A number or a percentage of 1.
std::optional<StyleValue> factor(std::string_view text);
std::optional<StyleValue> seconds(std::string_view text);
std::optional<StyleValue> degrees(std::string_view text);
std::optional<StyleValue> length(std::string_view text);
/// Also takes "auto" and "none".
std::optional<StyleValue> optionalLength(std::string_view text);
std::optional<StyleValue> color(std::string_view text);
std::optional<StyleValue> name(std::string_view text);
std::optional<StyleValue> transform(std::string_view text);
/// "none", url() or linear-gradient().
std::optional<StyleValue> image(std::string_view text);
std::optional<StyleValue> shadow(std::string_view text);

/// The value at `progress` between two others; nothing when they cannot be blended.
std::optional<StyleValue> blend(const StyleValue& from, const StyleValue& to, double progress);

/// The text of a value that `blend` gave.
std::string toText(const StyleValue& value);

} // namespace values

} // namespace veldrane::rml
