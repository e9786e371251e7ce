#pragma once

#include "base/NotBuilt.h"

namespace veldrane {

/// Keeps the live world map in step with the server.
struct PublicWorldController {
    /// For when the player's city has moved.
    static void applyPostTeleport(int /*oldProvinceId*/) { NOT_BUILT("PublicWorldController::applyPostTeleport"); }
};

} // namespace veldrane
