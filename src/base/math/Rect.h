#pragma once

#include "base/math/Size.h"
#include "base/math/Vector.h"

namespace veldrane {

/// A position and a size. `top` is the edge at pos.y, whichever way the caller's y points.
template <class Point, class Size> struct Rect {
    Point pos;
    Size size;

    constexpr Rect() = default;
    constexpr Rect(const Point& pos, const Size& size) : pos(pos), size(size) {}
    constexpr Rect(double x, double y, double w, double h) : pos(x, y), size(w, h) {}
    template <class OtherPoint, class OtherSize>
    explicit constexpr Rect(const Rect<OtherPoint, OtherSize>& other) : pos(other.pos), size(other.size) {}

    constexpr double left() const { return pos.x; }
    constexpr double right() const { return pos.x + size.w; }
    constexpr double top() const { return pos.y; }
    constexpr double bottom() const { return pos.y + size.h; }

    /// Setting the left or top edge moves the rectangle; setting the right or bottom edge resizes it.
    constexpr void setLeft(double value) { pos.x = value; }
    constexpr void setTop(double value) { pos.y = value; }
    constexpr void setRight(double value) { size.w = value - pos.x; }

    /// All four edges count as inside.
    template <class AnyPoint = Point> constexpr bool contains(const AnyPoint& point) const {
        return left() <= point.x && point.x <= right() && top() <= point.y && point.y <= bottom();
    }

    bool operator==(const Rect&) const = default;
    std::string toString() const { return "p=" + pos.toString() + " s=" + size.toString(); }
};

using RectI = Rect<PointI, SizeI>;
using RectF = Rect<PointF, SizeF>;

} // namespace veldrane
