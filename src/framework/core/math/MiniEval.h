#pragma once

#include <functional>
#include <optional>
#include <string_view>

// The sandbox compiles this file too, so that it reads sheet formulas as the client does. It may include only `base`
// and the standard library.

namespace veldrane {

/// Gives the value of a name in a sheet formula.
using FormulaLookup = std::function<double(std::string_view name)>;

/// Evaluates a sheet formula such as "60 / (1 + heal_speed)": numbers, names, parentheses, signs and `+ - * / ^`.
/// Gives nothing when the text is empty or malformed, or its value is not finite.
std::optional<double> minieval(std::string_view expression, const FormulaLookup& lookup);

} // namespace veldrane
