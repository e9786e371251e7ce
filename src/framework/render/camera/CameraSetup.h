#pragma once

#include "base/math/Vector.h"
#include "framework/core/containers/Collections.h"

#include <optional>

namespace veldrane {

/// Describes a perspective camera that orbits a point on the ground, which is the x-z plane.
///
/// For distance, tilt, field of view, scroll scale and deceleration, "max" holds when fully zoomed out and "min" when
/// fully zoomed in.
struct CameraSetup {
    /// Where the look-at point may go without the view leaving the content. A point's y is the world's z.
    collections::Bounds<Vector2f> calculateContentBounds() const;

    Vector3f up{0, 1, 0};
    /// Turns the tilts and the fields of view into radians.
    double angular = 0;
    double minCameraDistance = 0, maxCameraDistance = 0;
    double nearPlaneDistance = 0, farPlaneDistance = 0;
    double minCameraTilt = 0, maxCameraTilt = 0;
    double minFov = 0, maxFov = 0;
    double minScrollScale = 0, maxScrollScale = 0;
    double minScrollDeceleration = 0, maxScrollDeceleration = 0;
    double minZoom = 0, maxZoom = 0;
    /// In radians, about the look-at point.
    std::optional<double> minRotation = {}, maxRotation = {};
    /// A turn of two fingers counts only when its angle lies between these.
    std::optional<double> minRotationThreshold = {}, maxRotationThreshold = {};
    bool disableZScroll = false;

    Vector3f minContentBound = {}, maxContentBound = {};
    std::optional<Vector3f> defaultCameraPos = {};
};

} // namespace veldrane
