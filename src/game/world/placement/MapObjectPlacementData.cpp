/*
 * Turns a province's placement rows into two tables keyed by location id, one of terrain numbers
 * and one of object tiles, and answers per-tile questions from them. The tables are built on the
 * first question about a province and then kept in the runtime's cache. Building goes from the
 * province's sheet of constants to its placement record, then through the `levels` rows, and last
 * through the `map_placement` entries, which replace terrain the rows wrote. Offsets are added in
 * visual x/y coordinates, and the sums are turned back into chunk and tile ids to form the keys.
 */
#include "game/world/placement/MapObjectPlacementData.h"

#include "base/Runtime.h"
#include "base/Strings.h"
#include "game/world/WorldMapTile.h"
#include "game/world/WorldUtils.h"
#include "game/world/placement/MapPlacementConstants.h"
#include "game/world/provinces/Province.h"
#include "game/world/scene/WorldSceneVariant.h"

#include <charconv>
#include <span>
#include <unordered_map>

namespace veldrane {

namespace {

// A number in `blocks` bars the way only when it is above 0; an entry of 0 or less counts as free
// ground. `objects` may hold a tile that `blocks` lacks, and the reverse.
struct ProvincePlacement {
    std::unordered_map<WorldMapLocation::Id, int> blocks;
    std::unordered_map<WorldMapLocation::Id, MapObjectPlacementData::ObjectTile> objects;
};

// Keyed by province id. An empty result is stored too, so a province without placement data is not
// built again at every question.
struct PlacementCache {
    std::unordered_map<int, ProvincePlacement> provinces;
};

// Reads the leading digits, with an optional minus, and ignores what follows: " 12a" gives 12.
// Text without a leading number, or a number too large for an int, leaves the 0.
int wholeNumber(std::string_view text) {
    text = strings::trim(text);
    int value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

ProvincePlacement build(int provinceId) {
    ProvincePlacement placement;
    const MapObjectPlacementData* data = MapObjectPlacementData::GetByProvinceId(provinceId);
    if (!data)
        return placement;
    const Ref<Province> province = Province::getProvinceInfo(provinceId);
    for (const Fields& level : data->rows("levels"_k)) {
        const std::string blockTiles = level.text("block_tiles"_k);
        // A row without block tiles places nothing at all, not even its origin.
        if (blockTiles.empty())
            continue;
        const auto origin = MapObjectPlacementData::GetLevelChunkAndTileId(level, province.get());
        const auto [ox, oy] = WorldUtils::getTileCoordsVisualXY(origin.chunk_id, origin.tile_id);
        // The origin goes into `objects` alone. It blocks only if the offsets list it as "0.0", in
        // which case the loop below writes the same object again.
        placement.objects[WorldMapLocation::IdFromParts(provinceId, origin.chunk_id, origin.tile_id)] =
            MapObjectPlacementData::ObjectTileOf(level, true);
        const int terrain = level.integer("terrain_type"_k);
        // Offsets count from the origin in visual coordinates: an origin at (10, 20) with "1.-1"
        // covers (11, 19). Where two rows cover one tile, the later row's terrain and object stay.
        for (const auto& [dx, dy] : MapObjectPlacementData::ParseBlockTiles(blockTiles)) {
            const WorldUtils::ChunkAndTile at = WorldUtils::ConvertXYToTileIds(ox + dx, oy + dy);
            const WorldMapLocation::Id id = WorldMapLocation::IdFromParts(provinceId, at.chunk_id, at.tile_id);
            placement.blocks[id] = terrain > 0 ? terrain : WorldMapTile::kBlock;
            placement.objects[id] = MapObjectPlacementData::ObjectTileOf(level, dx == 0 && dy == 0);
        }
    }
    // Keys are "x:y" in visual coordinates, and a key without exactly two parts is skipped. This
    // must run after the rows, so that a single tile's value wins over the terrain of the object
    // on it; a value of 0 opens the tile again while its object stays.
    for (const auto& [key, value] : data->field("map_placement"_k).fields()) {
        const std::vector<std::string> xy = strings::split(key, ":");
        if (xy.size() != 2)
            continue;
        const WorldUtils::ChunkAndTile at = WorldUtils::ConvertXYToTileIds(wholeNumber(xy[0]), wholeNumber(xy[1]));
        placement.blocks[WorldMapLocation::IdFromParts(provinceId, at.chunk_id, at.tile_id)] = value.integer();
    }
    return placement;
}

// The reference stays good when other provinces are added, since an unordered_map does not move
// its elements on a rehash.
const ProvincePlacement& placementOf(int provinceId) {
    PlacementCache& cache = Runtime::get<PlacementCache>();
    auto found = cache.provinces.find(provinceId);
    if (found == cache.provinces.end())
        found = cache.provinces.emplace(provinceId, build(provinceId)).first;
    return found->second;
}

WorldMapLocation::Id idOf(const Fields& tile) {
    return WorldMapLocation::IdFromLocation(tile);
}

} // namespace

MapObjectPlacementData::ObjectTile MapObjectPlacementData::ObjectTileOf(const Fields& level, bool origin) {
    const int terrain = level.integer("terrain_type"_k);
    std::string image = level.text("image_name"_k);
    // For water, "lake_overlay.png" becomes "lake.png"; a name without that ending is kept as it
    // is.
    if (terrain == WorldMapTile::kWater)
        image = strings::replaceAll(image, "_overlay.png", ".png");
    return {origin, image, terrain > 0 ? terrain : WorldMapTile::kBlock};
}

// "3.-1, 2" gives (3, -1) and (2, 0): a part without a dot has y 0, and blank parts, such as the
// one after a trailing comma, add no offset.
std::vector<std::pair<int, int>> MapObjectPlacementData::ParseBlockTiles(std::string_view text) {
    std::vector<std::pair<int, int>> offsets;
    for (const std::string& part : strings::split(text, ",")) {
        if (strings::trim(part).empty())
            continue;
        const std::size_t dot = part.find('.');
        const std::string_view whole = part;
        offsets.emplace_back(wholeNumber(whole.substr(0, dot)),
                             dot == std::string::npos ? 0 : wholeNumber(whole.substr(dot + 1)));
    }
    return offsets;
}

// Takes two steps: the province names a sheet, and that sheet's kMapPlacementData row holds the
// uid of the record. Null when the province, the sheet's name or the row is missing, which build()
// takes as a map without placed objects.
const MapObjectPlacementData* MapObjectPlacementData::GetByProvinceId(int provinceId) {
    const Ref<Province> province = Province::getProvinceInfo(provinceId);
    if (!province || province->map_placement().empty())
        return nullptr;
    const std::optional<std::string> uid =
        MapPlacementConstants::Get(province->map_placement(), MapPlacementConstants::kMapPlacementData);
    return uid ? GetByUID(*uid) : nullptr;
}

// The override names a constant whose value is "chunk,tile", so "40,7" moves the level to chunk
// 40, tile 7. If the constant is missing or does not have two parts, the level keeps its own ids.
MapObjectPlacementData::Origin MapObjectPlacementData::GetLevelChunkAndTileId(const Fields& level,
                                                                              const Province* province) {
    const Origin own{level.integer("chunk_id"_k), level.integer("tile_id"_k)};
    const std::string override = level.text("position_override"_k);
    if (override.empty() || !province)
        return own;
    const std::optional<std::string> value = MapPlacementConstants::GetByProvince(*province, override);
    if (!value)
        return own;
    const std::vector<std::string> parts = strings::split(*value, ",");
    if (parts.size() != 2)
        return own;
    return {wholeNumber(parts[0]), wholeNumber(parts[1])};
}

bool MapObjectPlacementData::IsBlockedByDirection(const Fields& tile, int direction) {
    const int provinceId = tile.integer("province_id"_k);
    const ProvincePlacement& placement = placementOf(provinceId);
    if (placement.blocks.empty())
        return false;
    // A direction that is none of the four tests the tile itself.
    static constexpr std::pair<int, int> kNone[] = {{0, 0}};
    // Visual rows and columns are staggered, so the tile straight ahead is two steps away and the
    // two diagonal ones a single step on both axes. From (10, 10), north tests (10, 8), (9, 9) and
    // (11, 9), and one blocked tile among them is enough.
    static constexpr std::pair<int, int> kNorth[] = {{0, -2}, {-1, -1}, {1, -1}};
    static constexpr std::pair<int, int> kSouth[] = {{0, 2}, {-1, 1}, {1, 1}};
    static constexpr std::pair<int, int> kWest[] = {{-2, 0}, {-1, -1}, {-1, 1}};
    static constexpr std::pair<int, int> kEast[] = {{2, 0}, {1, -1}, {1, 1}};
    std::span<const std::pair<int, int>> offsets = kNone;
    switch (direction) {
    case WorldMapTile::kDirNorth: offsets = kNorth; break;
    case WorldMapTile::kDirSouth: offsets = kSouth; break;
    case WorldMapTile::kDirWest: offsets = kWest; break;
    case WorldMapTile::kDirEast: offsets = kEast; break;
    default: break;
    }
    // Presence decides, not the value, so a `tile_id` of 0 is used and does not fall through to
    // `id`.
    const int tileId = tile.has("tile_id"_k) ? tile.integer("tile_id"_k) : tile.integer("id"_k);
    const auto [x, y] = WorldUtils::getTileCoordsVisualXY(tile.integer("chunk_id"_k), tileId);
    for (const auto& [dx, dy] : offsets) {
        // Past any edge of the province there is nothing to block the way.
        const std::optional<WorldUtils::ChunkAndTile> at = WorldUtils::TileIdsOnGrid(x + dx, y + dy);
        if (!at)
            continue;
        const auto found = placement.blocks.find(WorldMapLocation::IdFromParts(provinceId, at->chunk_id, at->tile_id));
        if (found != placement.blocks.end() && found->second > 0)
            return true;
    }
    return false;
}

// 0 means either that the tile has no entry or that its entry is 0.
int MapObjectPlacementData::GetDataIdByBlockTile(const Fields& tile) {
    const ProvincePlacement& placement = placementOf(tile.integer("province_id"_k));
    const auto found = placement.blocks.find(idOf(tile));
    return found == placement.blocks.end() ? 0 : found->second;
}

// Tiles that an object merely covers give nothing, so a caller walking over the tiles meets the
// object at its origin and not once for each tile.
std::optional<MapObjectPlacementData::ObjectTile> MapObjectPlacementData::GetDataByOriginTile(const Fields& tile) {
    const ProvincePlacement& placement = placementOf(tile.integer("province_id"_k));
    const auto found = placement.objects.find(idOf(tile));
    if (found == placement.objects.end() || !found->second.is_origin)
        return {};
    return found->second;
}

} // namespace veldrane
