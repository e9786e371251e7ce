/*
 * Turns the territory texts of the map chunks into an owner and a border id for each owned tile,
 * and works out which free tiles a planned building would claim. rebuildBorderCache drives this:
 * it decodes the texts into one owner map, derives the borders from that map, and then flood-fills
 * the highlight over it. Text keys are used towards callers and packed keys in the large maps,
 * with Pack and Unpack between them. The store of buildings and their reach is separate, bounded
 * in size, and takes no part in the rebuild.
 */
#include "game/alliance/war/TerritoryCache.h"

#include "base/Log.h"
#include "game/alliance/AllianceController.h"
#include "game/world/WorldUtils.h"
#include "platform/device/Digest.h"

#include <charconv>
#include <fmt/core.h>

namespace veldrane {

namespace {

// One neighbour of a tile, as an offset in visual coordinates, and the bit it adds to the border
// id when it lies outside.
struct Step {
    int dx;
    int dy;
    int value;
};
// In visual coordinates the tiles across an edge lie diagonally and those across a corner two
// steps straight on. Edge sums run from 1 to 15 and corner sums from 16 to 240, so an id shows
// which kind it is.
constexpr Step kEdges[] = {{-1, -1, 1}, {1, -1, 2}, {1, 1, 4}, {-1, 1, 8}};
constexpr Step kCorners[] = {{0, -2, 16}, {2, 0, 32}, {0, 2, 64}, {-2, 0, 128}};

// Accepts only text that is a number from end to end: empty text, "12a" and values too large for
// an int all give nothing.
std::optional<int> readInt(std::string_view text) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// If only the neighbour at (1, -1) is missing from the set, the edge sum is 2; with all four
// present it is 0.
int sideSum(const TerritoryCache::TileKey& tile, std::span<const Step> steps, const TerritoryCache::KeySet& same) {
    int sum = 0;
    for (const Step& step : steps)
        if (!same.contains(TerritoryCache::GetTileCacheKey(tile.province_id, tile.x + step.dx, tile.y + step.dy)))
            sum += step.value;
    return sum;
}

} // namespace

namespace {

// Twenty bits each for x and y leave the upper 24 bits for the province. The bias of 524288 makes
// negative coordinates fit, for a range of -524288 to 524287.
constexpr int kCoordinateBits = 20;
constexpr int kCoordinateBias = 1 << (kCoordinateBits - 1);
constexpr TerritoryCache::PackedKey kCoordinateMask = (TerritoryCache::PackedKey(1) << kCoordinateBits) - 1;

// Counterpart of sideSum over the owner map: a neighbour that is missing or has another owner adds
// its bit.
int ownedSum(TerritoryCache::PackedKey key, std::span<const Step> steps, TerritoryCache::AllianceId owner,
             const TerritoryCache::OwnerMap& owners) {
    const TerritoryCache::TileKey tile = TerritoryCache::Unpack(key);
    int sum = 0;
    for (const Step& step : steps) {
        const auto found = owners.find(TerritoryCache::Pack(tile.province_id, tile.x + step.dx, tile.y + step.dy));
        if (found == owners.end() || found->second != owner)
            sum += step.value;
    }
    return sum;
}

} // namespace

// x = -1 is stored as 524287 and y = 2 as 524290. The mask cuts off what exceeds 20 bits, so a
// coordinate out of range would land on another tile's key.
TerritoryCache::PackedKey TerritoryCache::Pack(int province_id, int x, int y) {
    return (PackedKey(static_cast<std::uint32_t>(province_id)) << (2 * kCoordinateBits)) |
           ((PackedKey(static_cast<std::uint32_t>(x + kCoordinateBias)) & kCoordinateMask) << kCoordinateBits) |
           (PackedKey(static_cast<std::uint32_t>(y + kCoordinateBias)) & kCoordinateMask);
}

std::optional<TerritoryCache::PackedKey> TerritoryCache::Pack(std::string_view key) {
    const std::optional<TileKey> tile = UnpackTileCacheKey(key);
    return tile ? std::optional(Pack(tile->province_id, tile->x, tile->y)) : std::nullopt;
}

// Exact inverse of Pack for coordinates in range and provinces from 0 to 16777215.
TerritoryCache::TileKey TerritoryCache::Unpack(PackedKey key) {
    return {static_cast<int>(key >> (2 * kCoordinateBits)),
            static_cast<int>((key >> kCoordinateBits) & kCoordinateMask) - kCoordinateBias,
            static_cast<int>(key & kCoordinateMask) - kCoordinateBias};
}

// Corners count only when all four edges are inside. A tile open at (1, 1) gets 4 whatever its
// corners are; one enclosed by edges but missing (0, -2) gets 16; a fully surrounded one gets 0.
int TerritoryCache::GetBorderConfig(PackedKey key, AllianceId owner, const OwnerMap& owners) {
    const int edges = ownedSum(key, kEdges, owner, owners);
    return edges != 0 ? edges : ownedSum(key, kCorners, owner, owners);
}

std::string TerritoryCache::GetTileCacheKey(int province_id, int x, int y) {
    return fmt::format("{}.{}.{}", province_id, x, y);
}

std::optional<TerritoryCache::TileKey> TerritoryCache::UnpackTileCacheKey(std::string_view key) {
    const std::size_t first = key.find('.');
    // If the first dot is missing, second takes the same npos, so the one test below covers both
    // cases.
    const std::size_t second = first == std::string_view::npos ? first : key.find('.', first + 1);
    if (second == std::string_view::npos)
        return std::nullopt;
    const auto province = readInt(key.substr(0, first));
    const auto x = readInt(key.substr(first + 1, second - first - 1));
    const auto y = readInt(key.substr(second + 1));
    if (!province || !x || !y)
        return std::nullopt;
    return TileKey{*province, *x, *y};
}

// A malformed key gives 0, the same as a tile with no border.
int TerritoryCache::GetBorderConfig(std::string_view key, const KeySet& sameAlliance) {
    const std::optional<TileKey> tile = UnpackTileCacheKey(key);
    if (!tile)
        return 0;
    const int edges = sideSum(*tile, kEdges, sameAlliance);
    return edges != 0 ? edges : sideSum(*tile, kCorners, sameAlliance);
}

// Flood fill from the planned tile across edges, kept within the request's neighbors and stopped
// by other alliances' land.
TerritoryCache::Fill TerritoryCache::FillTerritory(const Highlight& request, const OwnerMap& owners) {
    Fill fill;
    // An explicit stack: the region can be as large as the building's reach.
    std::vector<std::string> pending{request.tile_key};
    while (!pending.empty()) {
        const std::string key = std::move(pending.back());
        pending.pop_back();
        const std::optional<PackedKey> packed = Pack(key);
        // The alliance's own land sets touched, even just outside the reach, and inside the reach
        // the fill passes through it. The caller leaves such owned tiles out of the highlight.
        if (const auto owner = packed ? owners.find(*packed) : owners.end(); owner != owners.end()) {
            if (owner->second != request.group_id)
                continue;
            fill.touched = true;
        }
        // A tile can be pushed by several neighbours; the claimed test is what ends the loop.
        if (fill.claimed.contains(key) || !request.neighbors.contains(key))
            continue;
        fill.claimed.insert(key);
        const std::optional<TileKey> tile = UnpackTileCacheKey(key);
        if (!tile)
            continue;
        // Edges only: meeting own land at a corner neither spreads the fill nor counts as
        // touching.
        for (const Step& step : kEdges)
            pending.push_back(GetTileCacheKey(tile->province_id, tile->x + step.dx, tile->y + step.dy));
    }
    return fill;
}

// Text that is not valid base64 gives an empty list, so its chunk has no owners.
std::vector<TerritoryCache::AllianceId> TerritoryCache::DecodeTerritory(std::string_view base64) {
    std::vector<AllianceId> owners;
    const std::optional<std::string> bytes = platform::base64Decode(base64);
    if (!bytes)
        return owners;
    // Rounds up: 20 bytes give 3 records, the last with 4 bytes missing.
    const std::size_t records = (bytes->size() + BYTES_PER_TILE - 1) / BYTES_PER_TILE;
    owners.reserve(records);
    for (std::size_t record = 0; record < records; ++record) {
        AllianceId id = 0;
        // A short last record reads as if its missing bytes were 0.
        for (std::size_t byte = 0; byte < BYTES_PER_TILE; ++byte) {
            const std::size_t at = record * BYTES_PER_TILE + byte;
            // The first byte is the highest: six zero bytes followed by 1 and 2 give 1 * 256 + 2 =
            // 258.
            id = (id << 8) | (at < bytes->size() ? static_cast<unsigned char>((*bytes)[at]) : 0U);
        }
        owners.push_back(id);
    }
    return owners;
}

// The pointer holds until that entry is removed or evicted. A lookup does not move the key in
// _order, so eviction goes by when a key was added.
const TerritoryCache::Building* TerritoryCache::getTileCache(const std::string& key) const {
    const auto found = territory_tile_cache.find(key);
    return found == territory_tile_cache.end() ? nullptr : &found->second.first;
}

// Without a group id the call only logs, and an older entry under the key stays.
void TerritoryCache::addByKey(const std::string& key, std::optional<AllianceId> group_id, KeySet neighbors) {
    if (!group_id) {
        log::error("tile_key %s does not have group_id", key);
        return;
    }
    // Keeps the key from standing twice in _order, and lets a re-added key take its own place in a
    // full cache without evicting another.
    removeByKey(key);
    if (territory_tile_cache.size() >= LRU_CACHE_SIZE) {
        // The map entry goes first, because the key is read from the list node that pop_back
        // destroys.
        territory_tile_cache.erase(_order.back());
        _order.pop_back();
    }
    // Pushed before the map entry is written, which stores begin() as the key's place; list
    // iterators stay valid as other keys come and go.
    _order.push_front(key);
    territory_tile_cache[key] = {Building{*group_id, std::move(neighbors)}, _order.begin()};
}

void TerritoryCache::removeByKey(const std::string& key) {
    const auto found = territory_tile_cache.find(key);
    if (found == territory_tile_cache.end())
        return;
    _order.erase(found->second.second);
    territory_tile_cache.erase(found);
}

// Null for a malformed key or a tile without an entry. A tile being cleared does have one, with
// group_id 0.
const TerritoryCache::Entry* TerritoryCache::getTileConfigCache(const std::string& key) const {
    const std::optional<PackedKey> packed = Pack(key);
    const auto found = packed ? border_cache.find(*packed) : border_cache.end();
    return found == border_cache.end() ? nullptr : &found->second;
}

void TerritoryCache::rebuildBorderCache() {
    OwnerMap owners;
    std::size_t records = 0;
    for (const auto& [province, texts] : chunks)
        records += texts.size() * MAX_TILES_PER_CHUNK;
    // Only an estimate that half the tiles are owned; the map grows past it if need be.
    owners.reserve(records / 2);
    for (const auto& [province, texts] : chunks) {
        for (const auto& [chunk, text] : texts) {
            const std::vector<AllianceId> decoded = DecodeTerritory(text);
            // Tile ids count from 1, so the record at offset 0 names no tile.
            for (std::size_t tileId = 1; tileId < decoded.size(); ++tileId) {
                // Free land is left out, so absence from the map means that no one owns the tile.
                if (decoded[tileId] == 0)
                    continue;
                const auto [x, y] = WorldUtils::getTileCoordsVisualXY(chunk, static_cast<int>(tileId));
                owners[Pack(province, x, y)] = decoded[tileId];
            }
        }
    }
    border_cache.clear();
    border_cache.reserve(owners.size());
    // Needs the finished owner map, since a tile's neighbours may lie in another chunk. They are
    // looked up in the tile's own province only.
    for (const auto& [key, alliance] : owners)
        border_cache[key] = {.group_id = alliance, .border_id = GetBorderConfig(key, alliance, owners)};

    // Kept to the end, where a tile that is now neither owned nor highlighted gets an empty entry;
    // try_emplace leaves existing entries alone.
    const KeySet wasHighlighted = std::move(highlighted_tiles);
    highlighted_tiles.clear();
    highlighting_valid = false;
    if (highlight_tile_data) {
        const Fill fill = FillTerritory(*highlight_tile_data, owners);
        // A request that need not be adjacent is valid whatever the fill met.
        highlighting_valid = fill.touched || !highlight_tile_data->adjacent;
        const auto own = static_cast<AllianceId>(AllianceController::GetInstance().getAllianceId());
        for (const std::string& key : fill.claimed) {
            // The fill may have passed through the alliance's own tiles; those keep their border
            // entry and are not highlighted.
            const std::optional<PackedKey> packed = Pack(key);
            if (!packed || owners.contains(*packed))
                continue;
            highlighted_tiles.insert(key);
            // The border id stays unset; the display style is what tells a highlighted tile from
            // an owned one.
            border_cache[*packed] = {.group_id = own, .display_style = 1};
        }
    }
    // Tiles that stopped being highlighted are cleared.
    for (const std::string& key : wasHighlighted)
        if (const std::optional<PackedKey> packed = Pack(key))
            border_cache.try_emplace(*packed, Entry{});
}

} // namespace veldrane
