#pragma once

#include "platform/gfx/Primitives.h"

#include <iosfwd>

namespace veldrane::gfx {

/// Whether each channel is within a rounding error or two of the other colour's.
bool isNear(Rgba a, Rgba b);

void PrintTo(const Rgba& color, std::ostream* out);

} // namespace veldrane::gfx
