#pragma once

#include "base/NotBuilt.h"
#include "game/world/TileLocation.h"

namespace veldrane {

inline bool isTileInWonderArea(const TileLocation&) {
    NOT_BUILT("isTileInWonderArea");
    return false;
}

namespace WorldUtils {

inline void EnterWorldScene() {
    NOT_BUILT("WorldUtils::EnterWorldScene");
}

} // namespace WorldUtils
} // namespace veldrane
