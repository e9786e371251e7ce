/*
 * Defines two sizes with the same arithmetic but different checks. SizeI accepts any doubles and
 * guards only its divisions, whereas SizeF checks in its two-number constructor, through which all
 * its arithmetic returns. Converting between them is explicit and copies the components unchanged.
 */
#pragma once

#include "base/math/Components.h"

namespace veldrane {

// SizeI names this type in a constructor before its definition, and a reference needs no more than
// the declaration.
struct SizeF;

/// A size meant to hold whole numbers.
struct SizeI {
    double w = 0, h = 0;

    constexpr SizeI() = default;
    constexpr SizeI(double w, double h) : w(w), h(h) {}
    explicit constexpr SizeI(const SizeF& other);

    constexpr SizeI operator+(const SizeI& o) const { return {w + o.w, h + o.h}; }
    constexpr SizeI operator-(const SizeI& o) const { return {w - o.w, h - o.h}; }
    constexpr SizeI operator*(double n) const { return {w * n, h * n}; }
    friend constexpr SizeI operator*(double n, const SizeI& size) { return size * n; }
    /// Both quotients throw ScriptError on a zero divisor.
    SizeI operator/(double n) const;
    friend SizeI operator/(double n, const SizeI& size);

    bool operator==(const SizeI&) const = default;
    std::string toString() const { return components::toString({w, h}); }
};

/// A size with finite components.
struct SizeF {
    double w = 0, h = 0;

    constexpr SizeF() = default;
    // Sums and products that overflow throw here, not in the operators.
    constexpr SizeF(double w, double h) : w(w), h(h) { components::requireFinite(w, h); }
    explicit constexpr SizeF(const SizeI& other) : w(other.w), h(other.h) {}

    constexpr SizeF operator+(const SizeF& o) const { return {w + o.w, h + o.h}; }
    constexpr SizeF operator-(const SizeF& o) const { return {w - o.w, h - o.h}; }
    constexpr SizeF operator*(double n) const { return {w * n, h * n}; }
    // Needs no divisor check of its own: dividing by zero gives an infinity or NaN, which the
    // constructor rejects with a ScriptError.
    constexpr SizeF operator/(double n) const { return {w / n, h / n}; }
    friend constexpr SizeF operator*(double n, const SizeF& size) { return size * n; }
    friend constexpr SizeF operator/(double n, const SizeF& size) { return {n / size.w, n / size.h}; }

    bool operator==(const SizeF&) const = default;
    std::string toString() const { return components::toString({w, h}); }
};

// Defined down here because it reads members of SizeF, which must be complete by then. Fractions
// survive: SizeF(1.5, 2) gives a SizeI with w = 1.5.
constexpr SizeI::SizeI(const SizeF& other) : w(other.w), h(other.h) {}

} // namespace veldrane
