#pragma once

#include "platform/gfx/Primitives.h"

#include <compare>

namespace veldrane::gfx {

/// Turns hues and scales saturation, keeping each colour as light as it is.
struct ColorShift {
    double saturation = 1;
    double hueDegrees = 0;

    bool changesNothing() const { return saturation == 1 && hueDegrees == 0; }
    Rgba apply(Rgba color) const;
    auto operator<=>(const ColorShift&) const = default;
};

} // namespace veldrane::gfx
