#pragma once

#include "platform/gfx/device/Backend.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <vector>

/// Rectangles of pixels: how they meet, and a list of the parts of a frame that changed.
namespace veldrane::gfx::pixels {

inline bool isEmpty(const PixelRect& rect) {
    return rect.left >= rect.right || rect.top >= rect.bottom;
}

inline PixelRect intersection(const PixelRect& a, const PixelRect& b) {
    return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
}

inline PixelRect unionOf(const PixelRect& a, const PixelRect& b) {
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

inline bool contains(const PixelRect& outer, const PixelRect& inner) {
    return outer.left <= inner.left && outer.top <= inner.top && outer.right >= inner.right &&
           outer.bottom >= inner.bottom;
}

inline double areaOf(const PixelRect& rect) {
    return static_cast<double>(rect.right - rect.left) * (rect.bottom - rect.top);
}

/// The pixels that a rasteriser may touch for these points: one more on each side, for edges that fall on a pixel's
/// centre and for filtering.
template <class Points> PixelRect boundsOf(const Points& points, const PixelRect& clip) {
    auto left = std::numeric_limits<float>::infinity(), top = left;
    auto right = -left, bottom = -left;
    for (const Vertex& vertex : points) {
        left = std::min(left, vertex.x);
        right = std::max(right, vertex.x);
        top = std::min(top, vertex.y);
        bottom = std::max(bottom, vertex.y);
    }
    if (!(left <= right))
        return {};
    // A position that is no number or out of all reason may touch anything within the clip.
    const auto edge = [](float position, int fallback) {
        return std::abs(position) < 1e8F ? static_cast<int>(std::floor(position)) : fallback;
    };
    const PixelRect touched{edge(left, clip.left) - 1, edge(top, clip.top) - 1, edge(right, clip.right) + 2,
                            edge(bottom, clip.bottom) + 2};
    return intersection(touched, clip);
}

/// Past this many separate rectangles, each new one is merged into the one that it grows least.
constexpr std::size_t kMostRects = 64;
/// Two overlapping rectangles become one where that takes in no more than this share of it that neither covers.
constexpr double kMergeWaste = 0.1;

/// Rectangles that never overlap, and never grow past `kMostRects`. Where two overlap, they become one only when that
/// one takes in little that neither covers; otherwise the new one is cut into the parts that the other leaves, so that
/// the pixels between two moving shapes are not drawn again, nor any pixel twice. Two become one only where that one
/// overlaps no third.
class DamageList {
public:
    void add(PixelRect rect);

    std::vector<PixelRect> take() { return std::move(_rects); }
    double area() const;

private:
    /// With no room for another, merges it into the one that it grows least, and takes in whatever that then
    /// overlaps.
    void absorb(PixelRect rect);
    /// Grows a rectangle over every one of the list that it overlaps, and takes those out.
    void takeInOverlapping(PixelRect& rect);

    std::vector<PixelRect> _rects;
    /// What is left to add of a rectangle.
    std::vector<PixelRect> _pending;
};

} // namespace veldrane::gfx::pixels
