#pragma once

#include "base/Runtime.h"
#include "base/Value.h"
#include "base/math/Vector.h"
#include "game/alliance/war/TerritoryCache.h"
#include "platform/app/ZRTimer.h"

#include <optional>
#include <string>
#include <vector>

namespace veldrane {

class Fields;
class WorldMapTile;

/// The territory overlay of the world map: it keeps the territory cache current from the map's chunks and tiles,
/// rebuilds the borders shortly after the last change, marks the scene tiles whose border changed, writes the colour
/// map and uploads it at most once a frame. It also answers whether a tile lies in territory, and shows where a
/// territory building being placed would claim land.
class TerritoryManager final : public Singleton<TerritoryManager> {
public:
    static constexpr double REBUILD_CACHE_DELAY = 0.1;

    /// The part of a tile that the overlay reads.
    struct SlimData {
        int province_id = 0;
        int chunk_id = 0;
        int tile_id = 0;
        int overlay = 0;
        std::optional<TerritoryCache::AllianceId> alliance_id;
        int definition_id = 0;
        double powered_ts = 0;
        double depowered_ts = 0;
        bool territoryRecord = false;
    };
    struct ProvinceInfo {
        int province_id = 0;
        int chunk_width = 0;
        int chunk_height = 0;
    };

    TerritoryManager();
    ~TerritoryManager();

    static SlimData GetSlimDataFromTile(const Fields* tile);
    static SlimData GetSlimDataFromTile(const WorldMapTile& tile);
    static int GetRadius(const SlimData& tile);
    static std::string GetCacheKeyFromTileKey(int province_id, int chunk_id, int tile_id);
    static std::string GetCacheKeyFromSlimData(const SlimData& tile);
    static TerritoryCache::KeySet GetNeighborTiles(const SlimData& tile);
    static std::vector<Ref<WorldMapTile>> GetTileHighlightTiles(const WorldMapTile& tile, std::string_view buildingUid);
    static bool ShouldDirtyTile(const WorldMapTile& tile, const TerritoryCache::Entry& entry);

    /// A chunk of a map answer, with `p_id`, `c_id` and the base64 `territory`.
    void updateChunk(const Value& chunk);
    void clearChunks();
    /// Keeps the territory building of a tile, if it is or was one.
    void updateByTileData(const Fields& tile);
    void updateBySlimData(const SlimData& tile);
    void addBySlimData(const SlimData& tile);
    void removeByKey(const std::string& key);
    void rebuildBorderCache();
    void refreshTiles();
    const TerritoryCache::Entry* getTileConfigCache(const std::string& key) const;
    const TerritoryCache::Entry* getTileConfigCacheWithTile(const WorldMapTile& tile) const;
    /// Whether the tile lies in a territory of the player's alliance.
    bool isOwner(int province_id, int chunk_id, int tile_id) const;
    /// Whether the tile lies in any territory; a tile being cleared does not.
    bool isOwned(int province_id, int chunk_id, int tile_id) const;

    void addHighlight(const WorldMapTile& tile, std::string_view buildingUid);
    void removeHighlight();
    bool isHighlightingValid() const;
    const TerritoryCache::KeySet& getHighlight() const;

    /// Once a frame while the world map shows.
    void onUpdate(double dt);
    void onProvinceChange(const ProvinceInfo& province, std::optional<Vector2f> backgroundPosition);
    void setWorldOffset(std::optional<Vector2f> offset);

    /// How many rebuilds have run, for the overlay and its measurements.
    int rebuilds() const { return _rebuilds; }

private:
    void armRebuild();

    TerritoryCache::KeySet dirty_tiles;
    platform::ScopedTimer rebuild_cache_timer;
    int _rebuilds = 0;
    Lifetime _lifetime;
};

} // namespace veldrane
