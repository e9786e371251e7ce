/*
 * Feeds received chunk texts and tile records into the territory cache and passes the result on to
 * the scene's tiles and the overlay map. Incoming changes only arm a timer; when it fires, the
 * border cache is rebuilt, tiles whose border changed are marked dirty, and the map gets the new
 * entries, which onUpdate later writes to its texture. Highlight changes skip the timer and
 * rebuild at once. Ownership queries are answered from the cache as the last rebuild left it.
 * dirty_tiles collects, between rebuilds, the tiles that removed buildings had reached.
 */
#include "game/alliance/war/TerritoryManager.h"

#include "framework/data/Fields.h"
#include "game/alliance/AllianceController.h"
#include "game/alliance/war/TerritoryBuilding.h"
#include "game/alliance/war/TerritoryVISMap.h"
#include "game/city/City.h"
#include "game/world/WorldMapTile.h"
#include "game/world/WorldMapTileData.h"
#include "game/world/WorldScene.h"
#include "game/world/WorldUtils.h"
#include "game/world/model/WorldMapZoneData.h"
#include "game/world/provinces/Province.h"

#include <set>

namespace veldrane {

namespace {

// Ids of 0 or less mean no building and give null without a sheet lookup.
const TerritoryBuilding* definitionOf(int definitionId) {
    return definitionId > 0 ? TerritoryBuilding::Get(definitionId) : nullptr;
}

// The zone is looked up by chunk, so every tile of a chunk gets the same answer.
bool inAllowedZone(const TerritoryBuilding& definition, int provinceId, int chunkId) {
    const Ref<Province> province = Province::Get(provinceId);
    return definition.isAllowedInZone(WorldMapZoneData::GetZoneIdByProvinceChunkId(province.get(), chunkId));
}

TerritoryCache& cache() {
    return TerritoryCache::GetInstance();
}

TerritoryVISMap& visMap() {
    return TerritoryVISMap::GetInstance();
}

} // namespace

TerritoryManager::TerritoryManager() {
    // Both are made with the manager.
    cache();
    visMap();
}

TerritoryManager::~TerritoryManager() = default;

// A null or absent record gives default data. The tile id comes from "tile_id" where present,
// otherwise from "id".
TerritoryManager::SlimData TerritoryManager::GetSlimDataFromTile(const Fields* tile) {
    if (!tile || !tile->exists())
        return {};
    SlimData slim{.province_id = tile->integer("province_id"_k),
                  .chunk_id = tile->integer("chunk_id"_k),
                  .tile_id = tile->has("tile_id"_k) ? tile->integer("tile_id"_k) : tile->integer("id"_k),
                  .overlay = tile->integer("overlay"_k)};
    const Value territory = tile->field("territory"_k);
    // Building fields are read only if the overlay says territory and the record is a table;
    // otherwise definition and stamps keep their defaults, and the radius comes out as 0.
    if (slim.overlay == WorldMapTileObject::kObjectAllianceTerritory && territory.isTable()) {
        slim.territoryRecord = true;
        // Owners are whole 64-bit ids.
        if (territory["alliance_id"_k].isPresent())
            slim.alliance_id = static_cast<TerritoryCache::AllianceId>(territory["alliance_id"_k].integer64());
        slim.definition_id = territory["definition_id"_k].integer();
        slim.powered_ts = territory["powered_ts"_k].number();
        slim.depowered_ts = territory["depowered_ts"_k].number();
    }
    return slim;
}

// The tile object's own ids replace whatever its data says about them.
TerritoryManager::SlimData TerritoryManager::GetSlimDataFromTile(const WorldMapTile& tile) {
    SlimData slim = GetSlimDataFromTile(&tile.data);
    slim.province_id = tile.province_id;
    slim.chunk_id = tile.chunk_id;
    slim.tile_id = tile.tile_id;
    return slim;
}

// Gives 0 for an unknown building as well as for one without effect, so callers need just one
// test.
int TerritoryManager::GetRadius(const SlimData& tile) {
    const TerritoryBuilding* definition = definitionOf(tile.definition_id);
    return definition && definition->effect_radius() > 0 ? definition->effect_radius() : 0;
}

// Cache keys use visual coordinates, so the chunk and tile ids are converted first.
std::string TerritoryManager::GetCacheKeyFromTileKey(int province_id, int chunk_id, int tile_id) {
    const auto [x, y] = WorldUtils::getTileCoordsVisualXY(chunk_id, tile_id);
    return TerritoryCache::GetTileCacheKey(province_id, x, y);
}

std::string TerritoryManager::GetCacheKeyFromSlimData(const SlimData& tile) {
    return GetCacheKeyFromTileKey(tile.province_id, tile.chunk_id, tile.tile_id);
}

// The tiles within the effect radius of the building's tile, less those in chunks whose zone does
// not allow the building. Empty for an unknown definition.
TerritoryCache::KeySet TerritoryManager::GetNeighborTiles(const SlimData& tile) {
    TerritoryCache::KeySet reach;
    const TerritoryBuilding* definition = definitionOf(tile.definition_id);
    if (!definition)
        return reach;
    const WorldUtils::ProvinceCoords at = WorldUtils::getProvinceCoordsFromIDs(tile.chunk_id, tile.tile_id);
    for (const WorldUtils::ProvinceCoords& place :
         WorldUtils::GetTilesInRadius(at.x, at.y, at.offset, GetRadius(tile))) {
        const WorldUtils::ChunkAndTile ids = WorldUtils::getIDsFromProvinceCoords(place.x, place.y, place.offset);
        if (inAllowedZone(*definition, tile.province_id, ids.chunk_id))
            reach.insert(GetCacheKeyFromTileKey(tile.province_id, ids.chunk_id, ids.tile_id));
    }
    return reach;
}

// Measures the radius from every tile of the footprint and returns the union, while
// GetNeighborTiles measures from a single tile.
std::vector<Ref<WorldMapTile>> TerritoryManager::GetTileHighlightTiles(const WorldMapTile& tile,
                                                                       std::string_view buildingUid) {
    std::vector<Ref<WorldMapTile>> tiles;
    const TerritoryBuilding* definition = TerritoryBuilding::GetByUID(buildingUid);
    const Ref<WorldSceneBase> scene = tile.scene.lock();
    if (!definition || !scene)
        return tiles;
    const WorldUtils::ProvinceCoords at = WorldUtils::getProvinceCoordsFromIDs(tile.chunk_id, tile.tile_id);
    // The circles around neighbouring footprint tiles overlap, so places already met are skipped
    // to keep the result free of duplicates.
    std::set<std::pair<int, int>> seen;
    for (const WorldUtils::ProvinceCoords& foot :
         WorldUtils::GetTilesInGrid(at.x, at.y, at.offset, definition->tile_width(), definition->tile_height())) {
        for (const WorldUtils::ProvinceCoords& place :
             WorldUtils::GetTilesInRadius(foot.x, foot.y, foot.offset, definition->effect_radius())) {
            if (!seen.emplace(place.x, place.y).second)
                continue;
            const WorldUtils::ChunkAndTile ids = WorldUtils::getIDsFromProvinceCoords(place.x, place.y, place.offset);
            // Tiles that the scene does not have are left out, so a highlight extends only over
            // tiles present in it.
            const Ref<WorldMapTile> found = scene->getWorldTileById(tile.province_id, ids.chunk_id, ids.tile_id);
            if (found && inAllowedZone(*definition, tile.province_id, ids.chunk_id))
                tiles.push_back(found);
        }
    }
    return tiles;
}

// No stored border and an entry without one count as equal. A stored 0 differs from none, as 0 is
// the id of a fully surrounded tile.
bool TerritoryManager::ShouldDirtyTile(const WorldMapTile& tile, const TerritoryCache::Entry& entry) {
    const Value stored = tile.territory["territory_border"_k]["border_id"_k];
    const std::optional<int> border = stored.isPresent() ? std::optional(stored.integer()) : std::nullopt;
    return border != entry.border_id;
}

void TerritoryManager::armRebuild() {
    // Each change puts the rebuild off, so a burst of changes costs one rebuild.
    rebuild_cache_timer = make<ZRTimer>(REBUILD_CACHE_DELAY, _lifetime.guard([this] { rebuildBorderCache(); }));
}

// A message without territory text leaves the chunk's last text in place, but a rebuild is still
// armed.
void TerritoryManager::updateChunk(const Value& chunk) {
    const int province = chunk["p_id"_k].integer();
    const int chunkId = chunk["c_id"_k].integer();
    if (chunk["territory"_k].isText())
        cache().chunks[province][chunkId] = chunk["territory"_k].text();
    armRebuild();
}

// Drops the texts only. The border cache keeps its entries until the next rebuild.
void TerritoryManager::clearChunks() {
    cache().chunks.clear();
}

// A tile that shows territory updates its building. Any other tile matters only if a building was
// cached at its place, which is then removed; otherwise the method returns without arming a
// rebuild.
void TerritoryManager::updateByTileData(const Fields& tile) {
    const SlimData slim = GetSlimDataFromTile(&tile);
    if (slim.overlay == WorldMapTileObject::kObjectAllianceTerritory) {
        updateBySlimData(slim);
    } else {
        const std::string key = GetCacheKeyFromSlimData(slim);
        if (!cache().getTileCache(key))
            return;
        removeByKey(key);
    }
    armRebuild();
}

// Buildings that were never powered, or that have no radius, reach no tiles and are skipped.
void TerritoryManager::updateBySlimData(const SlimData& tile) {
    if (tile.powered_ts <= 0 || GetRadius(tile) == 0)
        return;
    // Stamps 50 and 0 mean powered, so the entry is added or replaced; 50 and 90 mean that the
    // power went off, so it is removed.
    const bool powered = tile.depowered_ts == 0;
    const std::string key = GetCacheKeyFromSlimData(tile);
    // The old entry is removed here although addByKey would replace it, because only the manager's
    // removeByKey records the old reach in dirty_tiles.
    if (cache().getTileCache(key) || !powered)
        removeByKey(key);
    if (powered)
        addBySlimData(tile);
}

void TerritoryManager::addBySlimData(const SlimData& tile) {
    cache().addByKey(GetCacheKeyFromSlimData(tile), tile.alliance_id, GetNeighborTiles(tile));
}

// The reach is copied before the cache entry is erased, since building points into that entry.
void TerritoryManager::removeByKey(const std::string& key) {
    if (const TerritoryCache::Building* building = cache().getTileCache(key)) {
        dirty_tiles.insert(key);
        dirty_tiles.insert(building->neighbors.begin(), building->neighbors.end());
    }
    cache().removeByKey(key);
}

// The order matters: refreshTiles reads the fresh cache, then the dirty tiles that have no entry
// get an empty one so that the map clears them, and only after the hand-over is the dirty set
// emptied.
void TerritoryManager::rebuildBorderCache() {
    ++_rebuilds;
    cache().rebuildBorderCache();
    refreshTiles();
    // A reference to the cache's own map, so the empty entries added below stay in it until the
    // next rebuild. That is why isOwned has to test group_id as well.
    TerritoryCache::BorderCache& borders = cache().getBorderCache();
    for (const std::string& key : dirty_tiles)
        if (const std::optional<TerritoryCache::PackedKey> packed = TerritoryCache::Pack(key))
            borders.try_emplace(*packed, TerritoryCache::Entry{});
    visMap().setTextureEntries(borders);
    dirty_tiles.clear();
}

// Does nothing without a world scene, and passes over entries whose tile the scene does not hold.
void TerritoryManager::refreshTiles() {
    const Ref<WorldScene> scene = WorldScene::GetInstance();
    if (!scene)
        return;
    for (const auto& [key, entry] : cache().getBorderCache()) {
        const std::optional<TerritoryCache::TileKey> place = TerritoryCache::Unpack(key);
        const WorldUtils::ChunkAndTile ids = WorldUtils::ConvertXYToTileIds(place->x, place->y);
        const Ref<WorldMapTile> tile = scene->getWorldTileById(place->province_id, ids.chunk_id, ids.tile_id);
        if (!tile)
            continue;
        // Makes sure that there is a table for the border id to be written into.
        if (!tile->territory["territory_border"_k].isTable())
            tile->territory.set("territory_border"_k, Value::map());
        // Tiles whose border is unchanged are not marked, which spares them a redraw. An entry
        // without a border stores an empty value, which ShouldDirtyTile later reads as no border.
        if (ShouldDirtyTile(*tile, entry)) {
            tile->dirty = true;
            Value(tile->territory["territory_border"_k])
                .set("border_id"_k, entry.border_id ? Value(*entry.border_id) : Value());
        }
    }
}

// The pointer leads into the border cache, which a rebuild clears, so it must not be kept across
// one.
const TerritoryCache::Entry* TerritoryManager::getTileConfigCache(const std::string& key) const {
    return cache().getTileConfigCache(key);
}

const TerritoryCache::Entry* TerritoryManager::getTileConfigCacheWithTile(const WorldMapTile& tile) const {
    return getTileConfigCache(GetCacheKeyFromTileKey(tile.province_id, tile.chunk_id, tile.tile_id));
}

// An id of 0 names no place and gives false at once.
bool TerritoryManager::isOwner(int province_id, int chunk_id, int tile_id) const {
    if (province_id == 0 || chunk_id == 0 || tile_id == 0)
        return false;
    const TerritoryCache::Entry* entry = getTileConfigCache(GetCacheKeyFromTileKey(province_id, chunk_id, tile_id));
    const auto own = static_cast<TerritoryCache::AllianceId>(AllianceController::GetInstance().getAllianceId());
    // A player without an alliance has id 0, which would otherwise match the entries of cleared
    // tiles.
    return entry && own != 0 && entry->group_id == own;
}

// True for land of any alliance. Highlighted tiles count too when the player has an alliance,
// because their entries carry its id.
bool TerritoryManager::isOwned(int province_id, int chunk_id, int tile_id) const {
    // A tile that is only being cleared is free land already.
    const TerritoryCache::Entry* entry = getTileConfigCache(GetCacheKeyFromTileKey(province_id, chunk_id, tile_id));
    return entry && entry->group_id != 0;
}

// The old highlight is dropped with a rebuild of its own, and a second rebuild at the end applies
// the new one, so the cache is up to date when the call returns.
void TerritoryManager::addHighlight(const WorldMapTile& tile, std::string_view buildingUid) {
    removeHighlight();
    TerritoryCache::Highlight request;
    for (const Ref<WorldMapTile>& reached : GetTileHighlightTiles(tile, buildingUid))
        request.neighbors.insert(GetCacheKeyFromSlimData(GetSlimDataFromTile(*reached)));
    request.tile_key = GetCacheKeyFromTileKey(tile.province_id, tile.chunk_id, tile.tile_id);
    const TerritoryBuilding* definition = TerritoryBuilding::GetByUID(buildingUid);
    // Only a building that powers itself may stand away from own land; an unknown uid is treated
    // as one that may not.
    request.adjacent = !(definition && definition->self_powered());
    request.group_id = static_cast<TerritoryCache::AllianceId>(AllianceController::GetInstance().getAllianceId());
    cache().addHighlight(std::move(request));
    rebuildBorderCache();
}

// Rebuilds even if no highlight was set.
void TerritoryManager::removeHighlight() {
    cache().clearHighlight();
    rebuildBorderCache();
}

// Both tests are needed: a request that need not be adjacent is marked valid even when the fill
// claimed no free tile.
bool TerritoryManager::isHighlightingValid() const {
    return cache().highlighting_valid && !cache().highlighted_tiles.empty();
}

// Refers to the live set, whose contents change with the next rebuild.
const TerritoryCache::KeySet& TerritoryManager::getHighlight() const {
    return cache().highlighted_tiles;
}

// Initializes the map on the first update after it is enabled, for the current city's province, or
// for province 0 when there is no city.
void TerritoryManager::onUpdate(double) {
    TerritoryVISMap& map = visMap();
    if (map.isEnabled() && !map.isInitialized()) {
        const Ref<City> city = City::current();
        const int province = city ? city->province_id() : 0;
        map.initializeMap(province, std::nullopt);
    }
    // Tested separately from the block above, so a map initialized in this update can also write
    // its texture in it.
    if (map.isInitialized() && map.needsUpdate())
        map.updateTexture();
}

void TerritoryManager::onProvinceChange(const ProvinceInfo& province, std::optional<Vector2f> backgroundPosition) {
    TerritoryVISMap& map = visMap();
    if (!map.isEnabled())
        return;
    // The size is set before initializeMap, so that the map is set up with the new province's
    // dimensions.
    map.setProvinceSize(province.chunk_width, province.chunk_height);
    map.initializeMap(province.province_id, backgroundPosition);
    map.setVisible(true);
}

// An offset given while the map is disabled is dropped, not stored for later.
void TerritoryManager::setWorldOffset(std::optional<Vector2f> offset) {
    if (visMap().isEnabled())
        visMap().setWorldOffset(offset);
}

} // namespace veldrane
