/*
 * Adds a hunting target to the tutorial world by handing the base constructor a function that
 * places a creature in the chunk of the player's city, and lists city and creature as the lesson
 * tiles.
 */
#include "game/tutorial/worlds/PVE_FTUETutorialWorldController.h"

#include "game/tutorial/worlds/MockTileDataGenerator.h"
#include "game/world/model/WorldMapObjects.h"

namespace veldrane {

PVE_FTUETutorialWorldController::PVE_FTUETutorialWorldController(std::optional<std::string> heroName)
    : TutorialWorldController(
          std::move(heroName), [](std::vector<WorldMapTileData>& tiles, WorldMapLocation::Id playerLocation) {
              // Only the tile number differs from the city's place, so getPVELocationId later
              // computes the same id and finds this tile.
              const LocationParts at = WorldMapLocation::PartsFromId(playerLocation);
              tiles.push_back(MakeCreature(WorldMapLocation::IdFromParts(at.province_id, at.chunk_id, kCreatureTile)));
          }) {}

WorldMapTileData PVE_FTUETutorialWorldController::MakeCreature(WorldMapLocation::Id at) {
    const WorldMapTileData creature = WorldMapTileData::Create(
        at, MockTileDataGenerator::get_tile_data(at, MockTileDataGenerator::MOCK_TILE::CREATURE));
    // The generated record's object is replaced by the lessons' own; an unknown uid leaves
    // object_id empty.
    const WorldMapObjects* object = WorldMapObjects::GetByUID(kCreatureUid);
    creature.set("object_id", object ? Value(object->id()) : Value());
    return creature;
}

std::map<WorldMapLocation::Id, WorldMapTileData> PVE_FTUETutorialWorldController::getTutorialTiles() const {
    return {{playerLocationId(), getPlayerTile()}, {getPVELocationId(), getPveTileData()}};
}

} // namespace veldrane
