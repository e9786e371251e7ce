#include "platform/gfx/ColorShift.h"

#include <cmath>
#include <numbers>

namespace veldrane::gfx {

Rgba ColorShift::apply(Rgba color) const {
    if (changesNothing())
        return color;
    // In YIQ, hue and saturation are the angle and the length of (i, q).
    const double y = 0.299 * color.r + 0.587 * color.g + 0.114 * color.b;
    const PointF chroma(0.596 * color.r - 0.274 * color.g - 0.322 * color.b,
                        0.211 * color.r - 0.523 * color.g + 0.312 * color.b);
    const PointF shifted = Affine::Rotation(-hueDegrees * std::numbers::pi / 180).apply(chroma) * saturation;
    const double i = shifted.x, q = shifted.y;
    return {y + 0.956 * i + 0.621 * q, y - 0.272 * i - 0.647 * q, y - 1.106 * i + 1.703 * q, 1.0 * color.a};
}

} // namespace veldrane::gfx
