/*
 * Draws plain ground in a way chosen by global settings: terrain tiles, or else water tiles and
 * prefab background blocks. Inside a province that is not a regular wonder, terrain tiles switch
 * to super-wonder art. The biome sticker and the borders follow whichever way was taken.
 */
#include "game/world/tiles/delegates/BasicTileDelegate.h"

#include "base/Strings.h"
#include "framework/data/SheetConstants.h"
#include "game/world/WorldMapTile.h"
#include "game/world/WorldUtils.h"
#include "game/world/controllers/WorldController.h"
#include "game/world/provinces/Province.h"
#include "game/world/scene/WorldSceneVariant.h"
#include "game/world/tiles/SuperWonderTerrain.h"
#include "game/world/tiles/delegates/WorldMapBiomeManager.h"
#include "game/world/tiles/delegates/WorldMapBiomeVariant.h"

#include <fmt/core.h>

namespace veldrane {

namespace {

/// A water texture named in four parts, a_b_c_d, has a super-wonder form a_superwonderb_c_d; other names stay.
std::string superWonderWater(const std::string& texture) {
    const std::vector<std::string> parts = strings::split(texture, "_");
    if (parts.size() != 4)
        return texture;
    return fmt::format("{}_superwonder{}_{}_{}", parts[0], parts[1], parts[2], parts[3]);
}

} // namespace

void BasicTileDelegate::loadResource(WorldMapTile& tile, const Province* province) const {
    // A tile loaded before is cleared, so that its old art does not stay under the new.
    if (!tile.isLoaded)
        load(tile);
    else
        setEmpty(tile);
    WorldController* controller = tile.getDataSource();
    const TileTerrain terrain = controller ? controller->getTileTerrain(tile.locationId) : TileTerrain{};
    if (WorldTileDelegateVariant::GetInstance().showTerrainTiles) {
        // A null province takes the ordinary branch below.
        if (province && !province->isRegularWonder()) {
            if (terrain.kind != WorldMapTile::kWater) {
                // Without an outer area in the sheet, the tile keeps its own terrain.
                const std::vector<SuperWonderTerrain::Layer>& outer = SuperWonderTerrain::Built().OUTER_AREA;
                // An empty key and a key that the sheet lacks both end in the tile's own texture.
                const std::string key = outer.empty() ? std::string()
                                                      : WorldUtils::generateTextureName(tile.data, outer.front().prefix,
                                                                                        outer.front().image_num);
                setTerrain(tile, key.empty() ? terrain.texture : SheetConstants::Get("WORLDART", key, terrain.texture),
                           terrain.kind);
            } else {
                setTerrain(tile, superWonderWater(terrain.texture), terrain.kind);
            }
        } else {
            setTerrain(tile, terrain.texture, terrain.kind);
        }
    } else if (terrain.kind == WorldMapTile::kWater) {
        // With terrain tiles off, water is still drawn as a tile unless SKIP_WATER_TILES is set. A
        // skipped water tile does not go on to the block art, which is for other kinds.
        if (!WorldSceneVariant::SKIP_WATER_TILES)
            setTerrain(tile, terrain.texture, terrain.kind);
    } else if (WorldSceneVariant::usePrefabBackgroundTiles) {
        addBlockTileArt(tile);
    }
    // The spawn is judged by terrain kind, apart from how the terrain was drawn; an empty texture
    // means no sticker.
    if (WorldSceneVariant::showBiomeSticker && WorldMapBiomeManager::ShouldBiomeFromGroupSpawn(tile, terrain.kind)) {
        if (const std::string texture = WorldMapBiomeManager::GetRandomBiomeTexture(tile); !texture.empty())
            addBiome(tile, texture, {0, 0, 0}, WorldMapBiomeVariant::SCALE);
    }
    _checkBorders(tile, province);
}

} // namespace veldrane
