#pragma once

#include "base/NotBuilt.h"
#include "game/world/TileLocation.h"

namespace veldrane {

inline bool isTileInWonderArea(const TileLocation&) {
    NOT_BUILT("isTileInWonderArea");
    return false;
}

} // namespace veldrane
