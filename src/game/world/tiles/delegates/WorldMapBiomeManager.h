#pragma once

#include <string>
#include <string_view>

namespace veldrane {

class WorldMapTile;

/// The small stickers of scenery that stand on some empty tiles, and the terrain of the outer area of the provinces
/// around a super wonder.
namespace WorldMapBiomeManager {

struct OuterArea {
    std::string prefix;
    int count = 0;
};

bool ShouldBiomeFromGroupSpawn(const WorldMapTile& tile, int terrainKind);
/// Empty when no sticker fits.
std::string GetRandomBiomeTexture(const WorldMapTile& tile);

} // namespace WorldMapBiomeManager

} // namespace veldrane
