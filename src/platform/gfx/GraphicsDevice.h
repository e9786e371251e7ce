#pragma once

#include "base/Runtime.h"
#include "platform/gfx/Image.h"

namespace veldrane::gfx {

/// What the drawing device can do, and the quality that the client asks of it. The wishes are only kept.
struct GraphicsDevice final : Singleton<GraphicsDevice> {
    int maxTextureSize = Image::kMaxSide;

    double effectScale = 1;
    bool lowResolution3d = false;
    double lowResolution3dScale = 1;
};

} // namespace veldrane::gfx
