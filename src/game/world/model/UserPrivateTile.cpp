/*
 * Finds and marks the player's private tiles, and follows a tile to what stands on it. The static
 * methods work on the synced records, while the teleport flag is kept apart from them.
 */
#include "game/world/model/UserPrivateTile.h"

#include "game/world/model/WorldMapObjects.h"

#include "base/Runtime.h"

namespace veldrane {

namespace {

// One flag for the whole runtime, not one per tile.
struct TeleportState {
    bool teleporting = false;
};

} // namespace

std::vector<Ref<UserPrivateTile>> UserPrivateTile::GetActiveUnexpiredTiles(std::string_view type) {
    std::vector<Ref<UserPrivateTile>> tiles;
    for (const Ref<UserPrivateTile>& tile : GetAll()) {
        if (tile->type() == type && tile->isActive() && !tile->isExpired())
            tiles.push_back(tile);
    }
    return tiles;
}

void UserPrivateTile::SetTeleporting(bool teleporting) {
    Runtime::get<TeleportState>().teleporting = teleporting;
}

void UserPrivateTile::SetIncomingMarch(int tileId, bool incoming) {
    // An id without a record is ignored. The field written here is the one that hasIncomingMarch
    // reads.
    if (const Ref<UserPrivateTile> tile = Get(tileId))
        tile->write("incoming_march"_k, incoming);
}

const WorldMapObjects* UserPrivateTile::getWorldMapObjects() const {
    return WorldMapObjects::Get(tile_data()["object_id"_k].integer());
}

const WorldMapCombatObjects* UserPrivateTile::getWorldMapCombatObjects() const {
    const WorldMapObjects* object = getWorldMapObjects();
    // The object's `ref_uid` leads on to the combat record; without an object the chain ends in
    // null.
    return object ? WorldMapCombatObjects::GetByUID(object->ref_uid()) : nullptr;
}

} // namespace veldrane
