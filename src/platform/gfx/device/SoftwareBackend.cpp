/*
 * Rasterizes triangles on the processor, straight into the pixels of an image. Drawing narrows the
 * batch's clip to the target, then takes the indices three at a time; each triangle sorts its
 * corners by height, walks the pixel rows between them and finds where its sides cross each row.
 * Every pixel in between gets an interpolated colour, multiplied by the texture if there is one,
 * and is blended with what the image holds. A pixel belongs to a triangle when its centre, half a
 * pixel in from its corner, does.
 */
#include "platform/gfx/device/SoftwareBackend.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace veldrane::gfx {
namespace {

/// Red, green, blue and alpha in 0..1.
using Channels = float __attribute__((vector_size(16)));

constexpr int kAlpha = 3;

Channels unpack(Rgba color) {
    return Channels{1.F * color.r, 1.F * color.g, 1.F * color.b, 1.F * color.a} / 255.F;
}

Rgba pack(Channels color) {
    color *= 255.F;
    return {color[0], color[1], color[2], color[3]};
}

Channels all(float value) {
    return Channels{value, value, value, value};
}

/// The whole number at or below `value`, held within [low, high].
int floorWithin(double value, int low, int high) {
    // Comparing before the cast keeps huge values out of the conversion to int, which would be
    // undefined for them; NaN fails both tests and gives `low`. Within [0, 7], 9.2 gives 7, -0.3
    // gives 0 and 3.8 gives 3.
    return value >= high ? high : value > low ? static_cast<int>(std::floor(value)) : low;
}

/// The first pixel whose centre is at or after `position`, held within [low, high].
int firstPixelFrom(double position, int low, int high) {
    // Position 2.5 gives pixel 2, whose centre lies exactly there, and 2.6 gives 3. Used for both
    // the start and the excluded end of a range, it gives a centre on a shared border to one side
    // only.
    return floorWithin(std::ceil(position - 0.5), low, high);
}

Channels sample(const Bitmap& texture, float u, float v) {
    const Image& image = texture.image;
    const int lastX = image.width() - 1;
    const int lastY = image.height() - 1;
    const float x = u * static_cast<float>(image.width());
    const float y = v * static_cast<float>(image.height());
    if (texture.filter == TextureFilter::Nearest)
        return unpack(image.at(floorWithin(x, 0, lastX), floorWithin(y, 0, lastY)));

    // Texel centres lie at halves, hence the shift. With a width of 4, u = 0.5 gives x = 2, so
    // `left` is 1 and `across` 0.5: texels 1 and 2 mix equally.
    const int left = floorWithin(x - 0.5F, 0, lastX);
    const int top = floorWithin(y - 0.5F, 0, lastY);
    // Left of the first centre the difference is negative, and past the last texel it may exceed
    // 1; clamped, both cases repeat the edge texel.
    const float across = std::clamp(x - 0.5F - static_cast<float>(left), 0.F, 1.F);
    const float down = std::clamp(y - 0.5F - static_cast<float>(top), 0.F, 1.F);
    const auto row = [&](int rowY) {
        return unpack(image.at(left, rowY)) * (1 - across) + unpack(image.at(std::min(left + 1, lastX), rowY)) * across;
    };
    return row(top) * (1 - down) + row(std::min(top + 1, lastY)) * down;
}

Channels weight(BlendFactor factor, Channels source, Channels destination) {
    switch (factor) {
    case BlendFactor::Zero: return all(0);
    case BlendFactor::One: return all(1);
    case BlendFactor::SourceColor: return source;
    case BlendFactor::OneMinusSourceColor: return 1.F - source;
    case BlendFactor::SourceAlpha: return all(source[kAlpha]);
    case BlendFactor::OneMinusSourceAlpha: return all(1 - source[kAlpha]);
    case BlendFactor::DestinationColor: return destination;
    case BlendFactor::OneMinusDestinationColor: return 1.F - destination;
    case BlendFactor::DestinationAlpha: return all(destination[kAlpha]);
    case BlendFactor::OneMinusDestinationAlpha: return all(1 - destination[kAlpha]);
    }
    return all(0);
}

void blendInto(Rgba& pixel, Channels source, Blend blend) {
    const Channels destination = unpack(pixel);
    Channels result = source * weight(blend.source, source, destination) +
                      destination * weight(blend.destination, source, destination);
    // Alpha does not follow the blend factors. A blend that covers adds its alpha over what is
    // there, so 0.5 over 0.5 gives 0.75; another blend leaves the target's alpha as it was.
    const float covered = coversDestination(blend) ? source[kAlpha] : 0;
    result[kAlpha] = covered + destination[kAlpha] * (1 - covered);
    pixel = pack(result);
}

class Triangle {
public:
    Triangle(const Vertex& a, const Vertex& b, const Vertex& c) : _corners{a, b, c} {
        const auto order = [](Vertex& upper, Vertex& lower) {
            if (lower.y < upper.y)
                std::swap(upper, lower);
        };
        // Three swaps at most sort the corners: heights 3, 2, 1 become 2, 3, 1, then 2, 1, 3, then
        // 1, 2, 3. The offsets below are measured from the top corner, so they must come after.
        order(_corners[0], _corners[1]);
        order(_corners[1], _corners[2]);
        order(_corners[0], _corners[1]);
        _first = offsetOf(_corners[1]);
        _second = offsetOf(_corners[2]);
        // Twice the area, with a sign that depends on the winding. The sign cancels out in
        // `drawRow`, so triangles of either winding are drawn.
        _area = _first.x * _second.y - _first.y * _second.x;
    }

    void draw(Image& target, const Batch& batch) const {
        // Refuses zero, infinite and NaN areas, since `drawRow` divides by it. It also means that
        // top and bottom differ in height, as the long side needs.
        if (!std::isnormal(_area))
            return;
        const auto& [top, middle, bottom] = _corners;
        const PixelRect& clip = batch.clip;
        const int endY = firstPixelFrom(bottom.y, clip.top, clip.bottom);
        for (int y = firstPixelFrom(top.y, clip.top, clip.bottom); y < endY; ++y) {
            const double centre = y + 0.5;
            const double longSide = crossing(top, bottom, centre);
            // The side is chosen by the row's centre, which lies at or below `top` and above
            // `bottom`, so a level side, whose height of zero `crossing` would divide by, is never
            // picked.
            const double shortSide =
                centre < middle.y ? crossing(top, middle, centre) : crossing(middle, bottom, centre);
            drawRow(target, batch, y, firstPixelFrom(std::min(longSide, shortSide), clip.left, clip.right),
                    firstPixelFrom(std::max(longSide, shortSide), clip.left, clip.right));
        }
    }

private:
    /// Two triangles that share an edge get the same answer for it, so no pixel is drawn twice or left out.
    static double crossing(const Vertex& upper, const Vertex& lower, double y) {
        return upper.x + (y - upper.y) * (double{lower.x} - upper.x) / (double{lower.y} - upper.y);
    }

    Vector2f offsetOf(const Vertex& corner) const {
        return {double{corner.x} - _corners[0].x, double{corner.y} - _corners[0].y};
    }

    void drawRow(Image& target, const Batch& batch, int y, int beginX, int endX) const {
        const auto& [a, b, c] = _corners;
        const bool plain = !batch.texture && a.color == b.color && a.color == c.color;
        // An opaque, even colour without a texture replaces the pixels outright, which spares the
        // interpolation and blending of each one.
        if (plain && a.color.a == 255 && batch.blend == kAlphaBlend) {
            for (int x = beginX; x < endX; ++x)
                target.at(x, y) = a.color;
            return;
        }

        const Channels colorA = unpack(a.color);
        const Channels toB = unpack(b.color) - colorA;
        const Channels toC = unpack(c.color) - colorA;
        const double dy = y + 0.5 - a.y;
        for (int x = beginX; x < endX; ++x) {
            const double dx = x + 0.5 - a.x;
            // `s` and `t` say how far the pixel's centre lies along the sides to `b` and to `c`.
            // For corners (0, 0), (4, 0) and (0, 4) the area is 16, and pixel (1, 0) has dx 1.5
            // and dy 0.5, so s is 0.375 and t 0.125.
            const auto s = static_cast<float>((dx * _second.y - dy * _second.x) / _area);
            const auto t = static_cast<float>((dy * _first.x - dx * _first.y) / _area);
            Channels color = colorA + toB * s + toC * t;
            if (batch.texture) {
                color *= sample(*batch.texture, a.u + (b.u - a.u) * s + (c.u - a.u) * t,
                                a.v + (b.v - a.v) * s + (c.v - a.v) * t);
            }
            blendInto(target.at(x, y), color, batch.blend);
        }
    }

    /// From the top down.
    std::array<Vertex, 3> _corners;
    Vector2f _first;
    Vector2f _second;
    double _area;
};

} // namespace

void SoftwareBackend::clear(const std::shared_ptr<Bitmap>& target, Rgba color) {
    const std::span<Rgba> pixels = imageOf(target).pixels();
    std::fill(pixels.begin(), pixels.end(), color);
}

void SoftwareBackend::draw(const Batch& batch) {
    Image& target = imageOf(batch.target);
    // The copy lets the clip shrink to the target without touching the caller's batch; left and
    // top stay as given.
    Batch clipped = batch;
    clipped.clip.right = std::min(batch.clip.right, target.width());
    clipped.clip.bottom = std::min(batch.clip.bottom, target.height());
    if (clipped.clip.left >= clipped.clip.right || clipped.clip.top >= clipped.clip.bottom)
        return;

    const auto corner = [&](std::size_t i) { return batch.vertices[static_cast<std::size_t>(batch.indices[i])]; };
    // Indices left over after the last whole triangle are ignored: seven of them draw two
    // triangles.
    for (std::size_t i = 0; i + 2 < batch.indices.size(); i += 3)
        Triangle(corner(i), corner(i + 1), corner(i + 2)).draw(target, clipped);
}

} // namespace veldrane::gfx
