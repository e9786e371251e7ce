/*
 * Decides whether a tile gets a scenery sticker and which texture it shows, both from the WORLDART
 * sheet.
 */
#include "game/world/tiles/delegates/WorldMapBiomeManager.h"

#include "framework/data/SheetConstants.h"
#include "game/world/WorldMapTile.h"
#include "game/world/WorldUtils.h"
#include "platform/scenegraph/map/PositionHash.h"

namespace veldrane::WorldMapBiomeManager {

bool ShouldBiomeFromGroupSpawn(const WorldMapTile& tile, int terrainKind) {
    if (terrainKind == WorldMapTile::kWater || terrainKind == WorldMapTile::kBlock || tile.data.overlay() > 0)
        return false;
    // The hash comes from the tile's ids, so a tile gets the same answer on each load. With a
    // BIOME_CHANCE of 30, remainders 0 to 29 pass and 30 to 99 do not; a chance of 0 passes none.
    return scenegraph::PositionHash(tile.chunk_id, tile.tile_id, tile.province_id, 21) % 100 <
           static_cast<std::uint64_t>(SheetConstants::GetInteger("WORLDART", "BIOME_CHANCE", 0));
}

std::string GetRandomBiomeTexture(const WorldMapTile& tile) {
    const int count = SheetConstants::GetInteger("WORLDART", "BIOME_COUNT", 0);
    if (count <= 0)
        return {};
    return SheetConstants::Get("WORLDART", WorldUtils::generateTextureName(tile.data, "BIOME_", count), "");
}

} // namespace veldrane::WorldMapBiomeManager
