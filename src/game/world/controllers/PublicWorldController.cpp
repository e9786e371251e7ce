/*
 * Keeps the client's view of the world map in step with the server and fires events for what
 * changes. setChunksOfInterest says which chunks are wanted, and the next requestChunks asks for
 * all of them in one request. The answer passes through onChunkAnswer, processTilePayload and
 * updateTileCache, where the player's own tiles are set at once and the rest wait in _tileUpdater
 * until update runs. Each request has a serial, so a late answer can be told from the current one,
 * and failures lengthen the wait before the next try.
 */
#include "game/world/PublicWorldController.h"

#include "base/Json.h"
#include "base/Log.h"
#include "framework/core/tasks/TaskScheduler.h"
#include "framework/net/NetController.h"
#include "game/alliance/war/LocatePveAlliancePrivateTile.h"
#include "game/alliance/war/TerritoryManager.h"
#include "game/city/City.h"
#include "game/military/marches/WorldMapArmy.h"
#include "game/world/WorldScene.h"
#include "game/world/WorldUtils.h"
#include "game/world/controllers/WorldSceneRTEController.h"
#include "game/world/model/UserPrivateTile.h"
#include "game/world/model/WorldMapTerrain.h"
#include "game/world/scene/WorldSceneVariant.h"
#include "platform/app/Application.h"
#include "platform/app/Clock.h"
#include "platform/app/ZRNotificationCenter.h"

#include <cmath>
#include <set>

namespace veldrane {

namespace {

double engineTime() {
    return platform::Clock::GetInstance().getSystemTime();
}

void postLoaded() {
    ZRNotificationCenter::GetInstance().post(PublicWorldController::kLoadedNotification);
}

/// Copies the fields of one table into another, over those of the same name.
void copyInto(Value into, const Value& from) {
    // Looking up an owner or alliance that the payload does not list gives no table, and the tile
    // then stays as it is.
    if (!from.isTable())
        return;
    for (const auto& [key, value] : from.fields())
        into.set(key, value);
}

/// Lays the nested city, army or wonder record and the owner's empire, alliance and group flat into each tile.
void normalize(const Value& payload, const Value& chunks) {
    for (Value chunk : chunks.items()) {
        if (!chunk.isTable())
            continue;
        // Gives the loop below and updateTileCache a list to walk even for a chunk without tiles.
        if (!chunk["tiles"].isTable())
            chunk.set("tiles", Value::list());
        for (Value tile : chunk["tiles"].items()) {
            if (!tile.isTable())
                continue;
            // Only the first nested record found is laid flat, in this order; the break leaves any
            // further one in place.
            for (const Key nested : {Key("city"), Key("army"), Key("wonder")}) {
                if (tile[nested].isTable()) {
                    const Value record = tile[nested];
                    // Cleared after the record is held but before it is copied. Clearing it later
                    // would wipe a field of the same name that the record itself brought along.
                    tile.set(nested, {});
                    copyInto(tile, record);
                    break;
                }
            }
            // The order matters: the nested record can bring the user and empire ids, and the
            // empire can bring the alliance id used by the next lookup. A tile with user_id 42
            // takes the fields of payload["empires"]["42"], and a later copy wins over an earlier
            // one.
            if (tile["user_id"].isPresent() && tile["empire_id"].isPresent())
                copyInto(tile, payload["empires"][tile["user_id"].text()]);
            if (tile["alliance_id"].isPresent())
                copyInto(tile, payload["alliances"][tile["alliance_id"].text()]);
            if (tile["alliance_group_id"].isPresent())
                copyInto(tile, payload["alliance_groups"][tile["alliance_group_id"].text()]);
        }
    }
}

} // namespace

PublicWorldController::PublicWorldController()
    : _tileUpdater(
          [this](const QueuedTile& queued, const WorldMapLocation::Id& id) { return applyQueuedTile(queued, id); }, {},
          kTileBatchMinimum) {}

PublicWorldController::~PublicWorldController() = default;

void PublicWorldController::init() {
    BaseWorldController::init();
    WorldSceneRTEController::register_listeners(*this);
    listenToPrivateTiles();
    WorldMapTerrain::BuildCache();
    build_shore_images();
    const Ref<City> city = City::current();
    const std::optional<TileLocation> place = city ? city->map() : std::nullopt;
    // Without a place on the map there is no chunk to centre on, so the timer below is not
    // started.
    if (!place || place->chunk_id == WorldUtils::CITY_TILE_NOT_ASSIGNED)
        return;
    // Lets the controller run by itself until someone calls update from outside. The city is
    // looked up at each tick, since it can move or be gone.
    _selfDriving = make<ZRTimer>(kSelfDrivingInterval, true, guard([this] {
                                     const Ref<City> current = City::current();
                                     const std::optional<TileLocation> at = current ? current->map() : std::nullopt;
                                     // The city's chunk is only the centre of the request. What is
                                     // asked for is still _chunksOfInterest, and nothing is sent
                                     // while that set is empty.
                                     if (at)
                                         requestChunks({at->province_id, at->chunk_id}, {});
                                     update(true);
                                 }));
}

// Collecting the keys in a set drops duplicates and order, so the same chunks listed another way
// are no change and cause no new request. Chunks with a province of 0 or less are left out.
void PublicWorldController::setChunksOfInterest(const std::vector<ChunkRef>& chunks) {
    std::set<WorldMapLocation::Id> wanted;
    for (const ChunkRef& chunk : chunks) {
        if (chunk.province_id > 0)
            wanted.insert(WorldMapLocation::ChunkKey(chunk.province_id, chunk.chunk_id));
    }
    // Compared before the move, which takes the contents of wanted away.
    const bool changed = wanted != _chunksOfInterest;
    _chunksOfInterest = std::move(wanted);
    if (!changed)
        return;
    // Opens the way for the next requestChunks. Once that has sent, an answer to the earlier
    // request no longer matches the pending serial and is dropped.
    _requested = false;
    _fireChunksOfInterestEvent();
}

// Returns true only when a request was really sent.
bool PublicWorldController::requestChunks(ChunkRef centre, const std::map<std::string, Value>& marchingArmies) {
    // An area is asked for once, until the chunks change or the request fails. Further calls only
    // post the loaded notification again.
    if (_requested) {
        postLoaded();
        return false;
    }
    // After a failure _retryAfter lies ahead, and calls made before it are turned away here.
    if (_chunksOfInterest.empty() || engineTime() < _retryAfter)
        return false;
    Value chunks = Value::list();
    for (const WorldMapLocation::Id key : _chunksOfInterest) {
        const LocationParts parts = WorldMapLocation::PartsFromId(key);
        chunks.push({{"p", parts.province_id}, {"c", parts.chunk_id}});
    }
    Value armyTimes = Value::map();
    for (const auto& [key, march] : marchingArmies)
        armyTimes.set(key, march["update_ts"]);
    // The callbacks carry this serial and compare it with _pendingRequest, so only the latest
    // request can change the cache or the retry state.
    const std::uint64_t request = ++_requestSerial;
    _pendingRequest = request;
    NetController::GetInstance().netRequest({
        .controller = "map",
        .action = "get_overlay_info",
        .params = {{"chunks", json::encode(chunks)},
                   {"army_tss", json::encode(armyTimes)},
                   {"center_chunk", json::encode(Value{{"p", centre.province_id}, {"c", centre.chunk_id}})},
                   {"timestamp", std::floor(engineTime() * 10000)}},
        .callback = guard([this, request](const Value& answer) { onChunkAnswer(request, answer); }),
        ._onError = guard([this, request](const NetError&) { onChunkFailure(request); }),
        ._noqueue = true,
        ._quietreq = true,
    });
    _requested = true;
    return true;
}

void PublicWorldController::onChunkAnswer(std::uint64_t request, const Value& received) {
    if (_pendingRequest != request)
        return;
    const Value answer = WorldUtils::keyIndexedDecode(received);
    if (!answer.isTable() || answer["error"].isPresent()) {
        // Nothing came for the area; ask again once the camera has stayed a while, or the area stays blank.
        _pendingRequest.reset();
        _requested = false;
        waitBeforeNextChunks();
        return;
    }
    // A good answer ends the run of growing waits, so the next failure starts again from the
    // shortest.
    _retryWait = kChunkRetryInterval;
    // Emptied before the new tiles come in, so a tile that the answer no longer lists does not
    // linger.
    _cache.clear();
    // The request stays pending while its chunks are being laid in; processTilePayload closes it
    // afterwards.
    processTilePayload(answer, false, request);
    _fireSyncChunksEvent(std::nullopt);
    postLoaded();
}

void PublicWorldController::onChunkFailure(std::uint64_t request) {
    if (_pendingRequest != request)
        return;
    _pendingRequest.reset();
    _requested = false;
    waitBeforeNextChunks();
    // A failure is announced with an empty list, whereas a good answer passes nullopt, so
    // listeners can tell the two apart.
    _fireSyncChunksEvent(std::vector<std::string>());
}

void PublicWorldController::waitBeforeNextChunks() {
    // A server that keeps refusing the area is asked less and less often while the map stays open.
    _retryAfter = engineTime() + _retryWait;
    // The present wait has just been used, so the doubling counts for the next failure. With a
    // first wait of 5 and a longest of 60, for example, the waits run 5, 10, 20, 40, 60, 60.
    _retryWait = std::min(_retryWait * 2, kChunkRetryLongest);
}

void PublicWorldController::processTilePayload(const Value& payload, bool notify,
                                               std::optional<std::uint64_t> request) {
    _schedule(guard([this, payload, notify, request] {
        if (payload["chunks"].isPresent()) {
            // A large answer is laid into the cache over several frames, a chunk at a time within the batch budget.
            const double share = platform::Application::GetInstance().getUpdateInterval() * kPayloadShare;
            const platform::Clock& clock = platform::Clock::GetInstance();
            double deadline = clock.getProcessorTime() + share;
            for (const Value chunk : payload["chunks"].items()) {
                // Wrapped in a list of one, because normalize and updateTileCache both take lists
                // of chunks.
                const Value one = Value::list({chunk});
                normalize(payload, one);
                updateTileCache(one, notify);
                // Yielding needs a running task; outside one, all chunks are laid in without a
                // pause. The deadline is set anew after the pause, as the old one has passed.
                if (clock.getProcessorTime() > deadline && TaskScheduler::GetInstance().runningTask()) {
                    TaskScheduler::GetInstance().yieldForFrame();
                    deadline = clock.getProcessorTime() + share;
                }
            }
        }
        // A newer request may have been sent while the work was spread over frames, so only this
        // payload's own request is closed.
        if (request && _pendingRequest == request)
            _pendingRequest.reset();
        // Marches follow when all chunks of this payload have gone through updateTileCache.
        for (Value march : payload["marches"].items()) {
            if (march.isTable())
                _fireArmyDataEvent(WorldMapArmy::getKey(Fields(march)), march);
        }
    }));
}

void PublicWorldController::updateTileCache(const Value& chunks, bool notify) {
    for (Value chunk : chunks.items()) {
        if (!chunk.isTable())
            continue;
        const int provinceId = chunk["p_id"].integer();
        const int chunkId = chunk["c_id"].integer();
        bool landChanged = false;
        if (const Value land = chunk["terrain"]; land.isText()) {
            // A chunk seen for the first time gets an empty entry, so any land text that is not
            // empty counts as changed.
            std::string& kept = _chunkLand[WorldMapLocation::ChunkKey(provinceId, chunkId)];
            landChanged = kept != land.text();
            if (landChanged)
                kept = land.text();
        }
        std::set<int> listed;
        for (Value entry : chunk["tiles"].items()) {
            if (!entry.isTable())
                continue;
            // The chunk's ids must be in the entry before the record is used, because the tile's
            // key is worked out from its location.
            entry.set("province_id", provinceId);
            entry.set("chunk_id", chunkId);
            const WorldMapTileData tile(entry);
            listed.insert(tile.tile_id());
            // The player's own tiles skip the queue and take effect now; the others wait until
            // update works through them.
            if (isOwnedByCurrentPlayer(tile))
                setTileData(tile, notify);
            else
                _tileUpdater.add(WorldMapLocation::IdFromLocation(tile), {tile, notify});
        }
        // The answer lists only the tiles that hold something; the empty ones, drawn before the kingdom's land came or
        // from an older land, are drawn again on the land that has now come.
        if (landChanged && isChunkCached(WorldMapLocation::ChunkKey(provinceId, chunkId))) {
            // Tile ids start at 1, so the last one is included: a chunk of 10 by 10 would run from
            // 1 to 100. Listed tiles are left out because they get their event from setTileData.
            for (int tile = 1; tile <= WorldUtils::CHUNK_TILES_WIDTH * WorldUtils::CHUNK_TILES_HEIGHT; ++tile) {
                if (!listed.contains(tile))
                    _fireTileUpdateEvent(WorldMapLocation::IdFromParts(provinceId, chunkId, tile), false);
            }
        }
        if (WorldSceneVariant::hasTerritoryManager)
            TerritoryManager::GetInstance().updateChunk(chunk);
    }
}

bool PublicWorldController::applyQueuedTile(const QueuedTile& queued, WorldMapLocation::Id) {
    setTileData(queued.tile, queued.notify);
    return true;
}

// A tile has to pass three checks before it is stored: its chunk is still cached, it is not older
// than the cached record, and it does not cover a living private tile.
void PublicWorldController::setTileData(const WorldMapTileData& tile, bool notify) {
    const WorldMapLocation::Id id = WorldMapLocation::IdFromLocation(tile);
    const LocationParts parts = WorldMapLocation::PartsFromId(id);
    // A tile may have waited in the queue while its chunk was dropped, and is then passed over.
    if (!isChunkCached(WorldMapLocation::ChunkKey(parts.province_id, parts.chunk_id)))
        return;
    if (const auto cached = _cache.find(id); cached != _cache.end()) {
        const double cachedTime = cached->second.last_updated();
        const double incomingTime = tile.last_updated();
        // Only strictly older data is dropped. With 120 in the cache, an incoming 119 is
        // discarded, while another 120 replaces the record.
        if (cachedTime > incomingTime) {
            log::info("discarded! %d - %d - %d", id, cachedTime, incomingTime);
            return;
        }
        if (keepsPrivateTile(cached->second, tile))
            return;
    }
    // id wins over tile_id, and the result is written to both, so code reading either name gets
    // the same number.
    const Value tileId =
        tile.has("id"_k) ? Value(tile.field("id"_k).number()) : Value(tile.field("tile_id"_k).number());
    tile.set("tile_id", tileId);
    tile.set("id", tileId);
    const WorldMapTileData record = WorldMapTileData::Create(id, tile.values());
    _cache.insert_or_assign(id, record);
    // Fired after the cache holds the new record, so a listener that calls getTileData sees it.
    _fireTileUpdateEvent(id, notify);
    TerritoryManager::GetInstance().updateByTileData(record);
}

// Keeps an ordinary incoming tile from wiping out a private one that still lives. An incoming tile
// with a private id of its own is let through, as is any tile when the cached one has none.
bool PublicWorldController::keepsPrivateTile(const WorldMapTileData& cached, const WorldMapTileData& incoming) const {
    const int privateId = cached.integer("private_tile_id"_k);
    const int allianceId = cached.integer("alliance_private_tile_id"_k);
    if (privateId <= 0 && allianceId <= 0)
        return false;
    if (incoming.integer("private_tile_id"_k) > 0 || incoming.integer("alliance_private_tile_id"_k) > 0)
        return false;
    bool lives = false;
    if (const Ref<UserPrivateTile> own = UserPrivateTile::Get(privateId); own && !own->isExpired())
        lives = true;
    if (cached.text("alliance_private_tile_type"_k) == LocatePveAlliancePrivateTile::kTypeName) {
        if (const Ref<LocatePveAlliancePrivateTile> shared =
                LocatePveAlliancePrivateTile::Get(getCurrentPlayerAlliance(), allianceId)) {
            // An expired alliance tile is removed here and does not count as living, so unless the
            // user's own private tile lives, the incoming one takes its place.
            if (shared->isExpired())
                shared->despawn();
            else
                lives = true;
        }
    }
    if (lives)
        log::info("discarded! %d - %d - %d", cached.locationId(), privateId, allianceId);
    return lives;
}

// The first call from outside stops the self-driving timer, which only init starts. The timer
// passes true so that it does not cancel itself.
void PublicWorldController::update(bool internal) {
    if (!internal && _selfDriving.isActive())
        _selfDriving.cancel();
    _tileUpdater.runOnce();
}

void PublicWorldController::clearCache() {
    _cache.clear();
    // With this set empty, the next non-empty setChunksOfInterest counts as a change and clears
    // _requested, even for the same chunks, so the emptied cache can be filled again.
    _chunksOfInterest.clear();
}

// A miss is stored as well, so later calls for the location get the cached record and do not
// create another.
WorldMapTileData PublicWorldController::getTileData(WorldMapLocation::Id locationId) {
    if (const auto cached = _cache.find(locationId); cached != _cache.end())
        return cached->second;
    const WorldMapTileData record = WorldMapTileData::Create(locationId);
    _cache.emplace(locationId, record);
    return record;
}

// Tells whether the tile has details that come only with its own request. Once a record carries
// the isAdditionalLoaded mark it is not fetched again.
bool PublicWorldController::needRemoteSync(WorldMapLocation::Id locationId) {
    using namespace WorldMapTileObject;
    const WorldMapTileData record = getTileData(locationId);
    if (record.flag("isAdditionalLoaded"_k))
        return false;
    const int overlay = record.overlay();
    // The last case covers tiles with no object on them, which are worth a request only if they
    // hold a resource.
    return overlay == kObjectCity || WorldUtils::IsDigSite(overlay) || overlay == kObjectCustomResource ||
           overlay == kObjectArmy || overlay == kObjectResourceTileExpansion ||
           overlay == kObjectGarrisonTileExpansion ||
           (overlay <= kObjectNone && WorldMapTileData::IsResourceTile(record));
}

// The sync event is fired in each case: at once when nothing needs fetching, and otherwise after
// the answer or the error, so a waiting popup is not left hanging.
void PublicWorldController::syncTile(WorldMapLocation::Id locationId) {
    if (!needRemoteSync(locationId)) {
        _fireSyncTileEvent(locationId);
        return;
    }
    const WorldMapTileData record = getTileData(locationId);
    const LocationParts parts = WorldMapLocation::PartsFromId(locationId);
    NetController::GetInstance().netRequest({
        .controller = "map",
        .action = "get_map_tile_info",
        .params = {{"province_id", parts.province_id},
                   {"chunk_id", parts.chunk_id},
                   {"tile_id", parts.tile_id},
                   {"overlay", record.overlay()},
                   {"cached_r_level", record.number("r_level"_k)}},
        .callback = guard([this, locationId](const Value& answer) {
            // Looked up again rather than captured, since the cached record may have been replaced
            // while the request was out.
            const WorldMapTileData current = getTileData(locationId);
            for (const auto& [key, value] : answer.fields())
                current.set(key, value);
            // Set after an answer only, so after an error the next syncTile asks again.
            current.set("isAdditionalLoaded", true);
            _fireSyncTileEvent(locationId);
        }),
        ._onError = guard([this, locationId](const NetError&) { _fireSyncTileEvent(locationId); }),
        ._noqueue = true,
        ._quietreq = true,
    });
}

// One request at a time for all provinces together, and for each province no sooner than
// kProvinceRequestInterval after the last. Returns true only when a request was sent.
bool PublicWorldController::requestProvince(int provinceId) {
    if (_provinceInFlight)
        return false;
    const double now = engineTime();
    if (const auto asked = _provinceAskedAt.find(provinceId);
        asked != _provinceAskedAt.end() && now - asked->second < kProvinceRequestInterval)
        return false;
    // Noted at sending and not at the answer, so a failed request has to wait out the interval
    // too.
    _provinceAskedAt[provinceId] = now;
    _provinceInFlight = true;
    NetController::GetInstance().netRequest({
        .controller = "map",
        .action = "get_province_info",
        .params = {{"province_id", provinceId}},
        .callback = guard([this](const Value& answer) {
            _provinceInFlight = false;
            processTerritoryPayload(answer);
        }),
        ._onError = guard([this](const NetError&) { _provinceInFlight = false; }),
        ._noqueue = true,
        ._quietreq = true,
    });
    return true;
}

// Adds to the cache without emptying it first and passes notify as false. The chunks go in as they
// come, without the flattening that processTilePayload does.
void PublicWorldController::processTerritoryPayload(const Value& answer) {
    _schedule(guard([this, answer] { updateTileCache(answer["chunks"], false); }));
}

LegacyPublicWorldController& LegacyPublicWorldController::GetInstance() {
    return Runtime::get<LegacyPublicWorldController>();
}

} // namespace veldrane
