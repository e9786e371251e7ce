#pragma once

#include "base/Value.h"
#include "game/world/model/WorldMapLocation.h"

#include <optional>

namespace veldrane {

class WorldMapTileData;

/// Made-up tiles for a world that runs on the client, where no server sends any: the tutorial's world and the
/// developers' demo world.
namespace MockTileDataGenerator {

enum class MOCK_TILE { EMPTY, CITY, RESOURCE, OCCUPIED_RESOURCE, CREATURE };

/// The fields of a tile of that kind at the location, or of a kind drawn at random, with a random owner and values.
Value get_tile_data(WorldMapLocation::Id locationId, std::optional<MOCK_TILE> kind = {});
/// What a tile sync answers for the tile, by its overlay; the same tile gets the same answer every time.
Value get_sync_tile_response(const WorldMapTileData& tile);

} // namespace MockTileDataGenerator

} // namespace veldrane
