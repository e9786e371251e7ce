#pragma once

#include "platform/rml/layout/Box.h"

namespace veldrane::rml::layout {

/// The margin boxes of the floats in one formatting context, in that context's coordinates.
class FloatList {
public:
    /// A stretch from left to right.
    struct Band {
        double left = 0, right = 0;

        double width() const { return right - left; }
    };

    std::size_t size() const { return _floats.size(); }
    /// The lowest edge of the floats on that side; far above everything when there are none.
    double bottom(Side side = Side::Both) const;

    /// What the floats leave of `band` between `top` and `top + height`.
    Band narrow(Band band, double top, double height) const;
    /// The highest place from `top` down that leaves room for the size, or else the first that is free of floats.
    double findRoom(Band band, double top, SizeF size) const;
    /// Adds a float no higher than `top`, and returns its corner.
    PointF add(Side side, SizeF size, Band band, double top);

private:
    struct Float {
        Side side;
        RectF rect;
        /// The lowest edge of this float and all before it, so that searches can stop early.
        double lowestSoFar;
    };

    template <class Visit> void forEachBeside(double top, double height, Visit visit) const;

    std::vector<Float> _floats;
    double _leftBottom = -kMaxLength, _rightBottom = -kMaxLength;
};

} // namespace veldrane::rml::layout
