#include "TileFixture.h"
#include "framework/data/StaticRegistry.h"
#include "game/world/tiles/SuperWonderTerrain.h"
#include "game/world/tiles/TileConstants.h"
#include "game/world/tiles/delegates/ArmyTileDelegates.h"
#include "game/world/tiles/delegates/PveCityTileDelegate.h"
#include "game/world/tiles/delegates/RuinControlPointDelegate.h"
#include "platform/scenegraph/graph/Node.h"

namespace veldrane {
namespace {

using namespace WorldMapTileObject;

class TileKindsTest : public TileFixture {};

TEST_F(TileKindsTest, ASpritePveCityKeepsItsIdleLookWhateverItsMode) {
    answerTiles({{50, {{"overlay", kObjectPveCity}, {"object_id", 4}, {"troops", Value{{"a", 10}}}}}});
    const Ref<WorldMapTile> shown = tile(50);
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->delegate, &PveCityTileDelegate::GetInstance());
    WorldTileDelegate::PlayAttack(*shown, Vector2f{1, 1});
    client.advance(0.5);
    EXPECT_TRUE(WorldTileDelegate::findChild(*shown, "character"));
    EXPECT_EQ(shown->pve_city["mode"_k].integer(), WorldMapTile::kCreatureDefending);
    EXPECT_FALSE(shown->timers.contains("pve_city.timer"));
}

TEST_F(TileKindsTest, OccupiedTilesTellWhoseTheyAreAndAnOwnCampWithoutItsArmyShowsTerrain) {
    syncRecord("army", "1.5", {{"id", 5}});
    answerTiles({{51, {{"overlay", kObjectArmy}, {"user_id", 1}, {"empire_id", 1}, {"army_id", 5}}},
                 {52, {{"overlay", kObjectArmy}, {"user_id", 1}, {"empire_id", 1}, {"army_id", 6}}},
                 {53,
                  {{"overlay", kObjectArmy},
                   {"r_level", 2},
                   {"resource_tile_data_uid", "rtd_food"},
                   {"user_id", 77},
                   {"empire_id", 77},
                   {"army_id", 8}}}});
    EXPECT_EQ(tile(51)->delegate, &ArmyTileDelegate::GetInstance());
    EXPECT_TRUE(tile(51)->terrain_overlay_node);
    EXPECT_FALSE(tile(52)->terrain_overlay_node);
    EXPECT_EQ(tile(53)->tint, TileConstants::kColorLightRed);
}

TEST_F(TileKindsTest, AControlPointOutOfSightShowsOnlyItsTerrain) {
    client.expectLog("Cannot find ruin with ID 99");
    answerTiles({{54, {{"overlay", kObjectRuinControlPoint}, {"ruin_data_id", 99}, {"visible", true}}}});
    EXPECT_EQ(tile(54)->delegate, &RuinControlPointDelegate::GetInstance());
    EXPECT_TRUE(tile(54)->transientNodes.empty());
}

TEST(SuperWonderTerrainTable, LayersComeFromTheSheetsPrefixListsWithTheirCountsAndRadii) {
    TestClient client{{.game = true}};
    client.writeContent("sheets/WorldArtSheetConstants.json",
                        R"({"SUPER_WONDER_FOREST_PREFIX": " grove , thicket,glade ", "grove_COUNT": "3",
                            "thicket_COUNT": "x", "SUPER_WONDER_FOREST_RADIUS_2": "4"})");
    StaticRegistry::GetInstance().loadSheets();
    EXPECT_TRUE(SuperWonderTerrain::GetInstance().FOREST_AREA.empty());
    SuperWonderTerrain::BuildSuperWonderTerrainTable();
    const auto& forest = SuperWonderTerrain::GetInstance().FOREST_AREA;
    ASSERT_EQ(forest.size(), 3u);
    EXPECT_EQ(forest[0].prefix, "grove");
    EXPECT_EQ(forest[0].image_num, 3);
    EXPECT_EQ(forest[1].image_num, 0);
    EXPECT_FALSE(forest[0].radius);
    EXPECT_EQ(forest[1].radius, 4);
    EXPECT_TRUE(SuperWonderTerrain::GetInstance().OUTER_AREA.empty());
    SuperWonderTerrain::BuildSuperWonderTerrainTable();
    EXPECT_EQ(SuperWonderTerrain::GetInstance().FOREST_AREA.size(), 3u);
}

} // namespace
} // namespace veldrane
