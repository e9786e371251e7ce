/*
 * Computes colour mixes and the less trivial parts of plane transforms.
 */
#include "platform/gfx/Primitives.h"

#include <algorithm>
#include <cmath>

namespace veldrane::gfx {

Rgba Rgba::mix(Rgba other, double fraction) const {
    // A fraction outside 0..1 overshoots, and the Rgba constructor then clamps each channel.
    const auto between = [=](int from, int to) { return from + (to - from) * fraction; };
    return {between(r, other.r), between(g, other.g), between(b, other.b), between(a, other.a)};
}

Affine Affine::Rotation(double radians) {
    const double cos = std::cos(radians);
    const double sin = std::sin(radians);
    return {cos, sin, -sin, cos, 0, 0};
}

RectF Affine::bounds(const RectF& rect) const {
    const PointF origin = apply(rect.pos);
    const Vector2f across{a * rect.size.w, b * rect.size.w};
    const Vector2f down{c * rect.size.h, d * rect.size.h};
    // Each edge vector moves the corner only by its negative parts: an across of (-3, 4) shifts it
    // left by 3.
    return {origin.x + std::min(across.x, 0.0) + std::min(down.x, 0.0),
            origin.y + std::min(across.y, 0.0) + std::min(down.y, 0.0), std::abs(across.x) + std::abs(down.x),
            std::abs(across.y) + std::abs(down.y)};
}

std::optional<Affine> Affine::inverse() const {
    const double determinant = a * d - b * c;
    // This also refuses infinite, NaN and subnormal determinants.
    if (!std::isnormal(determinant))
        return std::nullopt;
    // The shift is undone first, since the left factor acts first.
    return Translation(-tx, -ty) * Affine{d / determinant, -b / determinant, -c / determinant, a / determinant, 0, 0};
}

double Affine::scale() const {
    // Scale(2, 8) gives 4.
    return std::sqrt(std::abs(a * d - b * c));
}

} // namespace veldrane::gfx
