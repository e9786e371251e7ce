/*
 * Converts between the map's numbering schemes and answers shared questions about tiles, owners
 * and provinces. Chunk and tile ids count from 1, and nearly all the geometry goes through a
 * zero-based grid of columns and rows: gridOf leads from ids to the grid and idsOfGrid leads back.
 * Visual coordinates, scene positions and the wonder area are derived from that grid. The
 * ownership tests compare ids with the current player's state at the time of the call, and the
 * compact payload decoder stands apart from both groups.
 */
#include "game/world/WorldUtils.h"

#include "base/Numbers.h"
#include "framework/data/Fields.h"
#include "framework/data/SheetConstants.h"
#include "game/alliance/AllianceGroup.h"
#include "game/app/PlayerContext.h"
#include "game/city/Empire.h"
#include "game/world/WorldMapTileData.h"
#include "game/world/WorldScene.h"
#include "game/world/provinces/Province.h"
#include "platform/app/ServerTime.h"
#include "platform/scenegraph/map/PositionHash.h"

#include <fmt/core.h>

#include <algorithm>
#include <cmath>

namespace veldrane {

namespace {

using WorldUtils::XY;

// Adds the tile's place in its chunk to the chunk's first column and row. Chunk 5 is at column 1,
// row 1, and tile 137 has index 136, which is column 8, row 8 of the chunk, so the result is (24,
// 24).
XY gridOf(int chunk_id, int tile_id) {
    const WorldUtils::XY chunk = WorldUtils::getChunkCoords(chunk_id);
    // An id below one counts as the first; taking one off first would overflow on the smallest id.
    const int tile = std::max(tile_id, 1) - 1;
    return {chunk.x * WorldUtils::CHUNK_TILES_WIDTH + tile % WorldUtils::CHUNK_TILES_WIDTH,
            chunk.y * WorldUtils::CHUNK_TILES_HEIGHT + tile / WorldUtils::CHUNK_TILES_WIDTH};
}

/// A place off the province's grid counts as the nearest place on it: a column past the last one is the last one,
/// and not a tile of the next row of chunks.
WorldUtils::ChunkAndTile idsOfGrid(int gx, int gy) {
    const int x = std::clamp(gx, 0, WorldUtils::PROVINCE_WIDTH - 1);
    // Rows are limited by the 78 chunk rows that requests can name, not by the default province
    // height, so row 48 still gives a chunk in the fourth row.
    const int y = std::clamp(gy, 0, WorldUtils::MAX_CHUNK_COLUMNS * WorldUtils::CHUNK_TILES_HEIGHT - 1);
    const int column = x / WorldUtils::CHUNK_TILES_WIDTH;
    const int row = y / WorldUtils::CHUNK_TILES_HEIGHT;
    // Undoes the split in gridOf, with the 1 added back because ids start at 1: (24, 24) gives 8 *
    // 16 + 8 + 1 = 137 in chunk 5.
    const int tile =
        (y % WorldUtils::CHUNK_TILES_HEIGHT) * WorldUtils::CHUNK_TILES_WIDTH + x % WorldUtils::CHUNK_TILES_WIDTH + 1;
    return {WorldUtils::getChunkID(column, row), tile};
}

// Rounds towards negative infinity, where plain division rounds towards zero: -1 by 2 gives -1,
// not 0.
int floorDiv(int a, int b) {
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0);
}

} // namespace

// The area is a square on the grid with its edges included: an area of 4 around a wonder at (24,
// 24) takes columns and rows 20 to 28. Without a province record the default wonder place and the
// sheet's area apply. Only grid places are compared, so both must belong to the same province, as
// they do here.
bool isTileInWonderArea(const TileLocation& location) {
    const Ref<Province> province = Province::getProvinceInfo(location.province_id);
    const int wonderChunk = province ? province->wonder_chunk_id() : WorldUtils::DEFAULT_WONDER_CHUNK_ID;
    const int wonderTile = province ? province->wonder_tile_id() : WorldUtils::DEFAULT_WONDER_TILE_ID;
    const double area = province ? province->getWonderMapArea() : SheetConstants::GetNumber("WORLD", "WONDER_MAP_AREA");
    if (area <= 0)
        return false;
    const XY tile = gridOf(location.chunk_id, location.tile_id);
    const XY wonder = gridOf(wonderChunk, wonderTile);
    return std::abs(tile.x - wonder.x) <= area && std::abs(tile.y - wonder.y) <= area;
}

bool isTileInWonderArea(const Fields& tile) {
    const LocationParts parts = WorldMapLocation::PartsFromId(WorldMapLocation::IdFromLocation(tile));
    return isTileInWonderArea(TileLocation{parts.province_id, parts.chunk_id, parts.tile_id});
}

namespace WorldUtils {

// Reads the payload and builds new tables for the answer, its chunks and the expanded tiles. With
// the names tile_id, overlay and r_level, a row of 5, an absent value and 2 becomes a tile with
// tile_id 5 and r_level 2.
Value keyIndexedDecode(const Value& payload) {
    const Value names = payload[""];
    if (!names.isTable())
        return payload;
    Value decoded = Value::map();
    for (const auto& [key, value] : payload.fields()) {
        if (!key.empty())
            decoded.set(key, value);
    }
    Value chunks = Value::list();
    for (Value chunk : payload["chunks"].items()) {
        Value expanded = Value::map();
        for (const auto& [key, value] : chunk.fields())
            expanded.set(key, value);
        Value tiles = Value::list();
        for (Value row : chunk["tiles"].items()) {
            // A tile that is already a record with named fields, or no table at all, passes
            // through unchanged, so both forms can be mixed in one chunk.
            if (!row.isTable() || !row.isList()) {
                tiles.push(row);
                continue;
            }
            Value tile = Value::map();
            // Stops at the shorter of the two lists: a short row leaves its last fields out, and
            // surplus values without a name are dropped.
            for (std::size_t index = 0; index < names.size() && index < row.size(); ++index) {
                if (row.at(index).isPresent() && names.at(index).isText())
                    tile.set(names.at(index).text(), row.at(index));
            }
            tiles.push(tile);
        }
        if (chunk["tiles"].isPresent())
            expanded.set("tiles", tiles);
        chunks.push(expanded);
    }
    // Replaces the raw chunks copied above; a payload without chunks does not gain an empty list.
    if (payload["chunks"].isPresent())
        decoded.set("chunks", chunks);
    return decoded;
}

std::pair<int, int> getTileCoordsVisualXY(int chunk_id, int tile_id) {
    const XY grid = gridOf(chunk_id, tile_id);
    return {grid.x, grid.y * 2 + (grid.x & 1)};
}

std::optional<XY> GetProvinceXYTupleByID(const Value& provinceId) {
    const std::optional<double> id = provinceId.optionalNumber();
    // Checked while still a double, so fractions, values out of range and NaN are turned away
    // before the conversion to int. With 26 provinces to a row, id 26 gives (25, 0) and id 27
    // gives (0, 1).
    if (!id || *id < 1 || *id > MAX_PROVINCE_ID || *id != std::floor(*id))
        return std::nullopt;
    const int index = toInt(*id) - 1;
    return XY{index % PROVINCES_PER_ROW, index / PROVINCES_PER_ROW};
}

XY getChunkCoords(int chunk_id) {
    const int index = std::max(chunk_id, 1) - 1;
    return {index % CHUNK_ID_COLUMNS, index / CHUNK_ID_COLUMNS};
}

// The inverse of getChunkCoords for columns 0 to 2. The column is not checked: column 3 of row 0
// would give id 4, which is column 0 of row 1.
int getChunkID(int column, int row) {
    return row * CHUNK_ID_COLUMNS + column + 1;
}

ChunkAndTile ConvertXYToTileIds(const Value& x, const Value& y) {
    return ConvertXYToTileIds(x.integer(), y.integer());
}

// The column is clamped first because its parity decides the shift to take off y. Visual (3, 7)
// gives row (7 - 1) / 2 = 3; (2, 1), where no tile stands, falls to row 0.
ChunkAndTile ConvertXYToTileIds(int x, int y) {
    const int gx = std::clamp(x, 0, PROVINCE_WIDTH - 1);
    return idsOfGrid(gx, floorDiv(y - (gx & 1), 2));
}

std::optional<ChunkAndTile> TileIdsOnGrid(int x, int y) {
    const ChunkAndTile ids = ConvertXYToTileIds(x, y);
    // Converting back shows whether the place was clamped or rounded: (2, 1) comes back as (2, 0)
    // and is refused.
    if (getTileCoordsVisualXY(ids.chunk_id, ids.tile_id) != std::pair(x, y))
        return std::nullopt;
    return ids;
}

ProvinceCoords getProvinceCoordsFromIDs(int chunk_id, int tile_id) {
    const XY grid = gridOf(chunk_id, tile_id);
    return {grid.x, grid.y, grid.x & 1};
}

ChunkAndTile getIDsFromProvinceCoords(int x, int y, int /*offset*/) {
    return idsOfGrid(x, y);
}

// A province is 48 columns wide, an even number, so a column keeps its parity, and with it its
// shift, in world coordinates.
XY getWorldXYCoords_ForGenerateTileOnly(int province_x, int province_y, int chunk_id, int tile_id) {
    const XY grid = gridOf(chunk_id, tile_id);
    return {province_x * PROVINCE_WIDTH + grid.x, province_y * PROVINCE_HEIGHT + grid.y};
}

// Gives a square on the grid, centre included, column by column: radius 1 gives 9 places, but only
// 4 around (0, 0), since negative places are left out. The offset is worked out anew for each
// column.
std::vector<ProvinceCoords> GetTilesInRadius(int x, int y, int /*offset*/, int radius) {
    std::vector<ProvinceCoords> tiles;
    for (int gx = x - radius; gx <= x + radius; ++gx) {
        for (int gy = y - radius; gy <= y + radius; ++gy) {
            if (gx >= 0 && gx < PROVINCE_WIDTH && gy >= 0)
                tiles.push_back({gx, gy, gx & 1});
        }
    }
    return tiles;
}

// A width or height below 1 counts as 1, so a footprint without a size still covers its first
// place.
std::vector<ProvinceCoords> GetTilesInGrid(int x, int y, int /*offset*/, int width, int height) {
    std::vector<ProvinceCoords> tiles;
    for (int gx = x; gx < x + std::max(width, 1); ++gx)
        for (int gy = y; gy < y + std::max(height, 1); ++gy)
            if (gx >= 0 && gx < PROVINCE_WIDTH && gy >= 0)
                tiles.push_back({gx, gy, gx & 1});
    return tiles;
}

int getProvinceIdFromBackgroundLocation(WorldMapLocation::Id background) {
    return WorldMapLocation::PartsFromId(background).province_id;
}

XY getSubProvinceXYFromBackgroundLocation(WorldMapLocation::Id background) {
    return getChunkCoords(WorldMapLocation::PartsFromId(background).chunk_id);
}

std::pair<double, double> getSubProvinceXYFromLocation(WorldMapLocation::Id location) {
    const LocationParts parts = WorldMapLocation::PartsFromId(location);
    const XY grid = gridOf(parts.chunk_id, parts.tile_id);
    // A tile is two column steps wide, so column 0 has its centre at x = 64. Odd columns sit half
    // a row lower: (24, 24) gives (1600, 1568), and (25, 24) gives (1664, 1600).
    return {(grid.x + 1) * TILE_STEP_X, grid.y * TILE_STEP_Y + (grid.x & 1) * TILE_STEP_Y / 2 + TILE_STEP_Y / 2};
}

std::string generateTextureName(const Fields& tile, std::string_view prefix, int count) {
    const auto [x, y] =
        getTileCoordsVisualXY(tile.integer("chunk_id"_k), tile.integer("tile_id"_k, tile.integer("id"_k)));
    // The pick depends only on the tile's place and the count, so a tile keeps its image between
    // calls. A count of 0 or less skips the remainder, which would divide by zero, and gives image
    // 1.
    const std::uint64_t pick = count > 0 ? scenegraph::PositionHash(x, y, tile.integer("province_id"_k), 3) % count : 0;
    return std::string(prefix) + std::to_string(pick + 1);
}

// Shows visual coordinates, not grid ones: chunk 5, tile 137 in province 1 reads "K:1 X:24 Y:48".
std::string getCoordinateStringByTile(const Fields& tile) {
    const int tileId = tile.has("tile_id"_k) ? tile.integer("tile_id"_k) : tile.integer("id"_k);
    const auto [x, y] = getTileCoordsVisualXY(tile.integer("chunk_id"_k), tileId);
    return fmt::format("K:{} X:{} Y:{}", tile.integer("province_id"_k), x, y);
}

bool IsDigSite(int overlay) {
    return overlay == kObjectDigSiteV1 || overlay == kObjectDigSiteV2 || overlay == kObjectDigSiteReserved;
}

bool IsReservedDigSite(int overlay) {
    return overlay == kObjectDigSiteReserved;
}

// A shield that expires exactly now no longer counts.
bool HasPeaceShield(double expiry) {
    return expiry > serverTime();
}

bool IsAllianceGroupArmyCamp(const Fields& tile) {
    return tile.integer("overlay"_k) == WorldMapTileObject::kObjectArmy && tile.integer("alliance_group_id"_k) > 0;
}

// A province without a record counts as unrestricted.
bool IsLimitedInteractionRequired(int province_id) {
    const Ref<Province> province = Province::getProvinceInfo(province_id);
    return province && (province->isBattleArena() || province->isTreasureKingdom());
}

// The test above 0 keeps a tile without an alliance from matching a player without one;
// SameAllianceGroup does the same for groups.
bool SameAlliance(int alliance_id) {
    return alliance_id > 0 && alliance_id == PlayerContext::allianceId();
}

bool SameAllianceGroup(int alliance_group_id) {
    return alliance_group_id > 0 && alliance_group_id == AllianceGroup::currentGroupId().value_or(0);
}

// Both ids must match, so another empire of the same user does not count as the same owner;
// without a current empire the answer is false.
bool SameOwner(std::int64_t user_id, int empire_id) {
    const Ref<Empire> empire = Empire::current();
    return empire && user_id > 0 && empire->user_id() == user_id && empire->empire_id() == empire_id;
}

void EnterWorldScene() {
    WorldScene::EnterLive();
}

} // namespace WorldUtils
} // namespace veldrane
