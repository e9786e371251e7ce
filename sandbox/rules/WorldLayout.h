#pragma once

#include "sandbox/game/Rules.h"

#include <optional>
#include <string>
#include <vector>

namespace veldrane::sandbox {

/// The shape of the kingdom's world: its provinces, their chunks and tiles, and the kinds of land and of object that a
/// tile carries. The map's rules read the kingdom through these.
namespace WorldLayout {

/// The provinces where cities settle, bots and new players alike: 1 and 2.
inline constexpr int kProvinceCount = 2;
/// Every province that has tiles: those where cities settle, then the realm's ancient kingdom and its arena, which
/// are laid out alike but where a city comes only by teleport.
inline constexpr int kMappedProvinces[] = {1, 2, 5, 8};
/// The province that new players settle in.
inline constexpr int kHomeProvince = 1;
/// Chunks in a province's row and column: the province record's `chunk_width` and `chunk_height`. Chunk ids run
/// from 1, row by row within the province.
inline constexpr int kChunkColumns = 3;
inline constexpr int kChunkRows = 3;
/// Tiles in a chunk's row and column; tile ids run from 1, row by row.
inline constexpr int kChunkWidth = 16;
inline constexpr int kChunkHeight = 16;
inline constexpr int kProvinceWidth = kChunkColumns * kChunkWidth;
inline constexpr int kProvinceHeight = kChunkRows * kChunkHeight;
/// How far the wonder's area reaches in tiles, when the content's `WONDER_MAP_AREA` says nothing.
inline constexpr int kDefaultWonderArea = 2;

/// The land of a tile, as the chunk's `terrain` text holds it: one digit a tile.
enum class Terrain { Water = 1, Plain = 2, Forest = 3, Mountain = 4, Hills = 5, Swamp = 6, Block = 7 };

/// What stands on a tile: its record's `overlay`.
enum class Overlay {
    None = 0,
    City = 1,
    PveCity = 2,
    Creature = 3,
    Wonder = 4,
    Army = 5,
    CustomResource = 6,
    Market = 7,
    RuinControlPoint = 8,
    /// A dig site that a treasure map summoned.
    DigSite = 20,
};

/// A place on the map, and the same place in tiles from the province's north-west corner.
struct Place {
    int province = 0;
    int chunk = 0;
    int tile = 0;
};
struct Point {
    int x = 0;
    int y = 0;
};

/// Whether the province has tiles: one of `kMappedProvinces`.
bool hasTiles(int province);

Point pointOf(const Place& place);
/// Absent outside the province.
std::optional<Place> placeAt(int province, Point point);
/// In tiles, on the square grid of province points.
int distance(Point one, Point other);
/// The tiles that something of that many tiles across and down covers from its anchor, eastward and southward; those
/// that would lie outside the province are left out.
std::vector<Place> footprint(const Place& anchor, int width, int height);

/// "1.5" and "1.5.130": the keys of the `chunk` and `tile` records, and the prefix of a chunk's tiles ("1.5.").
std::string chunkKey(int province, int chunk);
std::string tileKey(const Place& place);
std::string chunkTilesPrefix(int province, int chunk);

/// The land of a tile, from its chunk's record.
Terrain terrainAt(Kingdom& kingdom, const Place& place);
/// Whether a city may be placed there: land that is neither water, mountain nor blocked, with nothing on it, and
/// outside the wonder's area (its record's `area`, in tiles either way).
bool isFreeForCity(Kingdom& kingdom, const Place& place);
/// Whether the tile lies within the reach of its province's wonder, the wonder's forest.
bool inWonderArea(Kingdom& kingdom, const Place& place);

/// The free tile nearest to the centre of a province, ring by ring; absent when the province is full.
std::optional<Place> nearestFreeTile(Kingdom& kingdom, int province);

/// Where the player's city stands; absent before it has a place.
std::optional<Place> cityPlace(const Call& call);
/// Puts the player's city on that tile, taking it off any other; a city that stood elsewhere has the move noted in the
/// kingdom's record of moves.
void moveCity(Call& call, const Place& place);

} // namespace WorldLayout
} // namespace veldrane::sandbox
