#include "game/world/commands/WorldMapPopupHelper.h"

#include "game/world/WorldMapTile.h"
#include "game/world/WorldUtils.h"
#include "game/world/commands/WorldPopupCommands.h"
#include "game/world/controllers/WorldController.h"
#include "game/world/model/UserPrivateTile.h"
#include "game/world/provinces/ruins/RuinScreens.h"

#include <string>

namespace veldrane::WorldMapPopupHelper {

namespace {

/// Why land of that kind takes neither the city nor a building, in the player's words.
std::string LandNote(int terrainKind) {
    if (terrainKind == WorldMapTile::kWater)
        return "world_tile_land_water";
    if (terrainKind == WorldMapTile::kMountain)
        return "world_tile_land_mountain";
    return "world_tile_land_impassable";
}

} // namespace

std::optional<InstantPopup> GetInstantPopupData(const WorldMapTile& tile) {
    // A ruin opens its own popup, whose buttons hold its actions.
    if (RuinScreens::IsRuin(tile))
        return InstantPopup{.params = {{"tile", tile.data.values()}, {"location_id", tile.locationId}},
                            .document = std::string(RuinScreens::kPopup)};
    // An empty tile has nothing to act on, but the player may note its place; a tile that carries something opens the
    // menu of its actions.
    if (GetActionType(tile) != WorldMapTileData::Type::None)
        return {};
    WorldPopupCommands::setTile(Ref<WorldMapTile>(const_cast<WorldMapTile*>(&tile)));
    WorldController* controller = tile.getDataSource();
    // Before the kingdom's answer for the chunk has come, the land drawn there is only the client's guess, and the
    // tile may yet turn out to hold something: the popup then says so and offers nothing that depends on the land.
    const bool known = controller && controller->knowsTileLand(tile.locationId);
    const TileTerrain terrain = known ? controller->getTileTerrain(tile.locationId) : TileTerrain{};
    // What may be put on the tile, a city or a building, needs open land away from the wonder.
    const bool openLand = known && WorldMapTile::TakesBuildings(terrain.kind);
    const bool wonderGround = openLand && tile.inWonderArea();
    return InstantPopup{"world_tile_popup",
                        {{"tile", tile.data.values()},
                         {"coordinates", WorldUtils::getCoordinateStringByTile(tile.data)},
                         {"terrain", known ? terrain.kind : 0},
                         {"buildable", openLand && !wonderGround},
                         {"wonder_ground", wonderGround},
                         {"land_note", known && !openLand ? LandNote(terrain.kind) : std::string()}}};
}

WorldMapTileData::Type GetActionType(const WorldMapTile& tile) {
    const WorldMapTileData::Type type = WorldMapTileData::GetTileType(tile.data);
    if (type != WorldMapTileData::Type::None || !tile.data.exists() || tile.data.flag("ignore_private_tile_obj"_k))
        return type;
    const Ref<UserPrivateTile> objective = WorldMapTileData::GetPrivateTile(tile.data);
    if (!objective || objective->isCompleted() || objective->isExpired() || !objective->getWorldMapObjects())
        return type;
    return objective->isRTCType() ? WorldMapTileData::Type::Creature : WorldMapTileData::Type::PveCity;
}

} // namespace veldrane::WorldMapPopupHelper
