#include "base/math/Color.h"

#include <fmt/core.h>

namespace veldrane {
namespace {

std::string channelsToString(double r, double g, double b, double a) {
    return fmt::format("(r={:.14g}, g={:.14g}, b={:.14g}, a={:.14g})", r, g, b, a);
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
