#include "game/military/marches/Army.h"

#include "base/NotBuilt.h"
#include "game/city/City.h"

namespace veldrane {

bool Army::canPreventTruce() const {
    NOT_BUILT("Army::canPreventTruce");
    return false;
}

double Army::GetMarchTileDynamicDebuff(const Fields& /*tile*/, std::string_view /*armyType*/, const Unit* /*unit*/,
                                       bool /*dynamicOnly*/) {
    NOT_BUILT("Army::GetMarchTileDynamicDebuff");
    return 0;
}

bool Army::isDefensiveArmy(const City& city) const {
    const TileLocation destination{integer("dest_province_id"_k), integer("dest_chunk_id"_k),
                                   integer("dest_tile_id"_k)};
    return type() == WorldMapArmyGlobals::type::LINEUP_REINFORCE && city.map() == destination;
}

} // namespace veldrane
