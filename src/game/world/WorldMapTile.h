#pragma once

#include "framework/data/SyncedData.h"
#include "game/world/TileLocation.h"

namespace veldrane::WorldMapTile {

inline std::string GetTileKey(const Value& tile) {
    const TileLocation at = TileLocation::From(Fields(tile));
    return SyncedData::MakeKey(at.province_id, at.chunk_id, at.tile_id);
}

} // namespace veldrane::WorldMapTile
