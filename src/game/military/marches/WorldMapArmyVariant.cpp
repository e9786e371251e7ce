/*
 * Picks the trader index from the current city's highest urban market level; no city gives 1.
 */
#include "game/military/marches/WorldMapArmyVariant.h"

#include "game/city/City.h"

namespace veldrane {

int getAnimIndexForMarketLevel() {
    constexpr int kGreatTraderLevel = 6;
    const Ref<City> city = City::current();
    return city && city->highestLevelForBuilding("building_c_urban_market") >= kGreatTraderLevel ? 2 : 1;
}

} // namespace veldrane
