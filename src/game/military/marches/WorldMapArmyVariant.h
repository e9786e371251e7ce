#pragma once

#include "game/city/City.h"

#include <algorithm>

namespace veldrane {

/// Which of the three kinds of trader the market's level calls for, counted from 1.
inline int getAnimIndexForMarketLevel() {
    constexpr int kLevelsOfEachKind = 7;
    const int level = City::current()->highestLevelForBuilding("building_c_urban_market");
    return std::clamp((level - 1) / kLevelsOfEachKind + 1, 1, 3);
}

} // namespace veldrane
