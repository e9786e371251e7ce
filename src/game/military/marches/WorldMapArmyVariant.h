#pragma once

#include "game/city/City.h"

namespace veldrane {

/// Which trader the market's level calls for: 1 for the small one, 2 for the great one.
inline int getAnimIndexForMarketLevel() {
    constexpr int kGreatTraderLevel = 6;
    return City::current()->highestLevelForBuilding("building_c_urban_market") < kGreatTraderLevel ? 1 : 2;
}

} // namespace veldrane
