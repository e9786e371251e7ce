/*
 * Decodes PNG, SVG and raw RGBA bytes into an Image, measures SVG text, and writes an Image out as
 * PNG. Both sides are checked against the limit before pixels are decoded, for PNG by peeking at
 * the header. SDL_image does the decoding for both file formats, and only PNG pixels then go
 * through the edge bleeding. Unusable input gives nullopt, while the constructor throws.
 */
#include "platform/gfx/Image.h"

#include "base/Errors.h"
#include "base/Log.h"
#include "platform/gfx/device/Surface.h"

#include <SDL_image.h>
#include <pugixml.hpp>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace veldrane::gfx {
namespace {

using Stream = std::unique_ptr<SDL_RWops, decltype(&SDL_RWclose)>;

// The stream reads the caller's bytes without copying them, so they must outlive it.
Stream streamOver(std::string_view data) {
    return {SDL_RWFromConstMem(data.data(), static_cast<int>(data.size())), SDL_RWclose};
}

// NaN fails the first comparison, so a nonsensical SVG length is refused as well.
bool isUsableSide(double side) {
    return side >= 1 && side <= Image::kMaxSide;
}

/// Reads the header alone, so that a small file cannot claim gigabytes.
bool hasUsablePngSize(std::string_view data) {
    constexpr std::size_t kSizeOffset = 16;
    std::uint32_t sides[2];
    // The two big-endian sides fill bytes 16 to 23, so anything under 24 bytes is refused before
    // the copy.
    if (data.size() < kSizeOffset + sizeof sides)
        return false;
    std::memcpy(sides, data.data() + kSizeOffset, sizeof sides);
    return isUsableSide(SDL_SwapBE32(sides[0])) && isUsableSide(SDL_SwapBE32(sides[1]));
}

/// Gives clear pixels the colour of a visible neighbour, so that filtering draws no dark fringe around shapes.
void bleedEdges(Image& image) {
    // The pixel keeps alpha 0, so a borrowed colour is not passed on and spreads one pixel at
    // most.
    const auto bleed = [](Rgba& pixel, Rgba neighbour) {
        if (pixel.a == 0 && neighbour.a != 0)
            pixel = neighbour.withOpacity(0);
    };
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // Looking left and up is enough, because each adjacent pair is bled both ways.
            for (Rgba* earlier : {x > 0 ? &image.at(x - 1, y) : nullptr, y > 0 ? &image.at(x, y - 1) : nullptr}) {
                if (!earlier)
                    continue;
                bleed(image.at(x, y), *earlier);
                bleed(*earlier, image.at(x, y));
            }
        }
    }
}

/// 0 for a length that is absent or relative.
double svgLength(pugi::xml_attribute attribute) {
    return std::string_view(attribute.value()).ends_with('%') ? 0 : attribute.as_double();
}

/// The last two of the four numbers of a view box.
Vector2f viewBoxExtent(const char* text) {
    double numbers[4] = {};
    for (double& number : numbers) {
        char* end = nullptr;
        // At the end of the text strtod yields 0 and does not advance, so missing numbers stay 0.
        // "0 0 64,32" gives 64 and 32.
        number = std::strtod(text + std::strspn(text, ", "), &end);
        text = end;
    }
    return {numbers[2], numbers[3]};
}

} // namespace

Image::Image(int width, int height, Rgba color) : _width(width), _height(height) {
    if (width < 0 || height < 0 || width > kMaxSide || height > kMaxSide)
        throw ScriptError(formatText("An image cannot be %d x %d", width, height));
    // The index one row past the end equals width x height. A zero side is allowed and gives an
    // empty image.
    _pixels.assign(indexOf(0, height), color);
}

std::optional<Image> Image::FromRgbaBytes(int width, int height, std::span<const std::uint8_t> bytes) {
    if (!isUsableSide(width) || !isUsableSide(height))
        return std::nullopt;
    Image image(width, height);
    if (bytes.size() != image.pixels().size_bytes())
        return std::nullopt;
    std::memcpy(image._pixels.data(), bytes.data(), bytes.size());
    return image;
}

std::optional<Image> Image::FromPng(std::string_view data) {
    if (!hasUsablePngSize(data))
        return std::nullopt;
    // The temporary stream lives until the whole expression ends, so it closes only after
    // decoding.
    std::optional<Image> image = takeSurface(IMG_LoadPNG_RW(streamOver(data).get()));
    if (image)
        bleedEdges(*image);
    return image;
}

std::optional<Image> Image::FromSvg(std::string_view text, int width, int height) {
    if (text.empty() || !isUsableSide(width) || !isUsableSide(height))
        return std::nullopt;
    return takeSurface(IMG_LoadSizedSVG_RW(streamOver(text).get(), width, height));
}

std::optional<SizeF> Image::MeasureSvg(std::string_view text) {
    pugi::xml_document document;
    if (!document.load_buffer(text.data(), text.size()))
        return std::nullopt;
    const pugi::xml_node root = document.child("svg");
    Vector2f extent{svgLength(root.attribute("width")), svgLength(root.attribute("height"))};
    // One unusable length discards both: width "100%", height "50" and view box "0 0 64 32"
    // measure 64 x 32.
    if (extent.x == 0 || extent.y == 0)
        extent = viewBoxExtent(root.attribute("viewBox").value());
    if (!isUsableSide(extent.x) || !isUsableSide(extent.y))
        return std::nullopt;
    return SizeF(extent.x, extent.y);
}

bool Image::savePng(const std::string& path) const {
    // The surface borrows the pixels, and freeing it leaves them alone.
    const std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)> surface(
        SDL_CreateRGBSurfaceWithFormatFrom(const_cast<Rgba*>(_pixels.data()), _width, _height, 32,
                                           _width * int{sizeof(Rgba)}, SDL_PIXELFORMAT_RGBA32),
        SDL_FreeSurface);
    if (surface && IMG_SavePNG(surface.get(), path.c_str()) == 0)
        return true;
    log::error("Cannot save the image %s: %s", path, SDL_GetError());
    return false;
}

} // namespace veldrane::gfx
