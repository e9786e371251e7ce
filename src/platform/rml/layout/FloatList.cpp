/*
 * Places floats one after another and works out how much of a band they leave free. Adding a float
 * searches downwards for room, then records its rectangle with the lowest edge so far. Queries
 * walk the list backwards and stop by that edge.
 */
#include "platform/rml/layout/FloatList.h"

namespace veldrane::rml::layout {

template <class Visit> void FloatList::forEachBeside(double top, double height, Visit visit) const {
    for (auto it = _floats.rbegin(); it != _floats.rend() && it->lowestSoFar > top; ++it) {
        // Comparing with `top` alone serves queries of no height: at 10 with height 0, a float
        // from 10 to 30 still counts.
        if (it->rect.bottom() > top && (it->rect.top() <= top || it->rect.top() < top + height))
            visit(*it);
    }
}

double FloatList::bottom(Side side) const {
    const bool left = side == Side::Left || side == Side::Both;
    const bool right = side == Side::Right || side == Side::Both;
    return std::max(left ? _leftBottom : -kMaxLength, right ? _rightBottom : -kMaxLength);
}

FloatList::Band FloatList::narrow(Band band, double top, double height) const {
    forEachBeside(top, height, [&](const Float& other) {
        if (other.side == Side::Left)
            band.left = std::max(band.left, other.rect.right());
        else
            band.right = std::min(band.right, other.rect.left());
    });
    return band;
}

double FloatList::findRoom(Band band, double top, SizeF size) const {
    // Capping the width at the band's lets an oversized box settle where no float narrows the
    // band. Each pass drops to the nearest float bottom, which lies below `top`.
    while (narrow(band, top, size.h).width() < std::min(size.w, band.width()) - kTolerance) {
        double next = bottom();
        forEachBeside(top, size.h, [&](const Float& other) { next = std::min(next, other.rect.bottom()); });
        top = next;
    }
    return top;
}

PointF FloatList::add(Side side, SizeF size, Band band, double top) {
    // Negative margins may leave a float a margin box of less than no height; it then keeps out of the way of
    // nothing below where it stands, and whatever clears it starts there.
    size.h = std::max(size.h, 0.0);
    // A float never stands higher than the one added before it, so call order matters.
    if (!_floats.empty())
        top = std::max(top, _floats.back().rect.top());
    top = findRoom(band, top, size);
    const Band room = narrow(band, top, size.h);
    const RectF rect({side == Side::Left ? room.left : room.right - size.w, top}, size);

    double& sideBottom = side == Side::Left ? _leftBottom : _rightBottom;
    sideBottom = std::max(sideBottom, rect.bottom());
    // `bottom()` already includes this float here, because its side was updated first.
    _floats.push_back({side, rect, bottom()});
    return rect.pos;
}

} // namespace veldrane::rml::layout
