#pragma once

#include "game/buildings/model/BuildingLevel.h"

namespace veldrane {

/// Whether this deployment shows a level's second set of art.
namespace BuildingVariant {

inline bool showPrestigeAsset(const BuildingLevel&) {
    return false;
}
inline bool showPrestigeImage(const BuildingLevel&) {
    return false;
}

} // namespace BuildingVariant

} // namespace veldrane
