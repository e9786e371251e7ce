#pragma once

#include "base/Runtime.h"

namespace veldrane {

/// The vertical extent of the city map that was loaded last.
struct CityDepth final : Singleton<CityDepth> {
    double max = 0;
    /// Never 0.
    double range = 1;
};

/// The z of something that stands at that y: 0 at the map's top and 1 at its bottom.
inline double getAdjustedDepthForY(double y) {
    const CityDepth& depth = CityDepth::GetInstance();
    return (depth.max - y) / depth.range;
}

} // namespace veldrane
