/*
 * Prints the four colour types through one shared formatter, so a ColorF and a Colourf with equal
 * channels give the same text, and channels appear as stored: ColorB(255, 0, 0) gives "(r=255,
 * g=0, b=0, a=255)".
 */
#include "base/math/Color.h"

#include <fmt/core.h>

namespace veldrane {
namespace {

std::string channelsToString(double r, double g, double b, double a) {
    using components::numberText;
    return fmt::format("(r={}, g={}, b={}, a={})", numberText(r), numberText(g), numberText(b), numberText(a));
}

} // namespace

std::string ColorB::toString() const {
    return channelsToString(r, g, b, a);
}

std::string ColorF::toString() const {
    return channelsToString(r, g, b, a);
}

std::string Colourb::toString() const {
    return channelsToString(red, green, blue, alpha);
}

std::string Colourf::toString() const {
    return channelsToString(red, green, blue, alpha);
}

} // namespace veldrane
