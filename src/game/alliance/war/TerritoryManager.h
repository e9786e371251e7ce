#pragma once

#include "base/NotBuilt.h"
#include "base/Runtime.h"
#include "base/Value.h"

namespace veldrane {

class Fields;

/// The territory overlay of the alliances: which tiles lie in whose territory, and its borders.
class TerritoryManager final : public Singleton<TerritoryManager> {
public:
    /// Whether the tile lies in a territory of the player's alliance.
    bool isOwner(int province_id, int chunk_id, int tile_id) const {
        if (province_id == 0 || chunk_id == 0 || tile_id == 0)
            return false;
        NOT_BUILT("TerritoryManager::isOwner");
        return false;
    }
    /// Keeps the territory building of a tile, if it is or was one.
    void updateByTileData(const Fields& /*tile*/) { NOT_BUILT("TerritoryManager::updateByTileData"); }
    /// Keeps a chunk's table of territories, with `p_id`, `c_id` and `territory`.
    void updateChunk(const Value& /*chunk*/) { NOT_BUILT("TerritoryManager::updateChunk"); }
};

} // namespace veldrane
