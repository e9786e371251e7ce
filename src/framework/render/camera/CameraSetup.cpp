/*
 * Insets the content's bounds by what the camera sees around its look-at point when zoomed out,
 * the widest case.
 */
#include "framework/render/camera/CameraSetup.h"

#include "framework/engine/ZRGraphics.h"

#include <cmath>

namespace veldrane {

collections::Bounds<Vector2f> CameraSetup::calculateContentBounds() const {
    const SizeF frame = ZRGraphics::getWindowSize();
    const double longSide = std::max(frame.w, frame.h);
    const double halfFov = angular * maxFov / 2;
    const double tilt = angular * maxCameraTilt;

    const double halfWidth = frame.w / longSide * maxCameraDistance * std::tan(halfFov);
    const double halfHeight = frame.h / longSide * maxCameraDistance * std::sin(halfFov);
    // Law of sines on the ground plane, which needs a tilt above half the field of view. In
    // portrait, distance 10, field 60 and tilt 60 give 5 / sin 30 = 10 beyond the point and 5 /
    // sin 90 = 5 before it.
    const double beyond = disableZScroll ? 0 : halfHeight / std::sin(tilt - halfFov);
    const double before = disableZScroll ? 0 : halfHeight / std::sin(tilt + halfFov);

    return *collections::GetBounds(std::vector<Vector2f>{{minContentBound.x + halfWidth, minContentBound.z + beyond},
                                                         {maxContentBound.x - halfWidth, maxContentBound.z - before}});
}

} // namespace veldrane
