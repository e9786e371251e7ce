#pragma once

#include "platform/gfx/Texture.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace veldrane::gfx {

struct PixelRect {
    int left = 0, top = 0, right = 0, bottom = 0;

    bool operator==(const PixelRect&) const = default;

    /// The pixels whose centres lie in a rectangle that is itself within the output.
    static PixelRect Covering(const RectF& rect) {
        const auto edge = [](double position) { return static_cast<int>(position + 0.5); };
        return {edge(rect.left()), edge(rect.top()), edge(rect.right()), edge(rect.bottom())};
    }
};

/// Pixels as a backend takes them.
struct Bitmap {
    /// How many of the latest changes in place are remembered with where they were.
    static constexpr std::size_t kChangesKept = 64;

    Image image;
    TextureFilter filter = TextureFilter::Linear;
    /// A target's colours are premultiplied, and a backend may keep them to itself.
    bool isTarget = false;
    /// Goes up whenever `image` is changed in place.
    unsigned version = 0;
    /// Of the latest versions, oldest first, the part of `image` that each changed.
    std::vector<std::pair<unsigned, PixelRect>> changes;

    /// Notes a change in place that lies within `where`.
    void changed(const PixelRect& where) {
        changes.emplace_back(++version, where);
        if (changes.size() > kChangesKept)
            changes.erase(changes.begin());
    }

    /// Whether the pixels in `where` may differ between two versions: a change that is no longer remembered may have
    /// been anywhere.
    bool mayDiffer(unsigned from, unsigned to, const PixelRect& where) const {
        if (from == to)
            return false;
        if (to < from)
            std::swap(from, to);
        std::size_t known = 0;
        for (const auto& [at, part] : changes) {
            if (at <= from || at > to)
                continue;
            ++known;
            if (std::max(part.left, where.left) < std::min(part.right, where.right) &&
                std::max(part.top, where.top) < std::min(part.bottom, where.bottom))
                return true;
        }
        return known != to - from;
    }
};

/// Triangles in the pixels of their target. A null target is the output; a null texture is plain white.
struct Batch {
    std::shared_ptr<Bitmap> target;
    std::shared_ptr<Bitmap> texture;
    Blend blend;
    PixelRect clip;
    std::span<const Vertex> vertices;
    std::span<const int> indices;
};

/// Whether drawing with this blend hides what lies below, and so adds to the alpha of a target.
constexpr bool coversDestination(Blend blend) {
    return blend.destination == BlendFactor::OneMinusSourceAlpha || blend.destination == BlendFactor::Zero;
}

/// Turns batches into pixels.
class Backend {
public:
    virtual ~Backend() = default;

    virtual void clear(const std::shared_ptr<Bitmap>& target, Rgba color) = 0;
    virtual void draw(const Batch& batch) = 0;
};

} // namespace veldrane::gfx
