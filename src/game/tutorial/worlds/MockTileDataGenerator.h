#pragma once

#include "base/Value.h"

#include <cstdint>
#include <optional>

namespace veldrane {

class WorldMapTileData;

/// Made-up tiles for a world that runs on the client, where no server sends any: the tutorial's lesson worlds and the
/// developers' demo world. The records have the server's fields; `WorldMapTileData::Create` adds the place.
namespace MockTileDataGenerator {

enum class MOCK_TILE { EMPTY, CITY, RESOURCE, OCCUPIED_RESOURCE, CREATURE };

/// The fields of a tile of that kind in the province of the location, or of a kind drawn at random, with random
/// values drawn afresh on each call. The location is a `WorldMapLocation::Id`.
Value get_tile_data(std::int64_t locationId, std::optional<MOCK_TILE> kind = {});
/// What a sync of the tile would bring, by its overlay; absent for a kind that a sync tells nothing of. A record gets
/// the same answer each time it asks.
Value get_sync_tile_response(const WorldMapTileData& tile);

} // namespace MockTileDataGenerator

} // namespace veldrane
