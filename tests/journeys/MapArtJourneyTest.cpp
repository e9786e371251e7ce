#include "framework/data/SheetConstants.h"
#include "framework/scene/SceneManager.h"
#include "game/city/City.h"
#include "game/world/WorldMapTile.h"
#include "game/world/WorldScene.h"
#include "game/world/controllers/WorldController.h"
#include "support/Journey.h"
#include "support/WorldTaps.h"

#include <gtest/gtest.h>

namespace veldrane {
namespace {

/// The tile that the world map shows at that place, once the map has drawn it there.
Ref<WorldMapTile> shownTile(Journey& journey, int province, int chunk, int tile) {
    Ref<WorldMapTile> shown;
    EXPECT_TRUE(journey.client.runUntil([&] {
        const Ref<WorldScene> world = WorldScene::GetInstance();
        shown = world ? world->getWorldTileById(province, chunk, tile) : Ref<WorldMapTile>();
        return shown && shown->isLoaded && shown->data.exists();
    })) << "the map drew nothing at "
        << province << "." << chunk << "." << tile;
    return shown;
}

TileTerrain landOf(const Ref<WorldMapTile>& tile) {
    return tile->getDataSource()->getTileTerrain(tile->locationId);
}

/// The home province's map carries the content's art: a lake in its south, a rock in the north that the sheet for
/// a province of its width places, and a single blocked tile. The map draws them, and the kingdom agrees: nothing
/// stands on them, and no city may move onto them.
TEST(MapArtJourneyTest, TheHomeProvincesLakeAndRocksStandOnTheMapWhereTheKingdomKeepsThemEmpty) {
    Journey journey;
    ASSERT_TRUE(journey.reachGame());
    journey.screen.tap("nav_scene");
    ASSERT_TRUE(journey.client.runUntil(
        [] { return SceneManager::GetInstance().getActiveSceneName() == WorldScene::GetName(); }));
    const int province = City::current()->map().value_or(TileLocation{}).province_id;
    ASSERT_EQ(province, 1);

    // The player drags the map over to the lake, south of the city.
    WorldScene::GetInstance()->moveMapToTile(province, 7, 205);
    journey.client.advance(1);
    const Ref<WorldMapTile> lake = shownTile(journey, province, 7, 205);
    ASSERT_TRUE(lake);
    const TileTerrain middle = landOf(lake);
    EXPECT_EQ(middle.kind, WorldMapTile::kWater) << "the lake's own tile is not water";
    EXPECT_EQ(middle.texture, "world_lake.png") << "the lake is drawn by its plain image";
    // Two rows north on the map's grid: still lake, drawn as open water.
    const Ref<WorldMapTile> north = shownTile(journey, province, 7, 189);
    ASSERT_TRUE(north);
    EXPECT_EQ(landOf(north).kind, WorldMapTile::kWater);
    EXPECT_EQ(landOf(north).texture, SheetConstants::Get("WORLDART", "TILE_LAKE_CENTER", ""));
    for (const Ref<WorldMapTile>& water : {lake, north}) {
        EXPECT_EQ(water->data.overlay(), WorldMapTileObject::kObjectNone) << "something stands in the lake";
        EXPECT_EQ(water->data.user_id(), 0) << "a city stands in the lake";
        EXPECT_FALSE(takesBuildings(*water)) << "the lake offers to take the city";
    }
    journey.screen.shoot("map_art_lake");

    // The rock of the north, where the sheet for a province three chunks wide puts it, and its neighbours.
    WorldScene::GetInstance()->moveMapToTile(province, 2, 40);
    journey.client.advance(1);
    for (const int tile : {40, 55, 57}) {
        const Ref<WorldMapTile> rock = shownTile(journey, province, 2, tile);
        ASSERT_TRUE(rock);
        EXPECT_EQ(landOf(rock).kind, WorldMapTile::kBlock) << "tile " << tile << " of the rock is open land";
        EXPECT_EQ(rock->data.overlay(), WorldMapTileObject::kObjectNone) << "something stands on the rock";
        EXPECT_FALSE(takesBuildings(*rock));
    }
    journey.screen.shoot("map_art_rock");

    // The single blocked tile that the placement names by its place on the map's grid.
    WorldScene::GetInstance()->moveMapToTile(province, 8, 47);
    journey.client.advance(1);
    const Ref<WorldMapTile> blocked = shownTile(journey, province, 8, 47);
    ASSERT_TRUE(blocked);
    EXPECT_EQ(landOf(blocked).kind, WorldMapTile::kBlock);
    EXPECT_EQ(blocked->data.overlay(), WorldMapTileObject::kObjectNone);
}

} // namespace
} // namespace veldrane
