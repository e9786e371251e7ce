/*
 * Checks how resource tiles look on the map, what their popup shows over time, and how gather
 * options and level data are resolved. The map tests feed a tile record through answerTiles, fetch
 * the tile with tile(), then move the clock with client.advance and read the tint, the nodes or
 * the popup's text. Order matters: rows, features, armies and buildings are set up before the tile
 * is drawn or the popup opened that depends on them. The tests of option order and of level values
 * call the helpers directly, with no popup open.
 */
#include "TileFixture.h"
#include "framework/engine/Localizator.h"
#include "framework/render/prefabs/SceneObject.h"
#include "game/world/tiles/ResourceTileData.h"
#include "game/world/tiles/ResourceTileHelper.h"
#include "game/world/tiles/TileConstants.h"
#include "game/world/tiles/resources/ResourceTileDelegates.h"
#include "game/world/tiles/resources/ResourceTilePopupScreen.h"
#include "game/world/tiles/resources/ResourceTilesPopupUtil.h"
#include "platform/app/ServerTime.h"
#include "platform/scenegraph/graph/Node.h"
#include "platform/scenegraph/graph/TextNode.h"
#include "support/PlainPlayer.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace veldrane {
namespace {

class ResourceTileTest : public TileFixture {
protected:
    // Gives the fields of an unoccupied level 2 farm holding 400, then lays the caller's fields
    // over them. The caller's are set last, so they win over a default of the same key: passing
    // r_level 1 and another resource_tile_data_uid turns the farm into a level 1 tile of that
    // kind.
    static Value farm(const Value& more = {}) {
        Value fields{{"overlay", 0}, {"r_level", 2}, {"resource_tile_data_uid", "rtd_food"}, {"r_amount", 400}};
        for (const auto& [key, value] : more.fields())
            fields.set(key, value);
        return fields;
    }
};

TEST_F(ResourceTileTest, AGatheringArmyMarksAndTintsItsTileAndThePopupClosesASecondAfterTheTileIsEmptied) {
    // The army's id is the one that the tile names in army_id below, which makes the viewer the
    // one who gathers there.
    syncRecord("army", "1.5", {{"id", 5}, {"state", "busy"}});
    const double now = serverTime();
    // The load equals the tile's amount, 400 of 400, so the tile is empty when the 20 seconds are
    // over. That is the condition for the popup to close by itself.
    answerTiles({{30, farm({{"user_id", 1},
                            {"empire_id", 1},
                            {"army_id", 5},
                            {"army_load", 400},
                            {"r_gather_start_time", now},
                            {"r_gather_duration", 20}})}});
    const Ref<WorldMapTile> shown = tile(30);
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->delegate, &ResourceTileDelegate::GetInstance());
    EXPECT_EQ(shown->tint, TileConstants::kColorLightRed);

    shown->delegate->Info(*shown);
    client.advance(0.5);
    ASSERT_TRUE(screen.isOpen(ResourceTilePopupScreen::kDocument));
    const double end = now + 20;
    // Lands a little under ten seconds before the end, where the timer must still run. With 9.5
    // seconds to go until that point, ceil gives 10, which leaves 9.5 on the timer: under a
    // minute, hence "00:", but not yet "00:00".
    client.advance(std::ceil(end - 10 - serverTime()));
    EXPECT_EQ(screen.text("resource_amount"), "400");
    EXPECT_THAT(screen.text("progress_bar_value"), testing::StartsWith("00:"));
    EXPECT_NE(screen.text("progress_bar_value"), "00:00");

    // The whole amount is gathered at the end; the next refresh sees it, and the popup goes a second after that.
    client.advance(end - serverTime() + 0.01);
    // The refresh that notices the end does not come at a known instant, so the loop steps by 0.05
    // until the timer reads 00:00. This fixes the start of the closing delay to within one step;
    // 40 steps, two seconds, bound the wait if the timer never gets there.
    for (int step = 0;
         step < 40 && screen.isOpen(ResourceTilePopupScreen::kDocument) && screen.text("progress_bar_value") != "00:00";
         ++step)
        client.advance(0.05);
    // The two advances bracket the one second delay: at about 0.8 the popup must still be open, at
    // about 1.2 it must be gone. Widening the polling step above would eat into the 0.2 of slack
    // on either side.
    client.advance(0.8);
    EXPECT_TRUE(screen.isOpen(ResourceTilePopupScreen::kDocument));
    client.advance(0.4);
    EXPECT_FALSE(screen.isOpen(ResourceTilePopupScreen::kDocument));
}

TEST_F(ResourceTileTest, AViewerWhoDoesNotGatherThereSeesTheLoadAndThePopupStaysWhileResourceIsLeft) {
    const double now = serverTime();
    // The army carries only 100 of the tile's 400, so 300 are left when it is done. User 77 and
    // army 9 are not the viewer's, unlike in the test before.
    answerTiles({{30, farm({{"user_id", 77},
                            {"empire_id", 77},
                            {"army_id", 9},
                            {"army_load", 100},
                            {"r_gather_start_time", now},
                            {"r_gather_duration", 10}})}});
    const Ref<WorldMapTile> shown = tile(30);
    EXPECT_EQ(shown->tint, TileConstants::kColorLightRed);
    ResourceTilesPopupUtil::Open(*shown);
    // Just past the middle of the ten seconds, so the gathering still runs. The bar measures
    // against the army's load of 100, not against the 400 in the tile.
    client.advance(5.5);
    EXPECT_THAT(screen.text("fade_progress_bar_value"), testing::HasSubstr("/ 100"));
    // 13.5 seconds after opening, the gathering is over by more than the second that closes the
    // popup of an emptied tile. It stays open because resource is left.
    client.advance(8);
    EXPECT_TRUE(screen.isOpen(ResourceTilePopupScreen::kDocument));
}

/// A tile whose resource is loot, named outright or through its map object, is a loot tile; its occupier's popup
/// alternates when the next loot comes with what the army carries.
TEST_F(ResourceTileTest, TheOccupierOfALootTileSeesTheNextLootAlternateWithTheLoad) {
    defineRow(
        "ResourceTileData",
        {{"id", 90},
         {"uid", "rtd_loot"},
         {"levels", Value::list({Value{{"resource_type", "Loot"}, {"display_name", "resource_food_tile_name"}}})}});
    // Tile 31 carries only object_id 91, so its resource is found in two steps: the map object's
    // ref_uid names rtd_loot, whose level says Loot.
    defineRow("WorldMapObjects", {{"id", 91}, {"uid", "wmo_loot"}, {"ref_uid", "rtd_loot"}});
    syncRecord("army", "1.5", {{"id", 5}, {"state", "busy"}});
    const double now = serverTime();
    const Value held{{"user_id", 1},
                     {"empire_id", 1},
                     {"army_id", 5},
                     {"army_load", 400},
                     {"r_gather_start_time", now},
                     {"r_gather_duration", 400},
                     {"r_tick_duration", 10}};
    // Lays the same occupier and gathering times over a tile's own fields, so that the tiles below
    // differ in their resource and not in who holds them.
    const auto with = [&](Value fields) {
        for (const auto& [key, value] : held.fields())
            fields.set(key, value);
        return fields;
    };
    answerTiles(
        {{30, with({{"overlay", 0}, {"r_level", 1}, {"resource_tile_data_uid", "rtd_loot"}, {"r_amount", 400}})},
         {31, with({{"overlay", 0}, {"r_level", 1}, {"object_id", 91}, {"r_amount", 400}})},
         {32, farm(held)}});
    EXPECT_TRUE(WorldMapTile::IsLootTile(tile(30)->data));
    EXPECT_TRUE(WorldMapTile::IsLootTile(tile(31)->data)) << "through its map object";
    EXPECT_FALSE(WorldMapTile::IsLootTile(tile(32)->data)) << "a farm's resource is food";

    ResourceTilesPopupUtil::Open(*tile(30));
    std::set<std::string> shown;
    // Samples the bar for seven seconds and keeps the distinct texts in a set. The checks then ask
    // only that both kinds of text turned up, so the test does not depend on which one is shown
    // first or when they change over.
    for (int step = 0; step < 14; ++step) {
        client.advance(0.5);
        shown.insert(screen.text("fade_progress_bar_value"));
    }
    EXPECT_TRUE(std::ranges::any_of(shown, [](const std::string& text) { return text.starts_with("Next loot in"); }))
        << testing::PrintToString(shown);
    EXPECT_TRUE(std::ranges::any_of(shown, [](const std::string& text) { return text.find(" / ") != text.npos; }))
        << testing::PrintToString(shown);
}

TEST_F(ResourceTileTest, TheOccupationTintGoesWithTheOccupierAndComesBackOnATileDrawnAnew) {
    // No gathering times are given: an occupier alone is enough for the tint.
    const Value occupier{{"user_id", 77}, {"empire_id", 77}, {"army_id", 9}, {"army_load", 100}};
    answerTiles({{30, farm(occupier)}});
    const Ref<WorldMapTile> shown = tile(30);
    ASSERT_TRUE(shown && shown->node);
    EXPECT_EQ(shown->node->getColor(), TileConstants::kColorLightRed);

    // Sets or blanks the four occupier fields in the tile's record and marks the tile dirty. The
    // advance is what gives the tile time to be drawn again; without it the checks would read the
    // old colour.
    const auto redraw = [&](bool occupied) {
        Value record = shown->data.values();
        for (const auto& [key, value] : occupier.fields())
            record.set(key, occupied ? value : Value());
        shown->markDirty();
        client.advance(0.5);
    };
    // Both the tile's tint and the node's colour are checked, since the tint is kept on the tile
    // while the colour is what its node is drawn with.
    redraw(false);
    EXPECT_NE(shown->tint, TileConstants::kColorLightRed);
    EXPECT_EQ(shown->node->getColor(), TileConstants::kColorWhite);

    redraw(true);
    EXPECT_EQ(shown->node->getColor(), TileConstants::kColorLightRed);
    // New nodes after an unload are tinted as the tile is.
    shown->delegate->unload(*shown);
    // The occupier is already in the record, so this call changes no field. What it tests is that
    // the nodes built after the unload take the tint as well.
    redraw(true);
    ASSERT_TRUE(shown->node);
    EXPECT_EQ(shown->node->getColor(), TileConstants::kColorLightRed);
}

TEST_F(ResourceTileTest, WherePrefabNamePlatesAreOnResourceTilesShowTheirNameInPlaceOfTheLevelPlaque) {
    WorldTileDelegateVariant& variant = WorldTileDelegateVariant::GetInstance();
    // The variant is set before the tile arrives, so the first drawing already goes by it.
    variant.kResourceTilesUsePrefabNmeplates = true;
    variant.kResourceTilePrefabNameplateScale = 0.8;
    variant.kResourceTilePrefabNameplateYShift = 12;
    answerTiles({{30, farm()}});
    client.advance(0.5);
    const Ref<WorldMapTile> shown = tile(30);
    ASSERT_TRUE(shown);
    // The plate takes the place of the level plaque, so nothing may be left under the level
    // overlay node.
    EXPECT_TRUE(WorldTileDelegate::getLevelOverlayNode(*shown)->getChildren().empty());
    const Ref<SceneObject> plate = WorldTileDelegate::findObject(*shown, "nameplate_obj");
    ASSERT_TRUE(plate && plate->getPrefab());
    EXPECT_EQ(plate->getMesh(), "world_resource_nameplate.qdpf");
    EXPECT_EQ(plate->getNode()->getParent(), WorldTileDelegate::getOverlayUnderTextNode(*shown).get());
    EXPECT_EQ(plate->getNode()->getScale(), Vector3f(0.8, 0.8, 0.8));
    const Ref<scenegraph::TextNode> name = plate->findNode("top_text").as<scenegraph::TextNode>();
    ASSERT_TRUE(name);
    // With value_or, a missing display name would match an empty plate, so the next check is
    // needed to show that there is a real name on it.
    EXPECT_EQ(name->getText(), ResourceTileData::getDisplayName(*shown).value_or(""));
    EXPECT_FALSE(name->getText().empty());
    EXPECT_EQ(plate->findNode("top_nameplate_bg")->getColor(), ColorB(0, 0, 0, 255));
    // The container sits inside the scaled plate, so its shift is divided by the scale to come out
    // at the configured size: 12 / 0.8 is 15 within the plate, and 15 * 0.8 is 12 outside it.
    EXPECT_NEAR(plate->findNode("top_bg_container")->getPosition().y, 12 / 0.8, 1e-9);

    // A reload draws one plate, not a second.
    shown->markDirty();
    client.advance(0.5);
    // The loop counts only the node of the plate that findObject returns now. A plate left over
    // from the first drawing would be another node and escape that count, which is why the number
    // of children is checked too.
    int plates = 0;
    for (const Ref<scenegraph::Node>& child : WorldTileDelegate::getOverlayUnderTextNode(*shown)->getChildren())
        plates += child == WorldTileDelegate::findObject(*shown, "nameplate_obj")->getNode() ? 1 : 0;
    EXPECT_EQ(plates, 1);
    EXPECT_EQ(WorldTileDelegate::getOverlayUnderTextNode(*shown)->getChildren().size(), 1u);
}

TEST_F(ResourceTileTest, GatherOptionsSortStablyByTierAndTheDefaultIsTheLastUnlockedBeforeALockedOne) {
    using ResourceTilesPopupUtil::GatherOption;
    const std::vector<GatherOption> options = {
        {.id = 1, .tier = 1}, {.id = 2, .tier = 2, .is_locked = true}, {.id = 3, .tier = 3}};
    // The result is an index, not an id. The search stops at the first locked option, so the open
    // third one is not reached and index 0, the last open one before the lock, is the default.
    EXPECT_EQ(ResourceTilesPopupUtil::DefaultSelection(options, "rt_plains"), 0u);
    const std::vector<GatherOption> open = {{.id = 1, .tier = 1}, {.id = 2, .tier = 2}, {.id = 3, .tier = 3}};
    EXPECT_EQ(ResourceTilesPopupUtil::DefaultSelection(open, "rt_plains"), 2u);
    // With the first option locked there is no unlocked one to choose: the error is logged and
    // index 0 is returned all the same. The expectation has to be registered before the call that
    // logs.
    client.expectLog("Failed to find unlocked resource for resource tile uid=rt_plains.");
    EXPECT_EQ(ResourceTilesPopupUtil::DefaultSelection({{.id = 1, .is_locked = true}}, "rt_plains"), 0u);

    // Food and wood share a tier: the tile's own resource stays first.
    const std::vector<GatherOption> plains = ResourceTilesPopupUtil::GetGatherOptions("rt_plains", 1);
    ASSERT_EQ(plains.size(), 2u);
    EXPECT_EQ(plains[0].id, 1);
    EXPECT_EQ(plains[1].resource_gather_data_uid, "rgd_plains_wood");
    EXPECT_TRUE(plains[1].is_locked);
    EXPECT_EQ(plains[1].image, "lock2_icon.png");
}

/// With gather options on, a plains tile's popup offers its food and the wood of its option. The locked wood shows what
/// it needs in place of the tile's figures and shuts the popup's march buttons; once the stronghold stands high enough
/// the wood is the default, and the tile's record names it for the march.
TEST_F(ResourceTileTest, APlainsTilesPopupOffersItsGatherOptionAndShowsWhatALockedOneNeeds) {
    setFeature("AdvancedResourceTileFeature");
    // Level 1 is one short of what the wood needs; raising it to 2 further down unlocks it.
    syncBuilding(1, "building_u_stronghold", 1);
    answerTiles({{30, farm({{"r_level", 1}, {"resource_tile_data_uid", "rt_plains"}})}});
    const Ref<WorldMapTile> shown = tile(30);
    ResourceTilesPopupUtil::Open(*shown);
    client.advance(0.5);
    ASSERT_TRUE(screen.isVisible("rss_selection"));
    EXPECT_TRUE(screen.isVisible("rss_selection_title"));
    EXPECT_EQ(screen.text("rss_quantity_title"), localize("resource_quantity_no_name"))
        << "who does not gather there is not told the resource";
    EXPECT_TRUE(screen.hasClass("rss_option_1", "selected"));
    EXPECT_FALSE(screen.hasClass("rss_option_2", "selected"));
    EXPECT_EQ(screen.text("rss_option_2"), localize("cur_wood_name"));

    screen.tap("rss_option_2");
    client.advance(0.1);
    EXPECT_TRUE(screen.hasClass("rss_option_2", "selected"));
    // One class greys the button and the other makes it ignore clicks, so both are needed to keep
    // a march from starting on a locked option.
    for (const std::string_view button : {"btn1", "btn4"}) {
        EXPECT_TRUE(screen.hasClass(button, "disabled_btn")) << button;
        EXPECT_TRUE(screen.hasClass(button, "ignore-clicks")) << button;
    }
    EXPECT_FALSE(screen.isVisible("rss_tile_info"));
    ASSERT_TRUE(screen.isVisible("rss_requirements"));
    const std::vector<Ref<rml::Element>> rows = screen.visibleWithClass("rss_requirement");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_NE(rows.front()->GetInnerText().find(localize("building_u_stronghold_display_name")), std::string::npos)
        << rows.front()->GetInnerText();
    // The choice is written to the tile's record as soon as it is tapped, even while the option is
    // locked.
    EXPECT_EQ(shown->data.text("resource_gather_data_uid"_k), "rgd_plains_wood");

    screen.tap("rss_option_1");
    client.advance(0.1);
    EXPECT_FALSE(screen.hasClass("btn1", "disabled_btn"));
    EXPECT_TRUE(screen.isVisible("rss_tile_info"));
    EXPECT_FALSE(screen.isVisible("rss_requirements"));
    // The tile's own resource is marked by the absence of the field, so going back to it must
    // remove the field and not store another uid.
    EXPECT_FALSE(shown->data.has("resource_gather_data_uid"_k));
    // The default is chosen when the popup opens, so it is closed here and opened again after the
    // stronghold has grown.
    screen.tap("close_btn");
    client.advance(0.5);

    syncBuilding(1, "building_u_stronghold", 2);
    ResourceTilesPopupUtil::Open(*shown);
    client.advance(0.5);
    EXPECT_TRUE(screen.hasClass("rss_option_2", "selected")) << "the last unlocked option is the default";
    EXPECT_FALSE(screen.hasClass("btn1", "disabled_btn"));
    EXPECT_EQ(shown->data.text("resource_gather_data_uid"_k), "rgd_plains_wood");
}

TEST_F(ResourceTileTest, AGatherOptionReplacesTheLevelsValuesOnlyWhereTheLevelOffersIt) {
    const ResourceTileData* plains = ResourceTileData::GetByUID("rt_plains");
    ASSERT_TRUE(plains);
    const Fields level = *plains->getLevelData(1);
    EXPECT_EQ(ResourceTileHelper::GetResourceType(level, "rgd_plains_wood"), "Wood");
    EXPECT_EQ(ResourceTileHelper::GetDrainTick(level, "rgd_plains_wood"), 3);
    // A uid that the level does not offer is no error: the level's own resource, Food, is used.
    EXPECT_EQ(ResourceTileHelper::GetResourceType(level, "rgd_unknown"), "Food");
    EXPECT_EQ(plains->getResourceType(1, "rgd_plains_wood"), "Wood");
    // Without its feature the multiplier is a neutral 1. With it on, the second argument decides:
    // 0.5 for 1, but 1 again for 4.
    EXPECT_EQ(ResourceTileHelper::GetGatherMultiplier("rgd_plains_wood", 1), 1);
    setFeature("ResourceGatherMultiplierFeature");
    EXPECT_EQ(ResourceTileHelper::GetGatherMultiplier("rgd_plains_wood", 1), 0.5);
    EXPECT_EQ(ResourceTileHelper::GetGatherMultiplier("rgd_plains_wood", 4), 1);
    EXPECT_EQ(ResourceTileHelper::GetResourceIcon("", 0, std::nullopt), "");
    // The farm and the plains both yield Food, so at least two rows match; the loose bound lets
    // further food tiles be added. An unknown type gives an empty list.
    EXPECT_TRUE(ResourceTileData::GetByResourceType("Food").size() >= 2);
    EXPECT_TRUE(ResourceTileData::GetByResourceType("nothing").empty());
}

} // namespace
} // namespace veldrane
