/*
 * Translates between two ways to name a tile, ids counted from 1 and points counted from 0, and
 * judges on that basis where a city may stand. For tiles inside a mapped province pointOf and
 * placeAt undo each other, and tileKey and chunkKey turn a place into the key of its kingdom
 * record. The searches walk over points and go back to places through placeAt, which drops what
 * lies outside. Of these functions moveCity alone changes records.
 */
#include "sandbox/rules/WorldLayout.h"

#include "sandbox/rules/CityMoves.h"
#include "sandbox/rules/CityRules.h"
#include "sandbox/rules/ExpansionRules.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>

namespace veldrane::sandbox::WorldLayout {

bool hasTiles(int province) {
    return std::ranges::find(kMappedProvinces, province) != std::end(kMappedProvinces);
}

// Chunk 5, tile 130: the chunk is in column 1, row 1, and the tile is 1 across and 8 down within
// it, so the point is (17, 24). placeAt turns that back into chunk 5, tile 130.
Point pointOf(const Place& place) {
    const int chunkColumn = (place.chunk - 1) % kChunkColumns;
    const int chunkRow = (place.chunk - 1) / kChunkColumns;
    return {chunkColumn * kChunkWidth + (place.tile - 1) % kChunkWidth,
            chunkRow * kChunkHeight + (place.tile - 1) / kChunkWidth};
}

std::optional<Place> placeAt(int province, Point point) {
    // The bounds must be tested before the division. Unchecked, (48, 0) would come out as chunk 4,
    // tile 1, on the west edge of the next row of chunks.
    if (!hasTiles(province) || point.x < 0 || point.y < 0 || point.x >= kProvinceWidth || point.y >= kProvinceHeight)
        return std::nullopt;
    const int chunk = (point.y / kChunkHeight) * kChunkColumns + point.x / kChunkWidth + 1;
    const int tile = (point.y % kChunkHeight) * kChunkWidth + point.x % kChunkWidth + 1;
    return Place{province, chunk, tile};
}

// The larger of the two differences, so a diagonal step counts as one and the points at one
// distance form a square: (0, 0) to (3, 1) is 3.
int distance(Point one, Point other) {
    return std::max(std::abs(one.x - other.x), std::abs(one.y - other.y));
}

// A width or height of zero or less counts as one, so an object without a size still covers its
// anchor.
std::vector<Place> footprint(const Place& anchor, int width, int height) {
    std::vector<Place> tiles;
    const Point origin = pointOf(anchor);
    for (int dy = 0; dy < std::max(height, 1); ++dy)
        for (int dx = 0; dx < std::max(width, 1); ++dx)
            if (const std::optional<Place> place = placeAt(anchor.province, {origin.x + dx, origin.y + dy}))
                tiles.push_back(*place);
    return tiles;
}

std::string chunkKey(int province, int chunk) {
    return std::to_string(province) + "." + std::to_string(chunk);
}

std::string tileKey(const Place& place) {
    return chunkKey(place.province, place.chunk) + "." + std::to_string(place.tile);
}

std::string chunkTilesPrefix(int province, int chunk) {
    return chunkKey(province, chunk) + ".";
}

Terrain terrainAt(Kingdom& kingdom, const Place& place) {
    const std::string land = kingdom.record("chunk", chunkKey(place.province, place.chunk))["terrain"].text();
    // Tile ids start at 1 and the text at 0. A tile id of 0 wraps round to a huge index, which the
    // length test below catches, and the land then reads as blocked.
    const auto index = static_cast<std::size_t>(place.tile - 1);
    if (index >= land.size() || land[index] < '1' || land[index] > '7')
        return Terrain::Block;
    return static_cast<Terrain>(land[index] - '0');
}

bool isFreeForCity(Kingdom& kingdom, const Place& place) {
    const Terrain land = terrainAt(kingdom, place);
    if (land == Terrain::Water || land == Terrain::Mountain || land == Terrain::Block)
        return false;
    // A resource on open land leaves the tile's overlay empty, but the tile is no more free than one with an object.
    const Value tile = kingdom.record("tile", tileKey(place));
    if (tile["overlay"].integer() != static_cast<int>(Overlay::None) || tile["r_level"].integer() > 0)
        return false;
    return !inWonderArea(kingdom, place);
}

bool inWonderArea(Kingdom& kingdom, const Place& place) {
    const Value wonder = kingdom.record("wonder", std::to_string(place.province));
    const Place wonderPlace{place.province, wonder["chunk_id"].integer(), wonder["tile_id"].integer()};
    // The place above is built even when the province has no wonder, but is not used then. An area
    // of 2 covers a square of 5 by 5 tiles around the wonder.
    return wonder && distance(pointOf(place), pointOf(wonderPlace)) <= wonder["area"].integer(kDefaultWonderArea);
}

std::optional<Place> cityPlace(const Call& call) {
    const Value map = call.player.record("city", kCityKey)["map"];
    const Place place{map["province_id"].integer(), map["chunk_id"].integer(), map["tile_id"].integer()};
    // The player's record alone is not enough: the tile must name the player too. If it belongs to
    // another or has no owner, the city counts as having no place.
    if (call.kingdom.record("tile", tileKey(place))["user_id"].integer() != call.player.id())
        return std::nullopt;
    return place;
}

std::optional<Place> nearestFreeTile(Kingdom& kingdom, int province) {
    const Point middle{kProvinceWidth / 2, kProvinceHeight / 2};
    // The search starts at ring 1, so the middle tile itself is not offered. Within a ring it goes
    // from north to south and from west to east, and the first free tile wins.
    for (int ring = 1; ring <= std::max(kProvinceWidth, kProvinceHeight); ++ring) {
        for (int y = middle.y - ring; y <= middle.y + ring; ++y) {
            for (int x = middle.x - ring; x <= middle.x + ring; ++x) {
                // Skips the inside of the square, which the smaller rings have already tried.
                if (distance({x, y}, middle) != ring)
                    continue;
                if (const auto place = placeAt(province, {x, y}); place && isFreeForCity(kingdom, *place))
                    return place;
            }
        }
    }
    return std::nullopt;
}

void moveCity(Call& call, const Place& place) {
    // The old tile is cleared before the new one is written. If both are the same tile, the
    // reverse order would delete the record just made.
    if (const auto old = cityPlace(call)) {
        call.kingdom.remove("tile", tileKey(*old));
        CityMoves::note(call, *old, place);
    }
    call.kingdom.set("tile", tileKey(place),
                     {{"province_id", place.province},
                      {"chunk_id", place.chunk},
                      {"tile_id", place.tile},
                      {"overlay", static_cast<int>(Overlay::City)},
                      {"user_id", call.player.id()},
                      {"empire_id", call.player.record("empire", "1")["id"].integer(1)},
                      {"city_id", Value(kCityKey).integer()},
                      {"last_updated", call.now}});
    call.player.set("city", kCityKey,
                    {{"map", {{"province_id", place.province}, {"chunk_id", place.chunk}, {"tile_id", place.tile}}}});
    call.player.set("empire", "1", {{"home_province_id", place.province}});
    // The player's garrisons guard the city at its new place only as far as their reach.
    guardCity(call);
}

} // namespace veldrane::sandbox::WorldLayout
