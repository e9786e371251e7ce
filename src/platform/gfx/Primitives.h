#pragma once

#include "base/math/Color.h"
#include "base/math/Rect.h"

#include <cstdint>
#include <optional>

namespace veldrane::gfx {

/// A colour packed as it is drawn: one byte a channel, alpha not premultiplied. Transparent by default.
struct Rgba {
    std::uint8_t r = 0, g = 0, b = 0, a = 0;

    constexpr Rgba() = default;
    /// Channels are rounded and clamped to 0..255.
    constexpr Rgba(double r, double g, double b, double a = 255) : r(byte(r)), g(byte(g)), b(byte(b)), a(byte(a)) {}
    constexpr Rgba(const ColorB& color) : Rgba(color.r, color.g, color.b, color.a) {}
    constexpr Rgba(const ColorF& color) : Rgba(color.r * 255, color.g * 255, color.b * 255, color.a * 255) {}

    constexpr Rgba withOpacity(double opacity) const { return {1.0 * r, 1.0 * g, 1.0 * b, a * opacity}; }
    /// The colour that lies `fraction` of the way to `other`.
    Rgba mix(Rgba other, double fraction) const;
    /// Tints one colour by another.
    constexpr Rgba operator*(Rgba other) const {
        Rgba result;
        result.r = product(r, other.r);
        result.g = product(g, other.g);
        result.b = product(b, other.b);
        result.a = product(a, other.a);
        return result;
    }
    bool operator==(const Rgba&) const = default;

private:
    static constexpr std::uint8_t byte(double value) {
        return static_cast<std::uint8_t>(value >= 255 ? 255 : value > 0 ? value + 0.5 : 0);
    }
    static constexpr std::uint8_t product(int x, int y) { return static_cast<std::uint8_t>((x * y + 127) / 255); }
};

inline constexpr Rgba kWhite{255, 255, 255};
inline constexpr Rgba kBlack{0, 0, 0};

/// A corner of a triangle. (u, v) runs from (0, 0) at the texture's top left to (1, 1) at its bottom right.
struct Vertex {
    float x = 0, y = 0;
    float u = 0, v = 0;
    Rgba color = kWhite;

    constexpr Vertex() = default;
    constexpr Vertex(PointF position, Rgba color, PointF uv = {})
        : x(static_cast<float>(position.x)), y(static_cast<float>(position.y)), u(static_cast<float>(uv.x)),
          v(static_cast<float>(uv.y)), color(color) {}
};

/// A transform of the plane: (x, y) becomes (a x + c y + tx, b x + d y + ty). In `A * B`, A acts first.
struct Affine {
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    static constexpr Affine Translation(double x, double y) { return {1, 0, 0, 1, x, y}; }
    static constexpr Affine Scale(double x, double y) { return {x, 0, 0, y, 0, 0}; }
    /// Turns the x axis towards the y axis, which is clockwise on the canvas.
    static Affine Rotation(double radians);

    constexpr PointF apply(PointF p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    /// The smallest upright rectangle around the transformed one.
    RectF bounds(const RectF& rect) const;
    /// Nothing for a transform that flattens the plane.
    std::optional<Affine> inverse() const;
    /// How much lengths grow, on average.
    double scale() const;
    constexpr bool isUpright() const { return b == 0 && c == 0; }

    constexpr Affine operator*(const Affine& next) const {
        const PointF origin = next.apply({tx, ty});
        return {a * next.a + b * next.c,
                a * next.b + b * next.d,
                c * next.a + d * next.c,
                c * next.b + d * next.d,
                origin.x,
                origin.y};
    }
    bool operator==(const Affine&) const = default;
};

enum class BlendFactor : std::uint8_t {
    Zero,
    One,
    SourceColor,
    OneMinusSourceColor,
    SourceAlpha,
    OneMinusSourceAlpha,
    DestinationColor,
    OneMinusDestinationColor,
    DestinationAlpha,
    OneMinusDestinationAlpha,
};

/// A pixel becomes drawn colour x `source` + present colour x `destination`.
struct Blend {
    BlendFactor source = BlendFactor::SourceAlpha;
    BlendFactor destination = BlendFactor::OneMinusSourceAlpha;

    bool operator==(const Blend&) const = default;
};

inline constexpr Blend kAlphaBlend{};
inline constexpr Blend kAdditiveBlend{BlendFactor::SourceAlpha, BlendFactor::One};

struct CornerRadii {
    double topLeft = 0, topRight = 0, bottomRight = 0, bottomLeft = 0;

    constexpr CornerRadii() = default;
    constexpr CornerRadii(double all) : CornerRadii(all, all, all, all) {}
    constexpr CornerRadii(double topLeft, double topRight, double bottomRight, double bottomLeft)
        : topLeft(topLeft), topRight(topRight), bottomRight(bottomRight), bottomLeft(bottomLeft) {}

    bool operator==(const CornerRadii&) const = default;
};

template <class T> struct Sides {
    T top{}, right{}, bottom{}, left{};

    constexpr Sides() = default;
    constexpr Sides(T all) : Sides(all, all, all, all) {}
    constexpr Sides(T top, T right, T bottom, T left) : top(top), right(right), bottom(bottom), left(left) {}

    bool operator==(const Sides&) const = default;
};

/// One colour, or a linear gradient across the shape.
struct Fill {
    enum class Direction { Down, Right };

    Rgba from;
    Rgba to;
    Direction direction = Direction::Down;

    constexpr Fill(Rgba color) : from(color), to(color) {}
    constexpr Fill(Rgba from, Rgba to, Direction direction = Direction::Down)
        : from(from), to(to), direction(direction) {}
};

} // namespace veldrane::gfx
