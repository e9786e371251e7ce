/*
 * Keeps the map's tiles in step with private tiles and city teleports, and finds or spawns the
 * player's city. A changed private tile is merged into its map record and queued in the tile
 * updater, while an alliance tile is dropped from the cache and its chunk requested again. During
 * a teleport the radar tiles are marked as ignored, and a failed request takes the mark back. The
 * remaining handlers hand news to the world scene.
 */
#include "framework/net/NetController.h"
#include "game/alliance/war/LocatePveAlliancePrivateTile.h"
#include "game/app/PlayerContext.h"
#include "game/city/City.h"
#include "game/world/PublicWorldController.h"
#include "game/world/WorldScene.h"
#include "game/world/WorldUtils.h"
#include "game/world/model/UserPrivateTile.h"
#include "game/world/provinces/Teleportation.h"

namespace veldrane {

namespace {

constexpr std::string_view kTeleportListenerKey = "PublicWorldController";

// A deletion yields the deleted record, so the handlers treat it like a change. With neither set
// the result is null, which is why they check it.
template <class Record> Ref<Record> changed(const ChangeNotice<Record>& notice) {
    return Ref<Record>(notice.record ? notice.record : notice.deleted);
}

} // namespace

// The two tile listeners hold a bare this, unlike the guarded teleport ones, so their connections
// in _connections must not outlive the controller.
void PublicWorldController::listenToPrivateTiles() {
    _connections.push_back(UserPrivateTile::_addListener(
        [this](const UserPrivateTile::Notice& notice) { onPrivateTileUpdate(changed<UserPrivateTile>(notice)); }));
    _connections.push_back(
        LocatePveAlliancePrivateTile::_addListener([this](const LocatePveAlliancePrivateTile::Notice& notice) {
            onAlliancePrivateTileUpdate(changed<LocatePveAlliancePrivateTile>(notice));
        }));
    // The latest controller takes the key; one that is gone does nothing when its listener is called.
    TeleportationHelper& teleports = TeleportationHelper::GetInstance();
    const std::string key(kTeleportListenerKey);
    teleports.addTeleportRequestedListener(key, guard([this] { onCityTeleportRequested(); }));
    teleports.addTeleportRequestFailedListener(key, guard([this] { onCityTeleportRequestFailed(); }));
    teleports.addTeleportEndListener(key, guard([this] { onCityPostTeleport(); }));
}

void PublicWorldController::onPrivateTileUpdate(const Ref<UserPrivateTile>& tile) {
    if (tile)
        updatePrivateTileCache(*tile);
}

void PublicWorldController::onAlliancePrivateTileUpdate(const Ref<LocatePveAlliancePrivateTile>& tile) {
    if (tile)
        updateAlliancePrivateTileCache(*tile);
}

// With ignore set the record still learns the private tile's id, but its data is not applied.
void PublicWorldController::updatePrivateTileCache(const UserPrivateTile& privateTile, bool ignore) {
    WorldMapTileData record = getTileData(
        WorldMapLocation::IdFromParts(privateTile.province_id(), privateTile.chunk_id(), privateTile.tile_id()));
    record.set("private_tile_id", privateTile.id());
    if (!ignore)
        record = WorldMapTileData::SetPrivateTileData(record);
    // Set after SetPrivateTileData, since that may hand back a different record and the marks have
    // to be on the one that is queued.
    record.set("ignore_private_tile_obj", ignore);
    record.set("dirty", true);
    _tileUpdater.add(record.locationId(), {record, false});
}

void PublicWorldController::updateAlliancePrivateTileCache(const LocatePveAlliancePrivateTile& tile) {
    const WorldMapLocation::Id id = WorldMapLocation::IdFromParts(tile.province_id(), tile.chunk_id(), tile.tile_id());
    // Erased before the event, so that listeners do not find the old record in the cache.
    _cache.erase(id);
    _fireTileUpdateEvent(id, false);
    // The tile's chunk is asked for again beside those in view: an accepted answer replaces the whole cache, and the
    // scene sets its chunks only when the view moves, so asking for that chunk alone would leave the view blank.
    std::vector<ChunkRef> chunks{{tile.province_id(), tile.chunk_id()}};
    // Read in full before setChunksOfInterest is called with the new list. A tile whose chunk is
    // in view puts that chunk in the list twice.
    for (const WorldMapLocation::Id key : _chunksOfInterest) {
        const LocationParts parts = WorldMapLocation::PartsFromId(key);
        chunks.push_back({parts.province_id, parts.chunk_id});
    }
    // Cleared first, so the mark of an earlier request does not stand when the chunks are set and
    // asked for.
    _requested = false;
    setChunksOfInterest(chunks);
    const Ref<City> city = City::current();
    // A missing city, or one without a place on the map, makes the request below use province 0
    // and chunk 0.
    const std::optional<TileLocation> home = city ? city->map() : std::nullopt;
    requestChunks({home ? home->province_id : 0, home ? home->chunk_id : 0}, {});
}

// Marks the active radar tiles as ignored while the city is on the move;
// onCityTeleportRequestFailed runs the same steps with the opposite values.
void PublicWorldController::onCityTeleportRequested() {
    for (const Ref<UserPrivateTile>& tile :
         UserPrivateTile::GetActiveUnexpiredTiles(UserPrivateTile::TYPES::RADAR_INTEL))
        updatePrivateTileCache(*tile, true);
    UserPrivateTile::SetTeleporting(true);
}

void PublicWorldController::onCityTeleportRequestFailed() {
    for (const Ref<UserPrivateTile>& tile :
         UserPrivateTile::GetActiveUnexpiredTiles(UserPrivateTile::TYPES::RADAR_INTEL))
        updatePrivateTileCache(*tile, false);
    UserPrivateTile::SetTeleporting(false);
}

// Ends the teleporting state only; the ignore marks set at the request are not taken back here.
void PublicWorldController::onCityPostTeleport() {
    UserPrivateTile::SetTeleporting(false);
}

// Returns at once with the place known now. If the city already has one, onSpawned is dropped
// without being called, so a caller must use the returned place. Otherwise it waits for the spawn.
TileLocation PublicWorldController::getCurrentPlayerLocation(std::function<void()> onSpawned) {
    const Ref<City> city = City::current();
    const TileLocation place = city ? city->map().value_or(TileLocation()) : TileLocation();
    if (place.chunk_id != WorldUtils::CITY_TILE_NOT_ASSIGNED)
        return place;
    // A set _spawnCallbacks means a request is under way: three callers in that time cause one
    // request and all three callbacks run on its answer.
    if (!_spawnCallbacks) {
        _spawnCallbacks.emplace();
        NetController::GetInstance().netRequest({
            .controller = "map",
            .action = "spawn_city",
            .callback = guard([this](const Value&) {
                // The list is moved out and reset before the callbacks run, so one that asks for
                // the location again starts a new list instead of growing the one being walked.
                std::vector<std::function<void()>> waiting = std::move(*_spawnCallbacks);
                _spawnCallbacks.reset();
                for (const auto& callback : waiting)
                    callback();
            }),
            // A spawn that failed leaves nobody waiting, so the next caller asks again.
            ._onError = guard([this](const NetError&) { _spawnCallbacks.reset(); }),
        });
    }
    if (onSpawned)
        _spawnCallbacks->push_back(std::move(onSpawned));
    // Still the place from before the spawn; the callback has to ask for the new one.
    return place;
}

int PublicWorldController::getCurrentPlayerAlliance() const {
    return PlayerContext::allianceId();
}

// Forwarded only while this controller is active and a scene exists. Otherwise the call is dropped
// and nothing is kept for later; the two handlers below follow the same rule.
void PublicWorldController::applyPostTeleport(int oldProvinceId) {
    if (!isActive<PublicWorldController>())
        return;
    if (const Ref<WorldScene> world = WorldScene::GetInstance())
        world->applyPostTeleport(oldProvinceId);
}

void PublicWorldController::rteCallbackAllianceMemberUpdated(const Value& note) {
    if (!isActive<PublicWorldController>())
        return;
    if (const Ref<WorldScene> world = WorldScene::GetInstance())
        world->rteCallbackAllianceMemberUpdated(note);
}

void PublicWorldController::rteCallbackAllianceJoin(const Value& note) {
    if (!isActive<PublicWorldController>())
        return;
    if (const Ref<WorldScene> world = WorldScene::GetInstance())
        world->rteCallbackAllianceJoin(note);
}

} // namespace veldrane
