/*
 * Feeds the map tiles of several kinds, as a chunk answer would, and checks which delegate takes
 * each one and which nodes it puts on the tile: PvE cities as sprites or prefabs, army camps, ruin
 * control points, and the terrain table around the super wonder. Sheets and the settings on the
 * variant singletons are changed before answerTiles, because the tiles are drawn from them at that
 * point. Time is then moved by client.advance, often by a further half second so that a changed
 * mode reaches the nodes. Nodes are looked up afresh through the tile, as a redraw may replace
 * them.
 */
#include "TileFixture.h"
#include "framework/data/StaticRegistry.h"
#include "framework/render/prefabs/SceneObject.h"
#include "game/world/controllers/WorldSceneUtils.h"
#include "game/world/model/WorldMapObjects.h"
#include "game/world/scene/WorldSceneBase.h"
#include "game/world/tiles/SuperWonderTerrain.h"
#include "game/world/tiles/TileConstants.h"
#include "game/world/tiles/delegates/ArmyTileDelegates.h"
#include "game/world/tiles/delegates/CreatureTileDelegate.h"
#include "game/world/tiles/delegates/PveCityTileDelegate.h"
#include "game/world/tiles/delegates/RuinControlPointDelegate.h"
#include "platform/app/ServerTime.h"
#include "platform/scenegraph/graph/Node.h"
#include "platform/scenegraph/graph/SpriteNode.h"
#include "platform/scenegraph/graph/TextNode.h"
#include "platform/scenegraph/prefab/PrefabComponent.h"
#include "support/Records.h"

namespace veldrane {
namespace {

using namespace WorldMapTileObject;

class TileKindsTest : public TileFixture {};

TEST_F(TileKindsTest, ASpritePveCityKeepsItsIdleLookWhateverItsMode) {
    answerTiles({{50, {{"overlay", kObjectPveCity}, {"object_id", 4}, {"troops", Value{{"a", 10}}}}}});
    const Ref<WorldMapTile> shown = tile(50);
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->delegate, &PveCityTileDelegate::GetInstance());
    // The attack changes the mode in the tile's data but not the look: the sprite stays and no
    // timer is started, so nothing moves the mode on from defending.
    WorldTileDelegate::PlayAttack(*shown, Vector2f{1, 1});
    client.advance(0.5);
    EXPECT_TRUE(WorldTileDelegate::findChild(*shown, "character"));
    EXPECT_EQ(shown->pve_city["mode"_k].integer(), WorldMapTile::kCreatureDefending);
    EXPECT_FALSE(shown->timers.contains("pve_city.timer"));
}

TEST_F(TileKindsTest, APveCitysNamePlateIsTheScenesSharedPlateHiddenUnderItsName) {
    answerTiles({{50, {{"overlay", kObjectPveCity}, {"object_id", 4}, {"troops", Value{{"a", 10}}}}}});
    const Ref<WorldMapTile> shown = tile(50);
    ASSERT_TRUE(shown);
    const Ref<scenegraph::SpriteNode> plate =
        WorldTileDelegate::findChild(*shown, TileConstants::kNameBackgroundOverlayCreatureName)
            .as<scenegraph::SpriteNode>();
    ASSERT_TRUE(plate);
    const Ref<WorldSceneBase> scene = shown->scene.lock();
    ASSERT_TRUE(scene);
    // Comparing the sprite itself, not just its image name, makes sure that plates share the
    // scene's one sprite and none is loaded per tile.
    EXPECT_EQ(plate->getSprite(), scene->getSharedSprite("wm_name_plate.png"));
    // The plate hangs from the layer under the texts, so the city's name is drawn over it.
    EXPECT_EQ(plate->getParent(), WorldTileDelegate::getOverlayUnderTextNode(*shown).get());
    EXPECT_EQ(plate->getPosition(), Vector3f(0, -23, 0));
}

/// A PvE city drawn as a prefab, one whose definition asks for combat animations, and an army to rescue.
class PrefabPveCityTest : public TileKindsTest {
protected:
    // The base fixture has already entered the map, but no tile is drawn yet, so these sheets are
    // in place in time. A map object leads through ref_uid to its combat object, and that one's
    // ref_uid leads either to a PvE city definition or to an army recruit. Object 4 ends at a city
    // with show_combat_anim, object 5 at captives to rescue. The tint "banner:3" names a driven
    // key and the time at which it rests.
    PrefabPveCityTest() {
        defineSheet("WorldMapObjects", R"([
            {"id": 4, "uid": "wmo_fort", "ref_uid": "wmc_fort", "display_name": "pve_city_bandits_name",
             "tile_image": "pve_fortress.qdpf"},
            {"id": 5, "uid": "wmo_captives", "ref_uid": "wmc_captives", "display_name": "pve_city_bandits_name",
             "tile_image": "pve_fortress.qdpf"}])");
        defineSheet("WorldMapCombatObjects", R"([
            {"id": 4, "uid": "wmc_fort", "ref_uid": "pvecity_fort", "anim_format": "prefab", "idle": "",
             "tint": "banner:3", "node_scale": 2},
            {"id": 5, "uid": "wmc_captives", "ref_uid": "recruit_captives", "anim_format": "prefab"}])");
        defineSheet("PveCityDefinition", R"([{"id": 1, "uid": "pvecity_fort", "show_combat_anim": true}])");
        defineSheet("ArmyRecruitData", R"([{"id": 1, "uid": "recruit_captives"}])");
    }

    static Value pveCity(int object, int troops) {
        return {{"overlay", kObjectPveCity}, {"object_id", object}, {"troops", Value{{"a", troops}}}};
    }
    // Gives null while the overlay or its prefab is not there, so tests check it before use. The
    // tile itself must exist, as it is read without a check.
    Ref<scenegraph::PrefabComponent> prefabOf(int id) const {
        const Ref<SceneObject> overlay = WorldTileDelegate::getTerrainOverlayObject(*tile(id), "pve_fortress.qdpf");
        const Ref<scenegraph::Node> prefab = overlay ? overlay->getPrefab() : nullptr;
        return prefab ? prefab->getPrefabComponent() : nullptr;
    }
};

TEST_F(PrefabPveCityTest, WithCombatAnimationsOnAFortDefendsFallsAndLiesAsARuin) {
    PveCityTileDelegateVariant::GetInstance().USE_COMBAT_ANIMATION = true;
    // No troops are left, but death_time lies 600 seconds ahead. The fort therefore stands in its
    // idle look until an attack sets off its fall.
    Value fallen = pveCity(4, 0);
    fallen.set("death_time", serverTime() + 600);
    answerTiles({{50, fallen}});
    client.advance(0.5);
    ASSERT_TRUE(prefabOf(50));
    EXPECT_TRUE(prefabOf(50)->isDrivenKeyPlaying("idle"));
    EXPECT_EQ(prefabOf(50)->getDrivenKeyTime("banner"), 3);
    EXPECT_EQ(tile(50)->terrain_overlay_node->getScale(), Vector3f(2, 2, 2));

    WorldTileDelegate::PlayAttack(*tile(50), Vector2f{1, 0});
    client.advance(0.5);
    ASSERT_TRUE(prefabOf(50));
    EXPECT_TRUE(prefabOf(50)->isDrivenKeyPlaying("damage"));
    // An attack along {1, 0} ends as StandardRotation(0, 1): the two parts of the direction are
    // passed in swapped order.
    EXPECT_EQ(tile(50)->terrain_overlay_node->getRotation(), CreatureTileDelegate::StandardRotation(0, 1));
    // This is 9.5 seconds after the attack. The mode has just turned to dying, and the prefab
    // shows it after the next half second, when the "dead" key plays.
    client.advance(9);
    EXPECT_EQ(tile(50)->pve_city["mode"_k].integer(), WorldMapTile::kCreatureDying);
    client.advance(0.5);
    EXPECT_TRUE(prefabOf(50)->isDrivenKeyPlaying("dead"));
    // 16 seconds after the attack the mode is corpse. The next half second takes the prefab off
    // the tile and leaves no timer behind.
    client.advance(6);
    EXPECT_EQ(tile(50)->pve_city["mode"_k].integer(), WorldMapTile::kCreatureCorpse);
    client.advance(0.5);
    EXPECT_FALSE(tile(50)->terrain_overlay_node);
    EXPECT_FALSE(WorldTileDelegate::hasTimer(*tile(50), "pve_city.timer"));
}

TEST_F(PrefabPveCityTest, WithoutCombatAnimationsAFortStaysAsDrawnAndARescueTargetStillRunsItsModes) {
    answerTiles({{50, pveCity(4, 0)}, {51, pveCity(5, 10)}});
    client.advance(0.5);
    // The fort may have no prefab component here, so its absence passes too; what matters is that
    // "idle" is not playing.
    EXPECT_FALSE(prefabOf(50) && prefabOf(50)->isDrivenKeyPlaying("idle"));
    ASSERT_TRUE(prefabOf(51));
    EXPECT_FALSE(prefabOf(51)->isDrivenKeyPlaying("idle"));
    // The captives' combat object has no tint, so the banner key stays at 0 instead of the fort's
    // 3.
    EXPECT_EQ(prefabOf(51)->getDrivenKeyTime("banner"), 0);

    WorldTileDelegate::PlayAttack(*tile(50), Vector2f{1, 0});
    WorldTileDelegate::PlayAttack(*tile(51), Vector2f{1, 0});
    client.advance(0.5);
    // The same attack starts a timer on the rescue target alone. Its modes run on without a
    // "damage" animation.
    EXPECT_FALSE(WorldTileDelegate::hasTimer(*tile(50), "pve_city.timer"));
    EXPECT_TRUE(WorldTileDelegate::hasTimer(*tile(51), "pve_city.timer"));
    EXPECT_FALSE(prefabOf(51)->isDrivenKeyPlaying("damage"));
    client.advance(9.5);
    // Ten seconds after the attack the target is idle again, its 10 troops still standing.
    EXPECT_EQ(tile(51)->pve_city["mode"_k].integer(), WorldMapTile::kCreatureIdle);
}

TEST_F(PrefabPveCityTest, TheGlowPlaysTheTintsKeyOneStepOnAndRestsOnItsValue) {
    PveCityTileDelegateVariant::GetInstance().USE_COMBAT_ANIMATION = true;
    answerTiles({{50, pveCity(4, 10)}});
    client.advance(0.5);
    const Ref<scenegraph::PrefabComponent> prefab = prefabOf(50);
    ASSERT_TRUE(prefab);
    // The glow moves the tint's own key from its resting time of 3 towards 4, so after 0.4 seconds
    // it lies between the two. Switching it off stops the key and puts it back at 3. No separate
    // glow node is added, unlike what a lookup for "glow" might suggest.
    tile(50)->delegate->glowWorldMapObject(*tile(50), "pve_fortress.qdpf", true);
    EXPECT_TRUE(prefab->isDrivenKeyPlaying("banner"));
    client.advance(0.4);
    EXPECT_GT(*prefab->getDrivenKeyTime("banner"), 3);
    EXPECT_LE(*prefab->getDrivenKeyTime("banner"), 4);
    tile(50)->delegate->glowWorldMapObject(*tile(50), "pve_fortress.qdpf", false);
    EXPECT_FALSE(prefab->isDrivenKeyPlaying("banner"));
    EXPECT_EQ(prefab->getDrivenKeyTime("banner"), 3);
    EXPECT_FALSE(WorldTileDelegate::findChild(*tile(50), "glow"));
}

TEST_F(PrefabPveCityTest, APrefabNamePlateTakesThePlaceOfTheSpritePlateWhereTheBuildLoadsOne) {
    PveCityTileDelegateVariant& variant = PveCityTileDelegateVariant::GetInstance();
    variant.kUsePrefabNameplates = true;
    variant.kPrefabNameplateName = "world_resource_nameplate.qdpf";
    // The hook below holds this cache by reference, so it has to outlive every draw that may call
    // the hook.
    WorldSceneUtils::NameplateCache cache;
    // Set before the tiles are answered, since the plate is built while a tile is drawn. The hook
    // receives the objects already looked up for the tile, here the fort's.
    variant.loadPrefabNameplate = [&cache](const PveCityTileDelegate&, WorldMapTile& shown,
                                           const TileCombatObjects& objects) {
        PveCityTileDelegate::addPrefabNameplate(shown, WorldTileDelegate::getOverlayUnderTextNode(shown), "<b>Fort</b>",
                                                ColorB{20, 30, 40, 255}, 1.5, 10, cache);
        EXPECT_EQ(objects.object->uid(), "wmo_fort");
    };
    answerTiles({{50, pveCity(4, 10)}});
    client.advance(0.5);
    // Both the sprite plate and the separate name text are left out, because the prefab carries
    // the name itself. Otherwise it would show twice.
    EXPECT_FALSE(WorldTileDelegate::findChild(*tile(50), TileConstants::kNameBackgroundOverlayCreatureName));
    EXPECT_FALSE(WorldTileDelegate::findChild(*tile(50), "pve_city_name"));
    const Ref<SceneObject> plate = WorldTileDelegate::findObject(*tile(50), "nameplate_obj");
    ASSERT_TRUE(plate && plate->getPrefab());
    EXPECT_EQ(plate->getNode()->getParent(), WorldTileDelegate::getOverlayUnderTextNode(*tile(50)).get());
    EXPECT_EQ(plate->getNode()->getScale(), Vector3f(1.5, 1.5, 1.5));
    EXPECT_EQ(plate->findNode("top_text").as<scenegraph::TextNode>()->getText(), "<b>Fort</b>");
    EXPECT_EQ(plate->findNode("top_nameplate_bg")->getColor(), ColorB(20, 30, 40, 255));
    // Adding the plate also fills the cache that was passed in.
    EXPECT_TRUE(cache.measured);
}

TEST_F(TileKindsTest, OccupiedTilesTellWhoseTheyAreAndAnOwnCampWithoutItsArmyShowsTerrain) {
    // Only army 5 is known to the client. Tile 51 belongs to it and shows a camp, while tile 52
    // names the player's army 6, which has no record, and stays bare terrain. Tile 53 is held by
    // another empire and is tinted light red.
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
    // The missing definition is reported in the log, so the message has to be expected before the
    // tile is drawn. The tile is marked visible, but without a definition it gets no nodes of its
    // own.
    client.expectLog("Cannot find ruin with ID 99");
    answerTiles({{54, {{"overlay", kObjectRuinControlPoint}, {"ruin_data_id", 99}, {"visible", true}}}});
    EXPECT_EQ(tile(54)->delegate, &RuinControlPointDelegate::GetInstance());
    EXPECT_TRUE(tile(54)->transientNodes.empty());
}

class RuinSymbolTest : public TileKindsTest {
protected:
    RuinSymbolTest() {
        // Definition 1 is a flat image with offsets, half scale and a contest of 600 seconds.
        // Definition 2 is a prefab whose contest has a duration of 0, which is taken as having no
        // end.
        defineSheet("RuinControlPointData", R"([
            {"id": 1, "offset_x": 4, "offset_y": 10, "scale": 0.5,
             "levels": [{"image_name": "wm_wonder_main_icon.png", "contested_duration": 600}]},
            {"id": 2, "levels": [{"image_name": "ruin_shrine.qdpf", "contested_duration": 0}]}])");
    }

    // A ruin held by a foreign alliance. contestStart is in server time and, together with the
    // definition's duration, decides the banner's colour.
    Value ruin(int definition, double contestStart) const {
        return {{"overlay", kObjectRuinControlPoint},
                {"ruin_data_id", definition},
                {"visible", true},
                {"ruin_level", 1},
                {"ruin_type", 1},
                {"alliance_id", 9},
                {"user_id", 77},
                {"empire_id", 77},
                {"contest_start_time", contestStart},
                {"alliance_emblem", Value{{"world_image", "wm_alliance_emblem.png"}}}};
    }
};

TEST_F(RuinSymbolTest, TheOccupyingAlliancesEmblemFliesOnARedBannerDuringTheContestAndBlueAfter) {
    // The setting is read as the tiles are drawn, so it is switched on before they are answered.
    RuinControlPointDelegateVariant::GetInstance().SHOW_ALLIANCE_SYMBOL = true;
    // Tile 54 is 60 seconds into its 600, so its contest is still running. Tile 55 began 6000
    // seconds ago, but its duration of 0 never runs out.
    answerTiles({{54, ruin(1, serverTime() - 60)}, {55, ruin(2, serverTime() - 6000)}});
    client.advance(0.5);
    const Ref<scenegraph::Node> banner = WorldTileDelegate::findChild(*tile(54), "ruin_banner");
    const Ref<scenegraph::Node> emblem = WorldTileDelegate::findChild(*tile(54), "ruin_emblem");
    ASSERT_TRUE(banner && emblem);
    EXPECT_EQ(banner->getColor(), TileConstants::ALLIANCE_EMBLEM_PNG_STATE::RED_BANNER);
    EXPECT_EQ(emblem->getScale().x, 0.5);
    EXPECT_EQ(emblem->getPosition().x, 4);
    // The emblem takes offset_x and scale from the definition. The banner stands 9 to its left at
    // the same height, and both are above the definition's offset_y of 10.
    EXPECT_EQ(banner->getPosition().x, -5);
    EXPECT_EQ(emblem->getPosition().y, banner->getPosition().y);
    EXPECT_GT(banner->getPosition().y, 10);

    // Prefab art carries the emblem in its own place, and a contest without an end stays red: no overlay banner.
    EXPECT_FALSE(WorldTileDelegate::findChild(*tile(55), "ruin_banner"));
    const Ref<SceneObject> shrine = WorldTileDelegate::findObject(*tile(55), "res_obj");
    ASSERT_TRUE(shrine && shrine->getPrefab());
    const auto& held = shrine->findNode("emblem")->getChildren();
    ASSERT_EQ(held.size(), 1u);
    // The prefab's placeholder emblem has been replaced, not added to: there is still one child,
    // under another name.
    EXPECT_NE(held[0]->getName(), "blank_emblem");

    client.advance(600);
    // About 660 seconds into the contest the 600 are over. The tile is marked dirty so that it is
    // drawn again and the banner picks its colour anew.
    tile(54)->markDirty();
    client.advance(0.5);
    EXPECT_EQ(WorldTileDelegate::findChild(*tile(54), "ruin_banner")->getColor(),
              TileConstants::ALLIANCE_EMBLEM_PNG_STATE::BLUE_BANNER);
}

TEST_F(RuinSymbolTest, WithoutTheSettingNoBannerFliesAndThePrefabKeepsItsOwnEmblem) {
    answerTiles({{54, ruin(1, serverTime())}, {55, ruin(2, serverTime())}});
    client.advance(0.5);
    EXPECT_FALSE(WorldTileDelegate::findChild(*tile(54), "ruin_banner"));
    EXPECT_FALSE(WorldTileDelegate::findChild(*tile(54), "ruin_emblem"));
    const Ref<SceneObject> shrine = WorldTileDelegate::findObject(*tile(55), "res_obj");
    ASSERT_TRUE(shrine && shrine->getPrefab());
    ASSERT_EQ(shrine->findNode("emblem")->getChildren().size(), 1u);
    // With the setting left alone, the prefab still holds the placeholder it came with.
    EXPECT_EQ(shrine->findNode("emblem")->getChildren()[0]->getName(), "blank_emblem");
}

TEST(SuperWonderTerrainTable, LayersComeFromTheSheetsPrefixListsWithTheirCountsAndRadii) {
    TestClient client{{.game = true}};
    // The names are split at commas and trimmed, so " grove , thicket,glade " gives three layers.
    // Each count comes from the name with _COUNT added, while a radius is found by the layer's
    // place in the list.
    client.writeContent("sheets/WorldArtSheetConstants.json",
                        R"({"SUPER_WONDER_FOREST_PREFIX": " grove , thicket,glade ", "grove_COUNT": "3",
                            "thicket_COUNT": "x", "SUPER_WONDER_FOREST_RADIUS_2": "4"})");
    // Loading the sheets does not fill the table: it stays empty until it is built, so the build
    // has to follow the load.
    StaticRegistry::GetInstance().loadSheets();
    EXPECT_TRUE(SuperWonderTerrain::GetInstance().FOREST_AREA.empty());
    SuperWonderTerrain::BuildSuperWonderTerrainTable();
    const auto& forest = SuperWonderTerrain::GetInstance().FOREST_AREA;
    ASSERT_EQ(forest.size(), 3u);
    EXPECT_EQ(forest[0].prefix, "grove");
    EXPECT_EQ(forest[0].image_num, 3);
    // A count that is not a number, here "x", becomes 0.
    EXPECT_EQ(forest[1].image_num, 0);
    EXPECT_FALSE(forest[0].radius);
    // Radius keys count from 1, so _RADIUS_2 belongs to the second layer, at index 1. The first
    // has no such key and keeps no radius.
    EXPECT_EQ(forest[1].radius, 4);
    EXPECT_TRUE(SuperWonderTerrain::GetInstance().OUTER_AREA.empty());
    // Building again replaces the layers instead of appending to them; otherwise there would be
    // six.
    SuperWonderTerrain::BuildSuperWonderTerrainTable();
    EXPECT_EQ(SuperWonderTerrain::GetInstance().FOREST_AREA.size(), 3u);
}

} // namespace
} // namespace veldrane
