#pragma once

#include <initializer_list>
#include <string>

// What the value types of this folder share. All their components are doubles, whatever the suffix: I and B say what
// callers put in, and nothing rounds or clamps. Components are public; only construction from numbers is ever checked.

namespace veldrane {

/// Distances below this count as zero in geometric tests.
inline constexpr double kF32Tolerance = 1e-6;

namespace components {

[[noreturn]] void throwNotFinite();

/// Throws ScriptError if any of the values is infinite or not a number.
template <class... Doubles> constexpr void requireFinite(Doubles... values) {
    if (!(__builtin_isfinite(values) && ...))
        throwNotFinite();
}

/// A component in texts: at most 14 significant digits without trailing zeros, so whole values have no point, and
/// exponent notation from 1e+14 up and below 1e-04 ("1e+20", "1e-05"), whole or not.
std::string numberText(double value);

/// "(1, 2.5, 3)"
std::string toString(std::initializer_list<double> values);

} // namespace components
} // namespace veldrane
