/*
 * Keeps a set of changed rectangles disjoint while new ones are added. Each new rectangle is
 * checked against the list, and where it overlaps one, the two are either merged or the new one is
 * cut, with the cut parts queued and checked in turn. Once the list is full, a rectangle is
 * absorbed by its cheapest neighbour instead, which may cover more pixels than have changed.
 */
#include "platform/gfx/device/PixelRects.h"

namespace veldrane::gfx::pixels {

void DamageList::add(PixelRect rect) {
    if (isEmpty(rect))
        return;
    // The queue is a member, so its storage is reused from call to call.
    std::vector<PixelRect>& pending = _pending;
    pending.assign(1, rect);
    while (!pending.empty()) {
        const PixelRect next = pending.back();
        pending.pop_back();
        const auto overlapping =
            std::ranges::find_if(_rects, [&](const PixelRect& known) { return !isEmpty(intersection(known, next)); });
        if (overlapping == _rects.end()) {
            if (_rects.size() < kMostRects)
                _rects.push_back(next);
            else
                absorb(next);
            continue;
        }
        const PixelRect known = *overlapping;
        if (contains(known, next))
            continue;
        // With {0,0,10,10} known and {5,5,15,15} new, the union has 225 pixels, of which 175 are
        // covered. The waste of 50 is over the limit of 22.5, so the new one is cut into
        // {5,10,15,15} below and {10,5,15,10} to the right.
        const PixelRect both = unionOf(known, next);
        const double covered = areaOf(known) + areaOf(next) - areaOf(intersection(known, next));
        // The two become one only where that one reaches no third: were it cut by the third instead, its parts
        // could be merged again with what they were cut from, round and round for ever.
        const bool reachesAThird = std::ranges::any_of(
            _rects, [&](const PixelRect& other) { return other != known && !isEmpty(intersection(other, both)); });
        if (!reachesAThird && areaOf(both) - covered <= kMergeWaste * areaOf(both)) {
            *overlapping = both;
            continue;
        }
        // What lies above and below the other, then beside it.
        const auto part = [&](int left, int top, int right, int bottom) {
            if (const PixelRect piece{left, top, right, bottom}; !isEmpty(piece))
                pending.push_back(piece);
        };
        const int top = std::max(next.top, known.top), bottom = std::min(next.bottom, known.bottom);
        part(next.left, next.top, next.right, top);
        part(next.left, bottom, next.right, next.bottom);
        part(next.left, top, known.left, bottom);
        part(known.right, top, next.right, bottom);
    }
}

double DamageList::area() const {
    double sum = 0;
    for (const PixelRect& rect : _rects)
        sum += areaOf(rect);
    return sum;
}

// Needs a list that is not empty, as `min_element` is dereferenced.
void DamageList::absorb(PixelRect rect) {
    const auto growth = [&](const PixelRect& other) { return areaOf(unionOf(other, rect)) - areaOf(other); };
    const auto nearest = std::ranges::min_element(_rects, {}, growth);
    rect = unionOf(*nearest, rect);
    _rects.erase(nearest);
    takeInOverlapping(rect);
    _rects.push_back(rect);
}

// A rectangle already passed may overlap the grown one, so each merge starts the search again. It
// ends because each merge shortens the list.
void DamageList::takeInOverlapping(PixelRect& rect) {
    for (auto overlapping = _rects.begin(); overlapping != _rects.end();) {
        if (isEmpty(intersection(*overlapping, rect))) {
            ++overlapping;
            continue;
        }
        rect = unionOf(*overlapping, rect);
        _rects.erase(overlapping);
        overlapping = _rects.begin();
    }
}

} // namespace veldrane::gfx::pixels
