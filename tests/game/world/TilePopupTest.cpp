#include "TileFixture.h"
#include "framework/engine/Localizator.h"

namespace veldrane {
namespace {

class TilePopupTest : public TileFixture {
protected:
    void choose(int id) {
        world->selectTile(tile(id));
        client.frames(2);
    }
};

/// An empty tile offers to camp on any land that an army can stand on, and to move the city or to build there only
/// where a city could stand.
TEST_F(TilePopupTest, AnEmptyTileOffersOnlyWhatItsLandTakes) {
    struct Case {
        int terrain;
        bool camp;
        bool build;
    };
    const Case cases[] = {{WorldMapTile::kWater, false, false}, {WorldMapTile::kPlain, true, true},
                          {WorldMapTile::kForest, true, true},  {WorldMapTile::kMountain, true, false},
                          {WorldMapTile::kHills, true, true},   {WorldMapTile::kSwamp, true, true},
                          {WorldMapTile::kBlock, false, false}};
    std::vector<std::pair<int, Value>> tiles;
    for (const Case& each : cases)
        tiles.emplace_back(40 + each.terrain, Value{{"overlay", 0}, {"terrain", each.terrain}});
    answerTiles(tiles);
    for (const Case& each : cases) {
        SCOPED_TRACE(each.terrain);
        ASSERT_TRUE(tile(40 + each.terrain));
        choose(40 + each.terrain);
        ASSERT_TRUE(screen.isOpen("v_world_tile_popup.rml"));
        EXPECT_EQ(screen.text("terrain"), localize("terrain_kind_" + std::to_string(each.terrain)));
        EXPECT_EQ(screen.isVisible("encamp_btn"), each.camp);
        EXPECT_EQ(screen.isVisible("teleport_btn"), each.build);
        EXPECT_EQ(screen.isVisible("expansion_btn"), each.build);
        EXPECT_FALSE(screen.isVisible("territory_btn")) << "the player has no alliance";
        EXPECT_TRUE(screen.isVisible("bookmark_btn"));
        screen.tap("close_btn");
        client.frames(2);
    }
}

} // namespace
} // namespace veldrane
