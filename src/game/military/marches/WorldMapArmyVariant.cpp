#include "game/military/marches/WorldMapArmyVariant.h"

#include "game/city/City.h"

namespace veldrane {

int getAnimIndexForMarketLevel() {
    constexpr int kGreatTraderLevel = 6;
    return City::current()->highestLevelForBuilding("building_c_urban_market") < kGreatTraderLevel ? 1 : 2;
}

} // namespace veldrane
