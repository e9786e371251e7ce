#include "base/math/Components.h"

#include "base/Errors.h"
#include "base/Numbers.h"

namespace veldrane::components {

void throwNotFinite() {
    throw ScriptError("nan or infinite vector");
}

std::string toString(std::initializer_list<double> values) {
    std::string text = "(";
    for (const double value : values)
        text += (text.size() > 1 ? ", " : "") + numberToText(value);
    return text + ")";
}

} // namespace veldrane::components
