/*
 * Checks the rules that place things on the world map: how province, chunk and tile ids turn into
 * packed ids and grid coordinates and back, what land a tile has, which places map objects block,
 * and which delegate serves a tile. The later tests build on the grid the earlier ones pin down,
 * in which x counts columns, y counts half rows, and odd columns sit half a row lower. Placement
 * and distance also read records and sheets, so those tests sync a province or define a sheet
 * before they ask.
 */
#include "base/Json.h"
#include "game/world/WorldCoordinates.h"
#include "game/world/WorldMapTile.h"
#include "game/world/WorldUtils.h"
#include "game/world/model/WorldMapTerrain.h"
#include "game/world/placement/MapObjectPlacementData.h"
#include "game/world/tiles/delegates/ArmyTileDelegates.h"
#include "game/world/tiles/delegates/CityTileDelegate.h"
#include "game/world/tiles/delegates/CreatureTileDelegate.h"
#include "game/world/tiles/delegates/PveCityTileDelegate.h"
#include "game/world/tiles/delegates/TileDelegates.h"
#include "game/world/tiles/expansions/TileExpansionDelegates.h"
#include "game/world/tiles/resources/ResourceTileDelegates.h"
#include "support/Records.h"
#include "support/TestClient.h"

#include <fmt/core.h>
#include <gtest/gtest.h>
#include <limits>

namespace veldrane {
namespace {

TEST(WorldLocation, PartsAndIdsAreInverseAndChunkKeysAreNoTiles) {
    for (const auto& parts : {LocationParts{1, 1, 1}, LocationParts{7, 6084, 100}, LocationParts{123456, 3, 55}}) {
        const WorldMapLocation::Id id = WorldMapLocation::IdFromParts(parts.province_id, parts.chunk_id, parts.tile_id);
        EXPECT_EQ(WorldMapLocation::PartsFromId(id), parts);
        // A chunk's key must differ from the id of a tile in it, so that the two cannot be
        // confused.
        EXPECT_NE(WorldMapLocation::ChunkKey(parts.province_id, parts.chunk_id), id);
    }
    // Ids pass 2^32 with the province alone, so they must stay 64-bit all the way.
    EXPECT_GT(WorldMapLocation::IdFromParts(123456, 3, 55), std::int64_t(1) << 40);
    const Value payload = {{"province_id", 4}, {"chunk_id", 9}, {"id", 12}};
    // The payload names its tile by `id` instead of `tile_id`, and the conversion has to accept
    // that form.
    EXPECT_EQ(WorldMapLocation::IdFromLocation(payload), WorldMapLocation::IdFromParts(4, 9, 12));
}

TEST(WorldLocation, TheStaggeredGridRoundTripsAndNeighboursLieWhereTheyShould) {
    TestClient client({.game = true});
    for (const auto& [chunk, tile] : {std::pair{1, 1}, {80, 17}, {200, 100}}) {
        const auto [x, y] = WorldUtils::getTileCoordsVisualXY(chunk, tile);
        EXPECT_EQ(WorldUtils::ConvertXYToTileIds(x, y), (WorldUtils::ChunkAndTile{chunk, tile}));
        // Coordinates may also come as text, and must lead to the same tile as the numbers do.
        EXPECT_EQ(WorldUtils::ConvertXYToTileIds(Value(std::to_string(x)), Value(std::to_string(y))),
                  (WorldUtils::ChunkAndTile{chunk, tile}));
    }
    // Within a column, tiles lie two apart in y, because the odd values between belong to the
    // neighbouring columns. So y - 2 is the next tile north, at a distance of one.
    const WorldUtils::ChunkAndTile north = WorldUtils::ConvertXYToTileIds(4, 8 - 2);
    EXPECT_EQ(WorldMapLocation::GetDistanceBetweenLocations(
                  {1, north.chunk_id, north.tile_id},
                  {1, WorldUtils::ConvertXYToTileIds(4, 8).chunk_id, WorldUtils::ConvertXYToTileIds(4, 8).tile_id}),
              1);
}

/// Every conversion between chunk and tile ids, the map's coordinates and the province's grid agrees with the others,
/// at the edges of chunks and of the province as well as inside them.
TEST(WorldLocation, EveryConversionAgreesAtTheEdgesOfChunksAndOfTheProvince) {
    TestClient client({.game = true});
    struct Case {
        int chunk, tile, x, y;
    };
    // A chunk is 16 tiles wide and 16 rows deep, and a province here is three chunks wide. Chunk
    // 5, tile 17 shows the sum: the chunk starts at x 16, y 32, and the tile is the first of its
    // second row, which adds 2 to y, giving 16 and 34. An odd column adds one more, which is why
    // tile 16 of chunk 1 has y 1.
    const Case cases[] = {
        {1, 1, 0, 0},  {1, 16, 15, 1},  {2, 1, 16, 0},  {1, 241, 0, 30}, {1, 256, 15, 31},
        {4, 1, 0, 32}, {5, 17, 16, 34}, {3, 16, 47, 1}, {7, 241, 0, 94}, {9, 256, 47, 95},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "chunk " << c.chunk << " tile " << c.tile);
        const WorldUtils::ChunkAndTile ids{c.chunk, c.tile};
        EXPECT_EQ(WorldUtils::getTileCoordsVisualXY(c.chunk, c.tile), std::pair(c.x, c.y));
        EXPECT_EQ(WorldUtils::ConvertXYToTileIds(c.x, c.y), ids);
        EXPECT_EQ(WorldUtils::ConvertXYToTileIds(Value(std::to_string(c.x)), Value(std::to_string(c.y))), ids);
        // The province's grid counts whole rows and keeps the half row apart as `offset`: y 31 is
        // row 15 with offset 1, as 15 * 2 + 1 = 31.
        const WorldUtils::ProvinceCoords grid = WorldUtils::getProvinceCoordsFromIDs(c.chunk, c.tile);
        EXPECT_EQ(grid.x, c.x);
        EXPECT_EQ(grid.y * 2 + grid.offset, c.y);
        EXPECT_EQ(WorldUtils::getIDsFromProvinceCoords(grid.x, grid.y, grid.offset), ids);
        EXPECT_EQ(WorldUtils::getCoordinateString(1, c.chunk, c.tile), fmt::format("K:1 X:{} Y:{}", c.x, c.y));
    }
    // Neighbours across a chunk's edge: east of the first chunk's corner lies the second chunk, south the fourth.
    EXPECT_EQ(WorldUtils::ConvertXYToTileIds(15 + 1, 1 - 1), (WorldUtils::ChunkAndTile{2, 1}));
    // From row 31, the last of chunk 1, two half rows south is y 33, the first row of chunk 4. The
    // column stays 15, so the tile is 16.
    EXPECT_EQ(WorldUtils::ConvertXYToTileIds(15, 31 + 2), (WorldUtils::ChunkAndTile{4, 16}));
    // A place beyond the province's east edge is its edge, not a tile of the next row of chunks.
    EXPECT_EQ(WorldUtils::ConvertXYToTileIds(48, 1), (WorldUtils::ChunkAndTile{3, 16}));
    // Column 48 is held to 47, the last column of chunk 3. Left as it is, 48 / 16 = 3 would count
    // one chunk too far and land in chunk 4.
    EXPECT_EQ(WorldUtils::getIDsFromProvinceCoords(48, 0, 0), (WorldUtils::ChunkAndTile{3, 16}));
    // Both searches are placed at the east edge, on columns 47 and 46, where an area that ignored
    // the province's width would run on to column 48.
    for (const WorldUtils::ProvinceCoords& place : WorldUtils::GetTilesInRadius(47, 0, 1, 2))
        EXPECT_LT(place.x, WorldUtils::PROVINCE_WIDTH);
    for (const WorldUtils::ProvinceCoords& place : WorldUtils::GetTilesInGrid(46, 0, 0, 3, 1))
        EXPECT_LT(place.x, WorldUtils::PROVINCE_WIDTH);
    // Only a place where a tile stands has one: off any edge, or between two rows, there is none.
    for (const Case& c : cases)
        EXPECT_EQ(WorldUtils::TileIdsOnGrid(c.x, c.y), (WorldUtils::ChunkAndTile{c.chunk, c.tile}));
    // The first five places lie off the east, west or north edge. The last two are inside, but a
    // tile stands only where x and y are both even or both odd. Unlike ConvertXYToTileIds, this
    // lookup does not move a bad place to the nearest edge.
    for (const auto& [x, y] : {std::pair{48, 0}, std::pair{48, 2}, std::pair{-1, 1}, std::pair{0, -2}, std::pair{1, -1},
                               std::pair{1, 0}, std::pair{0, 1}})
        EXPECT_EQ(WorldUtils::TileIdsOnGrid(x, y), std::nullopt) << x << ", " << y;
}

TEST(WorldLocation, AMarchsDistanceLaysChunksOutByItsProvincesWidth) {
    TestClient client({.game = true});
    syncRecord("Province", "1", {{"chunk_width", 3}});
    // With two chunks to a row, chunk 2 starts at x 16, y 0 and chunk 3 at x 0, y 32. Sixteen
    // diagonal steps cross the 16 columns and 16 of the half rows; the 16 half rows left take
    // eight straight steps, 24 in all.
    syncRecord("Province", "5", {{"chunk_width", 2}});
    // Chunk 3 begins the second row of a province two chunks wide, and stands beside chunk 2 in one three wide.
    EXPECT_EQ(WorldMapLocation::GetDistanceBetweenLocations(LocationParts{5, 2, 1}, LocationParts{5, 3, 1}), 24);
    // Three chunks wide, both chunks start at y 0 and are 16 columns apart, which takes 16 steps.
    EXPECT_EQ(WorldMapLocation::GetDistanceBetweenLocations(LocationParts{1, 2, 1}, LocationParts{1, 3, 1}), 16);
}

TEST(WorldLocation, AFreshRecordBelongsToNobody) {
    TestClient client({.game = true});
    // Only an id is given here, so the fields read below show what a record holds before the
    // server has said anything about the tile.
    const WorldMapTileData record = WorldMapTileData::Create(WorldMapLocation::IdFromParts(1, 2, 3));
    EXPECT_EQ(record.user_id(), 0);
    EXPECT_EQ(record.overlay(), WorldMapTileObject::kObjectNone);
    EXPECT_EQ(WorldMapTileData::GetTileType(record), WorldMapTileData::Type::None);
    // The record can give its place back from the id it was created with.
    EXPECT_EQ(record.locationId(), WorldMapLocation::IdFromParts(1, 2, 3));
}

TEST(WorldTerrain, AKindGivenAsTextIsReadAsANumberOrPlainWithAComplaint) {
    TestClient client{{.game = true}};
    const auto kindOf = [](const Value& terrain) {
        return WorldMapTerrain::Get(
                   Fields(Value{{"province_id", 1}, {"chunk_id", 2}, {"tile_id", 3}, {"terrain", terrain}}))
            .kind;
    };
    EXPECT_EQ(kindOf(WorldMapTile::kForest), WorldMapTile::kForest);
    // Text that holds a number is still used, but logged. Text that holds none falls back to
    // plain, so a bad value cannot leave a tile without a kind.
    client.expectLog("Unexpected terrain value '4', expected a number");
    EXPECT_EQ(kindOf("4"), WorldMapTile::kMountain);
    client.expectLog("Unexpected terrain value 'hills', expected a number");
    EXPECT_EQ(kindOf("hills"), WorldMapTile::kPlain);
}

TEST(WorldPlacement, BlockTilesAreWholeNumberPairs) {
    using Pairs = std::vector<std::pair<int, int>>;
    // Commas part the pairs and a dot parts the two numbers of a pair, so it is no decimal point:
    // 0.10 means 0 and 10, where reading it as a fraction would give 0 and 1. Either number may be
    // negative, and a space before a pair is skipped.
    EXPECT_EQ(MapObjectPlacementData::ParseBlockTiles("0.0,-1.1, 1.-1,0.10"),
              (Pairs{{0, 0}, {-1, 1}, {1, -1}, {0, 10}}));
    EXPECT_EQ(MapObjectPlacementData::ParseBlockTiles(""), Pairs{});
}

TEST(WorldPlacement, ALakeBlocksItsNeighboursByDirectionAndReplacesItsOriginsArt) {
    TestClient client({.game = true});
    // The lookup goes in steps: the province names a placement, the placement's row names the
    // object set, and that set's `levels` hold the objects. A break in this chain would leave the
    // province without the lake.
    syncRecord("Province", "5", {{"map_placement", "plains"}});
    defineSheet("MapPlacementConstants", R"([{"id": 1, "uid": "plains", "MAP_PLACEMENT_DATA": "plains_objects"}])");
    const auto [ox, oy] = WorldUtils::getTileCoordsVisualXY(20, 15);
    // The offset 1.-1 means one column east and one half row up, the neighbour to the north-east.
    // It is worked out through the grid because that neighbour's ids do not follow from adding to
    // the tile's own.
    const WorldUtils::ChunkAndTile placed = WorldUtils::ConvertXYToTileIds(ox + 1, oy - 1);
    defineSheet("MapObjectPlacementData", fmt::format(R"([{{"id": 1, "uid": "plains_objects", "levels": [
                    {{"chunk_id": 20, "tile_id": 15, "block_tiles": "0.0,1.-1", "terrain_type": {},
                      "image_name": "lake_overlay.png"}},
                    {{"chunk_id": 30, "tile_id": 1, "block_tiles": "", "image_name": "unused.png"}},
                    {{"chunk_id": 3, "tile_id": 16, "block_tiles": "0.0", "terrain_type": {},
                      "image_name": "pond_overlay.png"}}]}}])",
                                                      WorldMapTile::kWater, WorldMapTile::kWater));
    const Value origin = {{"province_id", 5}, {"chunk_id", 20}, {"tile_id", 15}};
    // The origin counts as blocked because the lake's list holds 0.0 as well; the block list
    // decides this, not the origin alone.
    EXPECT_EQ(MapObjectPlacementData::GetDataIdByBlockTile(Fields(origin)), WorldMapTile::kWater);
    // The sheet says lake_overlay.png, and the lookup gives the name without its `_overlay` part.
    EXPECT_EQ(MapObjectPlacementData::GetDataByOriginTile(Fields(origin))->image_name, "lake.png");
    const Value other = {{"province_id", 5}, {"chunk_id", placed.chunk_id}, {"tile_id", placed.tile_id}};
    // The neighbour is covered by the lake but is not its origin, so it has no data of its own
    // here. Otherwise the art would be drawn once for each covered tile.
    EXPECT_FALSE(MapObjectPlacementData::GetDataByOriginTile(Fields(other)));
    const auto [bx, by] = WorldUtils::getTileCoordsVisualXY(placed.chunk_id, placed.tile_id);
    // This step undoes the offset 1.-1, so `below` is the lake's origin again. It gives its tile
    // by `id`, a form the direction test has to read too.
    const WorldUtils::ChunkAndTile south = WorldUtils::ConvertXYToTileIds(bx - 1, by + 1);
    const Fields below(Value{{"province_id", 5}, {"chunk_id", south.chunk_id}, {"id", south.tile_id}});
    // The block lies north-east of that tile.
    EXPECT_TRUE(MapObjectPlacementData::IsBlockedByDirection(below, WorldMapTile::kDirNorth));
    // A block to the north-east counts for both directions it lies in, north and east.
    EXPECT_TRUE(MapObjectPlacementData::IsBlockedByDirection(below, WorldMapTile::kDirEast));
    // The tile is itself covered by the lake, yet that does not count as a block to the south or
    // west; only neighbours are looked at.
    EXPECT_FALSE(MapObjectPlacementData::IsBlockedByDirection(below, WorldMapTile::kDirSouth));
    EXPECT_FALSE(MapObjectPlacementData::IsBlockedByDirection(below, WorldMapTile::kDirWest));
    // A pond on the province's east edge: nothing lies east of it or north of it, and it does not block itself.
    const Fields edge(Value{{"province_id", 5}, {"chunk_id", 3}, {"tile_id", 16}});
    EXPECT_EQ(MapObjectPlacementData::GetDataIdByBlockTile(edge), WorldMapTile::kWater);
    // The pond is at x 47, y 1, so its north-east neighbour would be at x 48. Held to the edge as
    // ConvertXYToTileIds does, that place would be the pond's own tile, and the pond would block
    // itself. A place off the map has to count as no neighbour.
    EXPECT_FALSE(MapObjectPlacementData::IsBlockedByDirection(edge, WorldMapTile::kDirEast));
    EXPECT_FALSE(MapObjectPlacementData::IsBlockedByDirection(edge, WorldMapTile::kDirNorth));
}

TEST(WorldLocation, IdsFromASpoiltAnswerLandOnTheMapWithoutOverflow) {
    // Ids count from one, so turning them into coordinates takes one away, and the lowest int has
    // no room for that: signed overflow is undefined behaviour. The ids must be brought into range
    // before the subtraction.
    constexpr int lowest = std::numeric_limits<int>::min();
    EXPECT_EQ(WorldUtils::getTileCoordsVisualXY(lowest, lowest), WorldUtils::getTileCoordsVisualXY(1, 1));
    // Zero and small negative ids would not overflow, but they name no tile either, so they too
    // become chunk 1 and tile 1.
    EXPECT_EQ(WorldUtils::getTileCoordsVisualXY(0, -5), WorldUtils::getTileCoordsVisualXY(1, 1));
    const WorldUtils::XY corner = WorldUtils::getChunkCoords(lowest);
    EXPECT_EQ(corner.x, 0);
    EXPECT_EQ(corner.y, 0);
}

TEST(WorldDelegates, TheFactoryTakesTheFirstTestThatHolds) {
    TestClient client({.game = true});
    using namespace WorldMapTileObject;
    // Builds a tile with no scene behind it and returns the address of the delegate chosen. The
    // tile is gone once the call returns, but the address stays good because the delegates are
    // shared single instances, which also lets the test compare by address.
    const auto delegateOf = [](const Value& fields) -> const WorldTileDelegate* {
        const auto tile = make<WorldMapTile>(WorldMapLocation::IdFromParts(1, 2, 3), Weak<WorldSceneBase>());
        tile->data = WorldMapTileData::Create(tile->locationId, fields);
        return &TileDelegateFactory::getDelegate(*tile);
    };
    struct Case {
        Value fields;
        const WorldTileDelegate* expected;
    };
    // The order of the factory's tests shows where fields overlap. An army on a tile with a
    // resource level goes to the resource delegate, and to the army delegate only without that
    // level. An expansion with the same level still gets the expansion delegate, so its test has
    // to come before the resource one. A private tile marked to be ignored is served as an empty
    // tile.
    const Case cases[] = {
        {Value::map(), &BasicTileDelegate::GetInstance()},
        {{{"overlay", kObjectCity}}, &CityTileDelegate::GetInstance()},
        {{{"overlay", kObjectCreature}}, &CreatureTileDelegate::GetInstance()},
        {{{"overlay", kObjectArmy}, {"r_level", 2}}, &ResourceTileDelegate::GetInstance()},
        {{{"overlay", kObjectArmy}}, &ArmyTileDelegate::GetInstance()},
        {{{"overlay", kObjectResourceTileExpansion}, {"r_level", 2}}, &ResourceTileExpansionDelegate::GetInstance()},
        {{{"overlay", kObjectPveCity}}, &PveCityTileDelegate::GetInstance()},
        {{{"overlay", WorldUtils::kObjectDigSiteV1}}, &DiggingSiteDelegate::GetInstance()},
        {{{"private_tile_id", 9}, {"ignore_private_tile_obj", true}}, &BasicTileDelegate::GetInstance()},
    };
    for (const Case& test : cases)
        EXPECT_EQ(delegateOf(test.fields), test.expected) << json::encode(test.fields);
}

} // namespace
} // namespace veldrane
