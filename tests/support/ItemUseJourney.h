/*
 * Drives item use the way a player does, by taps on the client's own pages and map, and judges the
 * outcome by what the player then owns or where the city then stands. The fixture starts the game
 * before the test body. Page tests open the items page at a tab, then find the item's button and
 * use it, with the count read before and after. Map tests take a free tile of a province and
 * teleport onto it. Failed waits either come back as false or fail the test, so callers check the
 * returned value too.
 */
#pragma once

#include "base/Strings.h"
#include "framework/core/format/NumberFormatter.h"
#include "framework/data/GameFeatureProvince.h"
#include "framework/data/User.h"
#include "framework/engine/Localizator.h"
#include "framework/engine/ZRGraphics.h"
#include "framework/net/Net.h"
#include "framework/net/NetController.h"
#include "framework/scene/SceneManager.h"
#include "framework/scene/navigation/DocumentStack.h"
#include "framework/ui/widgets/Popup.h"
#include "framework/ui/widgets/Toasts.h"
#include "game/alliance/AllianceController.h"
#include "game/app/QuestLimits.h"
#include "game/buildings/actions/BuildingActions.h"
#include "game/buildings/model/Building.h"
#include "game/buildings/model/SyncedBuilding.h"
#include "game/buildings/screens/BuildingDocuments.h"
#include "game/city/City.h"
#include "game/city/Empire.h"
#include "game/city/buffs/Buff.h"
#include "game/city/empire/EmpireTarget.h"
#include "game/city/empire/SyncedUserVip.h"
#include "game/city/monsters/CityMonsterToggle.h"
#include "game/cityscene/CityScene.h"
#include "game/crafting/EmpireCraftItem.h"
#include "game/events/EmpireTeamEventType.h"
#include "game/events/GameEvents.h"
#include "game/items/EmpireBatchBundle.h"
#include "game/items/EmpireInventory.h"
#include "game/items/catalogue/FavorItem.h"
#include "game/items/catalogue/use/ItemUse.h"
#include "game/items/currency/Currency.h"
#include "game/items/currency/LegacyCurrency.h"
#include "game/military/heroes/CustomHeroDefinition.h"
#include "game/military/heroes/Hero.h"
#include "game/military/heroes/HeroesSourceContext.h"
#include "game/military/heroes/beasts/SyncedBeastUnit.h"
#include "game/military/troops/SyncedCityUnit.h"
#include "game/military/troops/TroopOrders.h"
#include "game/military/troops/Unit.h"
#include "game/modes/caves/model/EmpireDungeon.h"
#include "game/modes/dungeon/model/DungeonBoosts.h"
#include "game/modes/dungeon/model/DungeonConsumable.h"
#include "game/quests/UlvQuestController.h"
#include "game/quests/model/TimedQuestRecords.h"
#include "game/research/EmpireResearch.h"
#include "game/research/LinearResearch.h"
#include "game/skills/BoundSkills.h"
#include "game/skills/LearnSkillCaches.h"
#include "game/store/EmpireInAppSale.h"
#include "game/world/WorldMapTile.h"
#include "game/world/WorldScene.h"
#include "game/world/commands/WorldMapPopupHelper.h"
#include "game/world/commands/WorldRadialMenu.h"
#include "game/world/model/UserAttackDataLimit.h"
#include "game/world/model/UserPrivateTile.h"
#include "game/world/provinces/Province.h"
#include "game/world/provinces/teleport/TeleportMenuRenderer.h"
#include "game/world/tiles/delegates/CreatureTileDelegate.h"
#include "game/world/tiles/delegates/PveCityTileDelegate.h"
#include "game/world/tiles/delegates/WorldTileDelegate.h"
#include "platform/app/NotificationNames.h"
#include "platform/app/ServerTime.h"
#include "platform/app/ZRNotificationCenter.h"
#include "platform/device/ExternalServices.h"
#include "platform/gfx/Alert.h"
#include "platform/input/Events.h"
#include "platform/input/Input.h"
#include "platform/rml/Document.h"
#include "platform/rml/Element.h"
#include "platform/scenegraph/graph/Layer.h"
#include "platform/scenegraph/graph/Sprite.h"
#include "platform/scenegraph/graph/SpriteNode.h"
#include "sandbox/game/GameServer.h"
#include "support/Journey.h"
#include "support/Meetings.h"
#include "support/WorldTaps.h"
#include <algorithm>
#include <cmath>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace veldrane {

// The count is read anew at each call, so a wait can poll it. The uid must name an item that the
// catalogue finds, since the result is used at once.
inline double owned(std::string_view uid) {
    return FavorItem::GetByUID(uid)->getCount();
}

/// A new player's items of the hero, of VIP and of the map, each used from the player's own items.
class ItemUseJourney : public testing::Test {
protected:
    // A fatal failure here makes GoogleTest skip the test body, so no test runs against a client
    // that never reached the game.
    void SetUp() override { ASSERT_TRUE(journey.reachGame()); }

    // The half second after the tap gives the client frames in which to open or redraw what the
    // tap asked for, before the next step looks for it.
    void press(std::string_view id) {
        journey.screen.tap(id);
        journey.client.advance(0.5);
    }
    // The order matters: each press shows the buttons that the next one needs, and `tab` is the id
    // of a tab within the player's own items.
    void openMyItems(std::string_view tab) {
        press("nav_items");
        press("my_items_tab");
        press(tab);
    }
    /// Taps the item's use button.
    void tapUse(std::string_view uid) {
        // The cell's button carries the uid in its id, so the uid "abc" gives "use_btn_abc".
        const std::string button = "use_btn_" + std::string(uid);
        // The list makes cells only for the rows in view, so a player scrolls up, then down, to the item.
        for (int drag = 0; drag < 20 && !journey.screen.find(button); ++drag) {
            // Drags 0 to 4 go up by 300 each, 1500 in all, and the up to fifteen others go down,
            // 4500 in all. The loop ends as soon as the button exists, so an item already in view
            // costs no drag.
            journey.screen.drag("store_table", {0, drag < 5 ? 300.0f : -300.0f});
            // The list needs frames to make the cells that the drag brought into view, or the next
            // search would miss them.
            journey.client.advance(0.5);
        }
        press(button);
    }
    /// Taps the item's use button and waits until one has gone.
    bool useFromPage(std::string_view uid, std::initializer_list<std::string_view> then = {}) {
        // Read before the tap, since the use may already have taken the item by the time the
        // presses are over.
        const double before = owned(uid);
        // The ids in `then` are pressed afterwards in their order, for uses that ask something
        // more before they go through.
        tapUse(uid);
        for (const std::string_view id : then)
            press(id);
        // Exactly one must go: from 5 the wait wants 4. A use that takes several at once, or hands
        // back the same item, ends as false.
        return journey.client.runUntil([&] { return owned(uid) == before - 1; });
    }

    /// The map's empty tiles of that province that would take a city, as far as the map has them.
    static std::vector<Ref<WorldMapTile>> freeTilesOf(int province) {
        std::vector<Ref<WorldMapTile>> tiles;
        // The scene's tiles are those it holds at the moment, so a province that it has not loaded
        // yields an empty list.
        for (const auto& [id, tile] : WorldScene::GetInstance()->getWorldTiles())
            if (tile->data.location().province_id == province &&
                WorldMapTileData::GetTileType(tile->data) == WorldMapTileData::Type::None && takesBuildings(*tile))
                tiles.push_back(tile);
        return tiles;
    }
    /// Taps the tile, its teleport button and the placement menu's confirm; true once the city stands there, false
    /// when the kingdom's refusal shows instead.
    bool teleportFromTheMap(const Ref<WorldMapTile>& tile) {
        const Ref<WorldScene> world = WorldScene::GetInstance();
        // A copy, so that the comparison after the teleport does not depend on the tile.
        const TileLocation target = tile->data.location();
        // The tile must be on the screen before it can be tapped, and the half second lets the map
        // get there.
        world->moveMapToTile(target.province_id, target.chunk_id, target.tile_id);
        journey.client.advance(0.5);
        tapTile(journey.client, *tile);
        journey.client.advance(1);
        EXPECT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("v_world_tile_popup.rml"); }));
        press("teleport_btn");
        // The menu alone is not enough: its confirm button must also be in the map's menu layer,
        // since the tap below aims at that node.
        EXPECT_TRUE(journey.client.runUntil([&] {
            return WorldRadialMenu::current().as<TeleportMenuRenderer>() &&
                   world->menuLayer()->findNamedSubNode("btn_confirm_radial_Image1");
        })) << "the placement menu";
        EXPECT_FALSE(journey.screen.isOpen("ok_popup.rml"));
        // The expectation above does not stop the function, so the node is looked up again and
        // checked before use.
        const Ref<scenegraph::Node> confirm = world->menuLayer()->findNamedSubNode("btn_confirm_radial_Image1");
        if (!confirm)
            return false;
        // The confirm button is a node of the scene graph and not an element of a page, so the tap
        // is built by hand and given to the scene.
        input::Cursor tap;
        tap.phase = input::CursorPhase::Up;
        // The node's position comes through the world's camera in window units, while the cursor
        // is given device units.
        tap.changedLocation = ZRGraphics::windowToDevice(confirm->getScreenPosition(*world->getCamera()));
        world->onCursorPress(tap);
        // Either ending stops the wait, so a refusal returns at once. If neither comes, the test
        // fails as well.
        EXPECT_TRUE(journey.client.runUntil(
            [&] { return City::current()->map() == target || journey.screen.isOpen("error_popup.rml"); }));
        return City::current()->map() == target;
    }

    // GoogleTest makes a new fixture for each test, so each has a client and a sandbox of its own,
    // and the journey's checks of the log run when the test ends.
    Journey journey;
};

} // namespace veldrane
