#pragma once

#include "base/math/Components.h"

namespace veldrane {

struct ColorF;

/// A colour with channels meant to lie in 0..255. Transparent black by default.
struct ColorB {
    double r = 0, g = 0, b = 0, a = 0;

    constexpr ColorB() = default;
    constexpr ColorB(double r, double g, double b, double a = 255) : r(r), g(g), b(b), a(a) {}
    /// Takes the channels over unscaled; ColorUtils::colorFToB converts.
    explicit constexpr ColorB(const ColorF& other);

    bool operator==(const ColorB&) const = default;
    std::string toString() const;
};

/// A colour with finite channels meant to lie in 0..1. Transparent black by default.
struct ColorF {
    double r = 0, g = 0, b = 0, a = 0;

    constexpr ColorF() = default;
    constexpr ColorF(double r, double g, double b, double a = 1) : r(r), g(g), b(b), a(a) {
        components::requireFinite(r, g, b, a);
    }
    /// Takes the channels over unscaled; ColorUtils::colorBToF converts.
    explicit constexpr ColorF(const ColorB& other) : r(other.r), g(other.g), b(other.b), a(other.a) {}

    constexpr ColorF operator+(const ColorF& o) const { return {r + o.r, g + o.g, b + o.b, a + o.a}; }
    constexpr ColorF operator*(double n) const { return {r * n, g * n, b * n, a * n}; }
    friend constexpr ColorF operator*(double n, const ColorF& color) { return color * n; }

    bool operator==(const ColorF&) const = default;
    std::string toString() const;
};

constexpr ColorB::ColorB(const ColorF& other) : r(other.r), g(other.g), b(other.b), a(other.a) {}

/// A document colour with channels in 0..255.
struct Colourb {
    double red = 0, green = 0, blue = 0, alpha = 0;

    constexpr Colourb() = default;
    constexpr Colourb(double red, double green, double blue, double alpha)
        : red(red), green(green), blue(blue), alpha(alpha) {}

    bool operator==(const Colourb&) const = default;
    std::string toString() const;
};

/// A document colour with finite channels in 0..1.
struct Colourf {
    double red = 0, green = 0, blue = 0, alpha = 0;

    constexpr Colourf() = default;
    constexpr Colourf(double red, double green, double blue, double alpha)
        : red(red), green(green), blue(blue), alpha(alpha) {
        components::requireFinite(red, green, blue, alpha);
    }

    bool operator==(const Colourf&) const = default;
    std::string toString() const;
};

} // namespace veldrane
