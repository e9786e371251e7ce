/*
 * Resolves a placement sheet to its placement record and writes that record's art into the terrain
 * strings of the province's chunks. Level shapes are offsets from an origin and the
 * `map_placement` entries are province coordinates, but both pass through the staggered grid to a
 * place and end in the same tile write. Levels go first, so where the two overlap the
 * `map_placement` land stays.
 */
#include "sandbox/rules/MapPlacement.h"

#include "sandbox/ContentServer.h"

#include <algorithm>
#include <charconv>
#include <string>

namespace veldrane::sandbox::MapPlacement {

namespace {

using namespace WorldLayout;

/// Keys whose place depends on the size of the province, looked up first in the sheet for its width in chunks.
constexpr std::string_view kMapRelativeBases[] = {"LARGE_PVE_LOCATION_", "LARGE_CAPITAL_LOCATION_"};

// Reads the leading integer and ignores what follows it, so "12 x" gives 12. `from_chars` skips no
// spaces itself and leaves the value untouched on failure, so text without digits, or a number too
// large for an int, gives 0.
int wholeNumber(std::string_view text) {
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    int value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

Value rowOf(const Value& sheet, std::string_view uid) {
    for (const Value& row : sheet.items())
        if (row["uid"].text() == uid)
            return row;
    return Value();
}

/// A value of the province's sheet; a size-dependent key is asked of the sheet for the province's width first.
std::string placementValue(const Value& constants, std::string_view sheet, const std::string& key) {
    const bool sized =
        std::ranges::any_of(kMapRelativeBases, [&](std::string_view base) { return key.starts_with(base); });
    if (sized) {
        const Value value = rowOf(constants, std::string(sheet) + "_" + std::to_string(kChunkColumns))[Key(key)];
        if (value.isPresent())
            return value.text();
    }
    return rowOf(constants, sheet)[Key(key)].text();
}

/// The province point of a place given on the map's staggered grid, where a column's odd tiles sit half a row down.
std::optional<Place> placeOfStaggered(int province, int x, int y) {
    // Negative coordinates are clamped to the first column or row, so art reaching past that edge
    // lands on the edge tiles.
    const int column = std::max(x, 0);
    const int shifted = y - (column & 1);
    // Rounds down for negative values too, where plain division would round towards zero. In
    // column 3, y 7 and y 8 both give row 3.
    const int row = shifted >= 0 ? shifted / 2 : -((1 - shifted) / 2);
    return placeAt(province, {column, std::max(row, 0)});
}

// The inverse step: y counts half rows, so column 3, row 3 becomes (3, 7).
std::pair<int, int> staggeredOf(const Place& place) {
    const Point point = pointOf(place);
    return {point.x, point.y * 2 + (point.x & 1)};
}

void lay(Kingdom& kingdom, const Place& place, Terrain land) {
    std::string terrain = kingdom.record("chunk", chunkKey(place.province, place.chunk))["terrain"].text();
    // Tile ids start at 1. An id of 0 wraps to a huge index, which the bounds check rejects, as it
    // does every tile of a chunk without terrain; the tile record then stays too.
    const auto index = static_cast<std::size_t>(place.tile - 1);
    if (index >= terrain.size())
        return;
    terrain[index] = static_cast<char>('0' + static_cast<int>(land));
    kingdom.set("chunk", chunkKey(place.province, place.chunk), {{"terrain", terrain}});
    if (kingdom.record("tile", tileKey(place)))
        kingdom.remove("tile", tileKey(place));
}

// A kind outside Water to Block counts as Block.
Terrain landOf(int kind) {
    return kind >= static_cast<int>(Terrain::Water) && kind <= static_cast<int>(Terrain::Block)
               ? static_cast<Terrain>(kind)
               : Terrain::Block;
}

} // namespace

void layInto(Kingdom& kingdom, ContentServer& content, int province, std::string_view sheet) {
    const Value constants = content.sheet("MapPlacementConstants");
    const std::string uid = rowOf(constants, sheet)["MAP_PLACEMENT_DATA"].text();
    const Value placement = rowOf(content.sheet("MapObjectPlacementData"), uid);
    if (uid.empty() || !placement)
        return;
    for (const Value& level : placement["levels"].items()) {
        const std::string blockTiles = level["block_tiles"].text();
        if (blockTiles.empty())
            continue;
        Place origin{province, level["chunk_id"].integer(), level["tile_id"].integer()};
        if (const std::string override = level["position_override"].text(); !override.empty()) {
            const std::string value = placementValue(constants, sheet, override);
            // The override reads "chunk,tile"; without a comma the level's own position stands.
            if (const std::size_t comma = value.find(','); comma != std::string::npos)
                origin = {province, wholeNumber(std::string_view(value).substr(0, comma)),
                          wholeNumber(std::string_view(value).substr(comma + 1))};
        }
        // Offsets are added in staggered units, where a dy of 2 is one row, so a shape stays the
        // same whether its origin column is odd or even.
        const auto [ox, oy] = staggeredOf(origin);
        const Terrain land = landOf(level["terrain_type"].integer());
        std::size_t start = 0;
        while (start <= blockTiles.size()) {
            // The last piece has no comma, so its end is clamped to the length; `start` then
            // passes the length and the loop stops.
            const std::size_t end = std::min(blockTiles.find(',', start), blockTiles.size());
            const std::string_view offset = std::string_view(blockTiles).substr(start, end - start);
            start = end + 1;
            if (offset.empty())
                continue;
            const std::size_t dot = offset.find('.');
            const int dx = wholeNumber(offset.substr(0, dot));
            // An offset reads "dx.dy", and one without a dot moves only along x.
            const int dy = dot == std::string_view::npos ? 0 : wholeNumber(offset.substr(dot + 1));
            if (const std::optional<Place> place = placeOfStaggered(province, ox + dx, oy + dy))
                lay(kingdom, *place, land);
        }
    }
    // Keys read "x:y" with no origin added; a key without a colon is skipped.
    for (const auto& [key, kind] : placement["map_placement"].fields()) {
        const std::string_view xy = key;
        const std::size_t colon = xy.find(':');
        if (colon == std::string_view::npos)
            continue;
        if (const std::optional<Place> place =
                placeOfStaggered(province, wholeNumber(xy.substr(0, colon)), wholeNumber(xy.substr(colon + 1))))
            lay(kingdom, *place, landOf(kind.integer()));
    }
}

} // namespace veldrane::sandbox::MapPlacement
