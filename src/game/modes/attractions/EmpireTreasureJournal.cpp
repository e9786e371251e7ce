/*
 * Looks up the player's summoned dig sites by walking the synced journals anew on each call, so no
 * result is cached here. The lookups by tile and the count both go through GetAll, which can
 * narrow the list to building-bound journals, and then test is_alive themselves.
 */
#include "game/modes/attractions/EmpireTreasureJournal.h"

#include "game/modes/attractions/TreasureMaps.h"
#include "game/world/WorldScene.h"

namespace veldrane {

// A map item that the sheet doesn't know gives false, so its journal drops out of every filtered
// list.
bool EmpireTreasureJournal::requiresBuilding() const {
    const TreasureMapItem* map = TreasureMapItem::Get(map_item_id());
    return map && map->requiresBuilding();
}

bool EmpireTreasureJournal::isAt(int provinceId, int chunkId, int tileId) const {
    return province_id() == provinceId && chunk_id() == chunkId && tile_id() == tileId;
}

// Journals that are no longer alive stay in the result. The filter erases from the local list, not
// from the records.
std::vector<Ref<EmpireTreasureJournal>> EmpireTreasureJournal::GetAll(bool requiresBuilding) {
    std::vector<Ref<EmpireTreasureJournal>> journals = SyncedRecord::GetAll();
    if (requiresBuilding)
        std::erase_if(journals, [](const Ref<EmpireTreasureJournal>& journal) { return !journal->requiresBuilding(); });
    return journals;
}

int EmpireTreasureJournal::GetActiveJournalsCount(bool requiresBuilding) {
    int count = 0;
    for (const Ref<EmpireTreasureJournal>& journal : GetAll(requiresBuilding))
        count += journal->is_alive() ? 1 : 0;
    return count;
}

bool EmpireTreasureJournal::IsDigSiteSummoner(int provinceId, int chunkId, int tileId) {
    return bool(GetLiveByLocation(provinceId, chunkId, tileId));
}

Ref<EmpireTreasureJournal> EmpireTreasureJournal::GetLiveByLocation(int provinceId, int chunkId, int tileId,
                                                                    bool requiresBuilding) {
    // The first live match wins if several journals share the tile.
    for (const Ref<EmpireTreasureJournal>& journal : GetAll(requiresBuilding)) {
        if (journal->is_alive() && journal->isAt(provinceId, chunkId, tileId))
            return journal;
    }
    return {};
}

bool EmpireTreasureJournal::CanSpeedUp(int tileType, int provinceId, int chunkId, int tileId) {
    // The tile type is tested first, so journals are searched only for the other kinds of site.
    return WorldScene::IsDigSiteV1(tileType) || GetLiveByLocation(provinceId, chunkId, tileId, true);
}

} // namespace veldrane
