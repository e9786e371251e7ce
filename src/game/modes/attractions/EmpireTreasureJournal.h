#pragma once

#include "framework/data/SyncedData.h"

namespace veldrane {

/// A dig site that the player summoned with a treasure map, and where it stands on the world map.
class EmpireTreasureJournal final : public SyncedRecord<EmpireTreasureJournal> {
public:
    /// The treasure map item that summoned it.
    int map_item_id() const { return integer("map_item_id"_k); }
    bool is_alive() const { return flag("is_alive"_k); }
    int province_id() const { return integer("province_id"_k); }
    int chunk_id() const { return integer("chunk_id"_k); }
    int tile_id() const { return integer("tile_id"_k); }

    /// Whether its map item is known and bound to a building.
    bool requiresBuilding() const;
    bool isAt(int provinceId, int chunkId, int tileId) const;

    /// With true, the building-bound journals only.
    static std::vector<Ref<EmpireTreasureJournal>> GetAll(bool requiresBuilding = false);
    static int GetActiveJournalsCount(bool requiresBuilding = false);
    /// Whether the player summoned the live dig site at that tile.
    static bool IsDigSiteSummoner(int provinceId, int chunkId, int tileId);
    static Ref<EmpireTreasureJournal> GetLiveByLocation(int provinceId, int chunkId, int tileId,
                                                        bool requiresBuilding = false);
    /// A dig site of the first kind always may be sped up; any other only where the player's live building-bound
    /// journal stands.
    static bool CanSpeedUp(int tileType, int provinceId, int chunkId, int tileId);
};

} // namespace veldrane
