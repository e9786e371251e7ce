#include "TileFixture.h"
#include "framework/engine/Localizator.h"
#include "game/app/Globals.h"
#include "game/military/marches/WorldMapArmyGlobals.h"
#include "game/military/marches/formation/FormationScene.h"
#include "game/military/marches/formation/MarchDelegate.h"
#include "game/world/commands/WorldRadialMenu.h"

#include <algorithm>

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
        // What the popup says of why the land takes neither, where it does not.
        const char* note;
    };
    const Case cases[] = {{WorldMapTile::kWater, false, false, "world_tile_land_water"},
                          {WorldMapTile::kPlain, true, true, ""},
                          {WorldMapTile::kForest, true, true, ""},
                          {WorldMapTile::kMountain, true, false, "world_tile_land_mountain"},
                          {WorldMapTile::kHills, true, true, ""},
                          {WorldMapTile::kSwamp, true, true, ""},
                          {WorldMapTile::kBlock, false, false, "world_tile_land_impassable"}};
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
        EXPECT_EQ(screen.isVisible("land_note"), *each.note != 0);
        if (*each.note) {
            EXPECT_EQ(screen.text("land_note"), localize(each.note));
            screen.shoot("tile_popup_land_" + std::to_string(each.terrain));
        }
        EXPECT_FALSE(screen.isVisible("wonder_note"));
        screen.tap("close_btn");
        client.frames(2);
    }
}

/// Open land about the wonder takes no city and no building; its popup says so, where it only left the two out.
TEST_F(TilePopupTest, OpenLandAboutTheWonderSaysWhyItOffersNoTeleportOrBuilding) {
    // The wonder stands in the middle of the fixture's chunk, row 7 and column 7 of its sixteen by sixteen tiles.
    syncRecord("Province", std::to_string(kProvince), {{"wonder_chunk_id", kChunk}, {"wonder_tile_id", 7 * 16 + 8}});
    answerTiles({{8 * 16 + 9, Value{{"overlay", 0}, {"terrain", WorldMapTile::kPlain}}},
                 {1 * 16 + 8, Value{{"overlay", 0}, {"terrain", WorldMapTile::kPlain}}}});
    ASSERT_TRUE(tile(8 * 16 + 9) && tile(8 * 16 + 9)->inWonderArea());
    ASSERT_TRUE(tile(1 * 16 + 8) && !tile(1 * 16 + 8)->inWonderArea());

    choose(8 * 16 + 9);
    ASSERT_TRUE(screen.isOpen("v_world_tile_popup.rml"));
    EXPECT_FALSE(screen.isVisible("teleport_btn"));
    EXPECT_FALSE(screen.isVisible("expansion_btn"));
    EXPECT_TRUE(screen.isVisible("encamp_btn")) << "an army may still camp there";
    EXPECT_TRUE(screen.isVisible("wonder_note")) << "nothing said why Teleport and Build here are missing";
    EXPECT_EQ(screen.text("wonder_note"), localize("world_tile_wonder_ground"));
    screen.tap("close_btn");
    client.frames(2);

    choose(1 * 16 + 8);
    ASSERT_TRUE(screen.isOpen("v_world_tile_popup.rml"));
    EXPECT_TRUE(screen.isVisible("teleport_btn"));
    EXPECT_FALSE(screen.isVisible("wonder_note"));
}

/// A camp's menu: the player's own army is called home, an ally's camp only names its owner, and any other camp is
/// attacked by camping on its tile, a march that counts as an attack.
TEST_F(TilePopupTest, AForeignCampIsAttackedByAMarchThatCampsOnItsTile) {
    SharedAlliance::GetInstance().g_alliance = Value{{"alliance_id", 7}};
    const auto camp = [](int user, int alliance) {
        return Value{{"overlay", WorldMapTileObject::kObjectArmy},
                     {"user_id", user},
                     {"empire_id", user},
                     {"army_id", 4},
                     {"alliance_id", alliance}};
    };
    syncRecord("army", "1.4", {{"id", 4}, {"state", "busy"}, {"type", "encamp"}});
    answerTiles({{60, camp(1, 7)}, {61, camp(77, 7)}, {62, camp(78, 8)}});
    const auto captions = [&](int id) {
        std::vector<std::string> texts;
        for (const RadialMenuItem& item : WorldRadialMenu::ItemsForTile(tile(id)))
            texts.push_back(item.text);
        return texts;
    };
    EXPECT_EQ(captions(60), std::vector<std::string>{"radial_recall"});
    EXPECT_EQ(captions(61), std::vector<std::string>{"radial_info"}) << "an ally's camp";
    ASSERT_EQ(captions(62), std::vector<std::string>{"radial_attack"});

    WorldRadialMenu::ItemsForTile(tile(62)).front().on_click();
    client.advance(0.5);
    const Ref<FormationScene> formation =
        SceneManager::GetInstance().getScene(FormationScene::kName).as<FormationScene>();
    ASSERT_TRUE(formation && formation->getDelegate());
    EXPECT_EQ(formation->getDelegate()->army_type, WorldMapArmyGlobals::type::ENCAMP);
    EXPECT_TRUE(formation->getDelegate()->attack_intended) << "the tile is held, so the camp is an attack";
    EXPECT_EQ(formation->getDelegate()->tile->tile_id(), 62);
}

/// A resource tile's menu: the player's own army there is called home, an ally's is left to gather, a stranger's is
/// fought, and only a free tile is gathered on.
TEST_F(TilePopupTest, AHeldResourceTileIsFoughtForNotGatheredOn) {
    SharedAlliance::GetInstance().g_alliance = Value{{"alliance_id", 7}};
    const auto resource = [](int user, int alliance, bool mine = false) {
        Value tile{{"r_level", 2}, {"resource_tile_data_uid", "rtd_food"}, {"r_amount", 5000}};
        // A mine is a map object's resource and keeps its own overlay while an army gathers there.
        if (mine) {
            tile.set("overlay", WorldMapTileObject::kObjectCustomResource);
            tile.set("object_id", 5);
        }
        if (user > 0) {
            if (!mine)
                tile.set("overlay", WorldMapTileObject::kObjectArmy);
            tile.set("user_id", user);
            tile.set("empire_id", user);
            tile.set("army_id", 5);
            tile.set("alliance_id", alliance);
        }
        return tile;
    };
    syncRecord("army", "1.5", {{"id", 5}, {"state", "busy"}, {"type", "gather"}});
    answerTiles({{63, resource(1, 7)},
                 {64, resource(77, 7)},
                 {65, resource(78, 8)},
                 {66, resource(0, 0)},
                 {67, resource(1, 7, true)},
                 {68, resource(77, 7, true)},
                 {69, resource(78, 8, true)},
                 {70, resource(0, 0, true)}});
    const auto captions = [&](int id) {
        std::vector<std::string> texts;
        for (const RadialMenuItem& item : WorldRadialMenu::ItemsForTile(tile(id)))
            texts.push_back(item.text);
        return texts;
    };
    EXPECT_EQ(captions(63), (std::vector<std::string>{"radial_recall", "radial_info"})) << "the player's own";
    EXPECT_EQ(captions(64), (std::vector<std::string>{"radial_info"})) << "an ally's";
    EXPECT_EQ(captions(65), (std::vector<std::string>{"radial_attack", "radial_info"})) << "a stranger's";
    EXPECT_EQ(captions(66), (std::vector<std::string>{"radial_gather", "radial_info"})) << "a free tile";
    EXPECT_EQ(captions(67), (std::vector<std::string>{"radial_recall", "radial_info"})) << "the player's own mine";
    EXPECT_EQ(captions(68), (std::vector<std::string>{"radial_info"})) << "an ally's mine";
    EXPECT_EQ(captions(69), (std::vector<std::string>{"radial_attack", "radial_scout", "radial_info"}))
        << "a stranger's mine";
    EXPECT_EQ(captions(70), (std::vector<std::string>{"radial_gather"})) << "a free mine";
}

} // namespace
} // namespace veldrane
