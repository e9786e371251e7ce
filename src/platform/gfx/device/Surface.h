#pragma once

#include "platform/gfx/Image.h"

struct SDL_Surface;

namespace veldrane::gfx {

/// Copies a surface of any format and frees it. Nothing for a null or oversized surface.
std::optional<Image> takeSurface(SDL_Surface* surface);

} // namespace veldrane::gfx
