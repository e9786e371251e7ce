/*
 * Holds the throwing half of requireFinite and the text form shared by the value types, where
 * toString joins numberText results with commas and an empty list gives "()".
 */
#include "base/math/Components.h"

#include "base/Errors.h"

#include <fmt/core.h>

namespace veldrane::components {

void throwNotFinite() {
    throw ScriptError("nan or infinite vector");
}

std::string numberText(double value) {
    return fmt::format("{:.14g}", value);
}

std::string toString(std::initializer_list<double> values) {
    std::string text = "(";
    for (const double value : values)
        text += (text.size() > 1 ? ", " : "") + numberText(value);
    return text + ")";
}

} // namespace veldrane::components
