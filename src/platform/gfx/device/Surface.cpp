/*
 * Converts an SDL surface to 32-bit RGBA and copies it into an image.
 */
#include "platform/gfx/device/Surface.h"

#include <SDL.h>

#include <cstring>
#include <memory>

namespace veldrane::gfx {

std::optional<Image> takeSurface(SDL_Surface* surface) {
    using Owned = std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)>;
    // Owned before the checks, so that a refused surface is freed too.
    const Owned original(surface, SDL_FreeSurface);
    if (!surface || surface->w < 1 || surface->h < 1 || surface->w > Image::kMaxSide || surface->h > Image::kMaxSide)
        return std::nullopt;
    const Owned rgba(SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0), SDL_FreeSurface);
    if (!rgba)
        return std::nullopt;

    Image image(rgba->w, rgba->h);
    const auto* row = static_cast<const char*>(rgba->pixels);
    // Copied row by row, because `pitch` may include padding beyond the row's pixels.
    for (int y = 0; y < rgba->h; ++y, row += rgba->pitch)
        std::memcpy(&image.at(0, y), row, static_cast<std::size_t>(rgba->w) * sizeof(Rgba));
    return image;
}

} // namespace veldrane::gfx
