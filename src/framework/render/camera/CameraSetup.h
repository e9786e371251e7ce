#pragma once

#include "base/math/Vector.h"
#include "framework/core/containers/Collections.h"

#include <numbers>
#include <optional>

namespace veldrane {

/// A camera that orbits a point of the ground plane. Of each pair for distance, tilt, field of view and scrolling,
/// `max` holds when zoomed out and `min` when zoomed in.
struct CameraSetup {
    /// Where the look-at point may go without the view leaving the content. A point's y is the world's z.
    collections::Bounds<Vector2f> calculateContentBounds() const;

    Vector3f up{0, 1, 0};
    /// Turns tilts and fields of view into radians.
    double angular = std::numbers::pi / 180;
    double minCameraDistance = 0, maxCameraDistance = 0;
    double nearPlaneDistance = 0, farPlaneDistance = 0;
    double minCameraTilt = 0, maxCameraTilt = 0;
    double minFov = 0, maxFov = 0;
    double minScrollScale = 1, maxScrollScale = 1;
    double minScrollDeceleration = 1, maxScrollDeceleration = 1;
    double minZoom = 1, maxZoom = 1;
    /// In radians.
    std::optional<double> minRotation, maxRotation;
    std::optional<double> minRotationThreshold, maxRotationThreshold;
    bool disableZScroll = false;
    Vector3f minContentBound, maxContentBound;
    /// The point that the camera first looks at.
    Vector3f defaultCameraPos;
};

} // namespace veldrane
