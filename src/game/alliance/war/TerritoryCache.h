#pragma once

#include "base/Runtime.h"

#include <cstdint>
#include <list>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>

namespace veldrane {

/// The data of the territory overlay: the territory text of every map chunk, decoded into the tiles that each alliance
/// owns with the border of each, a highlight of the tiles that a planned building would claim, and the powered
/// territory buildings seen on the map with the tiles that they reach.
///
/// A tile is named by its tile cache key, "province.x.y" in visual coordinates.
class TerritoryCache final : public Singleton<TerritoryCache> {
public:
    static constexpr int BYTES_PER_TILE = 8;
    static constexpr int MAX_TILES_PER_CHUNK = 256;
    static constexpr std::size_t LRU_CACHE_SIZE = 100;

    using KeySet = std::unordered_set<std::string>;
    using AllianceId = std::uint64_t;

    struct Building {
        AllianceId group_id = 0;
        KeySet neighbors;
    };
    /// One tile as the overlay shows it. `group_id` 0 clears the tile.
    struct Entry {
        AllianceId group_id = 0;
        std::optional<int> border_id;
        std::optional<int> display_style;
    };
    struct Highlight {
        AllianceId group_id = 0;
        KeySet neighbors;
        std::string tile_key;
        /// The claimed tiles must touch the alliance's own territory.
        bool adjacent = true;
    };
    struct Fill {
        KeySet claimed;
        bool touched = false;
    };
    struct TileKey {
        int province_id = 0;
        int x = 0;
        int y = 0;
    };
    /// A tile cache key packed into one number, for the rebuild's large maps.
    using PackedKey = std::uint64_t;
    using OwnerMap = std::unordered_map<PackedKey, AllianceId>;
    using BorderCache = std::unordered_map<PackedKey, Entry>;

    static PackedKey Pack(int province_id, int x, int y);
    static std::optional<PackedKey> Pack(std::string_view key);
    static TileKey Unpack(PackedKey key);

    static std::string GetTileCacheKey(int province_id, int x, int y);
    static std::optional<TileKey> UnpackTileCacheKey(std::string_view key);
    static int GetBorderConfig(std::string_view key, const KeySet& sameAlliance);
    /// The same from the owner map: a tile of another alliance or of none lies outside.
    static int GetBorderConfig(PackedKey key, AllianceId owner, const OwnerMap& owners);
    static Fill FillTerritory(const Highlight& request, const OwnerMap& owners);
    /// The owner of each tile of a chunk's territory text, by record, the record of tile id t at offset 8 t.
    static std::vector<AllianceId> DecodeTerritory(std::string_view base64);

    const Building* getTileCache(const std::string& key) const;
    void addByKey(const std::string& key, std::optional<AllianceId> group_id, KeySet neighbors);
    void removeByKey(const std::string& key);

    const Entry* getTileConfigCache(const std::string& key) const;
    BorderCache& getBorderCache() { return border_cache; }
    void addHighlight(Highlight request) { highlight_tile_data = std::move(request); }
    void clearHighlight() { highlight_tile_data.reset(); }
    void rebuildBorderCache();

    /// Province to chunk to the territory text last received.
    std::map<int, std::map<int, std::string>> chunks;
    KeySet highlighted_tiles;
    bool highlighting_valid = false;

private:
    /// Newest at the front.
    std::list<std::string> _order;
    std::unordered_map<std::string, std::pair<Building, std::list<std::string>::iterator>> territory_tile_cache;
    BorderCache border_cache;
    std::optional<Highlight> highlight_tile_data;
};

} // namespace veldrane
