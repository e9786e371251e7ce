/*
 * Settles the land kind of a tile and the texture that goes with it. The first positive kind wins:
 * the record's own `terrain`, then the caller's `land`, then one drawn from the tile's position.
 * Texture names are read from the sheet into a runtime cache, so a changed sheet shows only after
 * BuildCache runs again.
 */
#include "game/world/model/WorldMapTerrain.h"

#include "base/Log.h"
#include "base/Runtime.h"
#include "framework/data/Fields.h"
#include "framework/data/SheetConstants.h"
#include "game/world/WorldMapTile.h"
#include "game/world/WorldUtils.h"
#include "platform/scenegraph/map/PositionHash.h"

#include <map>

namespace veldrane::WorldMapTerrain {

namespace {

struct TextureCache {
    std::map<int, std::string> byKind;
};

constexpr std::pair<int, std::string_view> kTextureKeys[] = {
    {WorldMapTile::kPlain, "TILE_PLAIN_1"},       {WorldMapTile::kForest, "TILE_FOREST_1"},
    {WorldMapTile::kMountain, "TILE_MOUNTAIN_1"}, {WorldMapTile::kHills, "TILE_HILLS_1"},
    {WorldMapTile::kSwamp, "TILE_SWAMP_1"},       {WorldMapTile::kWater, "TILE_WATER_1"},
    {WorldMapTile::kBlock, "TILE_BLOCK_1"},
};

/// Land kinds come in patches: the kind is drawn for a cell of 4 by 4 tiles, and a few tiles in each differ.
int kindAt(int x, int y, int province) {
    // Integer division gives columns 4 to 7 the same cell, 1, so their tiles share this roll.
    const std::uint64_t patch = scenegraph::PositionHash(x / 4, y / 4, province, 11) % 100;
    const std::uint64_t single = scenegraph::PositionHash(x, y, province, 12) % 100;
    // A single roll below 20 replaces the patch roll and, being below 62 too, makes the tile
    // plain. With patch 88, a tile that rolls 45 becomes hills, while one that rolls 7 becomes
    // plain.
    const std::uint64_t roll = single < 20 ? single : patch;
    if (roll < 62)
        return WorldMapTile::kPlain;
    if (roll < 84)
        return WorldMapTile::kForest;
    if (roll < 93)
        return WorldMapTile::kHills;
    return WorldMapTile::kMountain;
}

} // namespace

void BuildCache() {
    TextureCache& cache = Runtime::get<TextureCache>();
    cache.byKind.clear();
    for (const auto& [kind, key] : kTextureKeys)
        cache.byKind[kind] = SheetConstants::Get("WORLDART", key, "");
}

TileTerrain Get(const Fields& record, std::optional<int> land) {
    TextureCache& cache = Runtime::get<TextureCache>();
    // Every kind gets an entry, even one with an empty name, so the cache is filled only once
    // here.
    if (cache.byKind.empty())
        BuildCache();
    int kind = 0;
    if (const Value given = record.field("terrain"_k); given.isNumber()) {
        kind = given.integer();
    } else if (given.isPresent()) {
        log::critical("Unexpected terrain value '%s', expected a number", given);
        kind = given.optionalNumber() ? given.integer() : WorldMapTile::kPlain;
    }
    // Zero or less counts as not given, for the record and for `land` alike.
    if (kind <= 0 && land)
        kind = *land;
    if (kind <= 0) {
        const int tileId = record.has("tile_id"_k) ? record.integer("tile_id"_k) : record.integer("id"_k);
        const WorldUtils::ProvinceCoords grid =
            WorldUtils::getProvinceCoordsFromIDs(record.integer("chunk_id"_k), tileId);
        // The draw depends only on position and province, so a tile keeps its land from call to
        // call.
        kind = kindAt(grid.x, grid.y, record.integer("province_id"_k));
    }
    const auto texture = cache.byKind.find(kind);
    // A kind without a texture entry is still returned, with an empty name.
    return {kind, texture == cache.byKind.end() ? std::string() : texture->second};
}

} // namespace veldrane::WorldMapTerrain
