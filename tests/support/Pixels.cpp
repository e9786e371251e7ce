/*
 * Compares colours with a tolerance and prints them for test messages.
 */
#include "support/Pixels.h"

#include <algorithm>
#include <cstdlib>
#include <ostream>

namespace veldrane::gfx {

// The largest channel difference decides: 2 passes, 3 does not.
bool isNear(Rgba a, Rgba b) {
    return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b), std::abs(a.a - b.a)}) <= 2;
}

// Unary plus prints char-sized channels as numbers.
void PrintTo(const Rgba& color, std::ostream* out) {
    *out << "rgba(" << +color.r << ", " << +color.g << ", " << +color.b << ", " << +color.a << ")";
}

} // namespace veldrane::gfx
