#pragma once

#include "framework/render/camera/CameraSetup.h"

namespace veldrane {

/// A perspective camera over the city, which takes its first position and the terrain's bounds from the sheets.
struct CityCameraSetup : CameraSetup {
    explicit CityCameraSetup(const CameraSetup& params = {});
};

} // namespace veldrane
