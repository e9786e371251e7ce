#pragma once

#include "base/Value.h"
#include "game/world/TileLocation.h"
#include "game/world/model/WorldMapLocation.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace veldrane {

class Fields;

/// Whether the place lies within its province's wonder area.
bool isTileInWonderArea(const TileLocation& location);
bool isTileInWonderArea(const Fields& tile);

/// The geometry of the world map and the tests that many of its parts share.
///
/// A province is a grid of chunks, and a chunk a grid of tiles, both counted row by row. The tiles stand in staggered
/// columns: in visual coordinates a tile at grid column `gx` and row `gy` lies at x = gx and y = 2 gy + (gx & 1), so
/// its northern neighbour is at (0, -2) and its north-eastern and north-western ones at (±1, -1).
namespace WorldUtils {

inline constexpr int CHUNK_TILES_WIDTH = 16;
inline constexpr int CHUNK_TILES_HEIGHT = 16;
/// Requests name chunk columns and rows from 0 to 77 at most.
inline constexpr int MAX_CHUNK_COLUMNS = 78;
/// The chunk counts of a province whose record does not give its own. Chunk ids run from 1, row by row, over a
/// province of this many columns, as the kingdom numbers them.
inline constexpr int DEFAULT_PROVINCE_CHUNK_WIDTH = 3;
inline constexpr int DEFAULT_PROVINCE_CHUNK_HEIGHT = 3;
inline constexpr int CHUNK_ID_COLUMNS = DEFAULT_PROVINCE_CHUNK_WIDTH;
inline constexpr int PROVINCE_WIDTH = DEFAULT_PROVINCE_CHUNK_WIDTH * CHUNK_TILES_WIDTH;
inline constexpr int PROVINCE_HEIGHT = DEFAULT_PROVINCE_CHUNK_HEIGHT * CHUNK_TILES_HEIGHT;
/// In scene units: a column is half a tile wide, a row a whole tile high.
inline constexpr double TILE_STEP_X = 64;
inline constexpr double TILE_STEP_Y = 64;
inline constexpr double PROVINCE_PIXEL_WIDTH = PROVINCE_WIDTH * TILE_STEP_X;
inline constexpr double PROVINCE_PIXEL_HEIGHT = PROVINCE_HEIGHT * TILE_STEP_Y;
inline constexpr double CHUNK_WIDTH = CHUNK_TILES_WIDTH * TILE_STEP_X;

/// The chunk id of a city that has no place on the map yet. Real chunk ids start at 1.
inline constexpr int CITY_TILE_NOT_ASSIGNED = 0;
/// The middle of the middle chunk.
inline constexpr int DEFAULT_WONDER_CHUNK_ID = CHUNK_ID_COLUMNS + 1 + 1;
inline constexpr int DEFAULT_WONDER_TILE_ID = CHUNK_TILES_HEIGHT / 2 * CHUNK_TILES_WIDTH + CHUNK_TILES_WIDTH / 2 + 1;

/// The dig sites of the first and the second kind, and a place held for one, by overlay.
inline constexpr int kObjectDigSiteV1 = 20;
inline constexpr int kObjectDigSiteV2 = 21;
inline constexpr int kObjectDigSiteReserved = 22;

struct XY {
    int x = 0;
    int y = 0;
    bool operator==(const XY&) const = default;
};
struct ChunkAndTile {
    int chunk_id = 0;
    int tile_id = 0;
    bool operator==(const ChunkAndTile&) const = default;
};
/// A grid column and row, and whether the column is one of the shifted ones.
struct ProvinceCoords {
    int x = 0;
    int y = 0;
    int offset = 0;
};

/// An answer sent in the compact form names its tile fields once, under the empty key, and sends each tile as a
/// list of values in that order. Returns the ordinary form; any other payload comes back as it is.
Value keyIndexedDecode(const Value& payload);

std::pair<int, int> getTileCoordsVisualXY(int chunk_id, int tile_id);
/// Column and row from 0.
XY getChunkCoords(int chunk_id);
int getChunkID(int column, int row);
/// Numbers or numeric texts.
ChunkAndTile ConvertXYToTileIds(const Value& x, const Value& y);
ChunkAndTile ConvertXYToTileIds(int x, int y);
/// The chunk and tile at those visual coordinates when a tile of the province stands there; nothing for a place off
/// the province's grid, which ConvertXYToTileIds takes to the nearest tile at the edge.
std::optional<ChunkAndTile> TileIdsOnGrid(int x, int y);
ProvinceCoords getProvinceCoordsFromIDs(int chunk_id, int tile_id);
ChunkAndTile getIDsFromProvinceCoords(int x, int y, int offset);
/// Grid coordinates over the whole world, for terrain generation only.
XY getWorldXYCoords_ForGenerateTileOnly(int province_x, int province_y, int chunk_id, int tile_id);
/// The grid places within `radius` steps of a place, as (x, y, offset).
std::vector<ProvinceCoords> GetTilesInRadius(int x, int y, int offset, int radius);
/// The grid places of a `width` by `height` footprint whose first place is (x, y).
std::vector<ProvinceCoords> GetTilesInGrid(int x, int y, int offset, int width, int height);

/// Province ids run from 1 to this; the world lays them out row by row, this many to a row.
inline constexpr int MAX_PROVINCE_ID = 9999;
inline constexpr int PROVINCES_PER_ROW = MAX_CHUNK_COLUMNS / DEFAULT_PROVINCE_CHUNK_WIDTH;
/// The province's column and row on the world's grid of provinces; nothing for an id that names no province.
std::optional<XY> GetProvinceXYTupleByID(const Value& provinceId);

/// A background location is the chunk key of a cell of a province.
int getProvinceIdFromBackgroundLocation(WorldMapLocation::Id background);
XY getSubProvinceXYFromBackgroundLocation(WorldMapLocation::Id background);
/// The tile's centre in scene units from the province's top left, y growing southwards.
std::pair<double, double> getSubProvinceXYFromLocation(WorldMapLocation::Id location);

/// The sheet key of one of `count` numbered images, chosen by the tile's place.
std::string generateTextureName(const Fields& tile, std::string_view prefix, int count);
/// What the player reads as a tile's place.
std::string getCoordinateStringByTile(const Fields& tile);

bool IsDigSite(int overlay);
bool IsReservedDigSite(int overlay);
bool HasPeaceShield(double expiry);
bool IsAllianceGroupArmyCamp(const Fields& tile);
bool IsLimitedInteractionRequired(int province_id);
bool SameAlliance(int alliance_id);
bool SameAllianceGroup(int alliance_group_id);
bool SameOwner(std::int64_t user_id, int empire_id);

void EnterWorldScene();

} // namespace WorldUtils
} // namespace veldrane
