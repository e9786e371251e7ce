#pragma once

#include "base/Json.h"
#include "base/Numbers.h"
#include "base/Strings.h"
#include "framework/core/format/NumberFormatter.h"
#include "framework/data/GameFeatureProvince.h"
#include "framework/data/User.h"
#include "framework/engine/Localizator.h"
#include "framework/engine/ZRGraphics.h"
#include "framework/net/NetController.h"
#include "framework/scene/SceneManager.h"
#include "framework/scene/navigation/DocumentStack.h"
#include "framework/ui/widgets/CommonPopups.h"
#include "framework/ui/widgets/Popup.h"
#include "framework/ui/widgets/Toasts.h"
#include "framework/ui/widgets/effects/AnimationUtils.h"
#include "game/alliance/AllianceController.h"
#include "game/alliance/EmpireAllianceGift.h"
#include "game/alliance/war/AllianceWar.h"
#include "game/alliance/war/AllianceWarController.h"
#include "game/app/utils/BonusText.h"
#include "game/buildings/model/Building.h"
#include "game/buildings/model/SyncedBuilding.h"
#include "game/city/City.h"
#include "game/city/Empire.h"
#include "game/city/buffs/Buff.h"
#include "game/city/buffs/CityBuff.h"
#include "game/city/empire/SyncedUserVip.h"
#include "game/city/timers/CityTimerManager.h"
#include "game/cityscene/CityScene.h"
#include "game/crafting/EmpireCraftItem.h"
#include "game/crafting/EmpireCraftResource.h"
#include "game/crafting/SyncedCrafting.h"
#include "game/events/GameEventsHelper.h"
#include "game/hud/HudIcon.h"
#include "game/items/catalogue/FavorItem.h"
#include "game/items/catalogue/use/ItemUse.h"
#include "game/items/icons/ItemComponents.h"
#include "game/items/markets/EmpireMarket.h"
#include "game/items/markets/MarketController.h"
#include "game/military/heroes/CustomHeroDefinition.h"
#include "game/military/heroes/Hero.h"
#include "game/military/heroes/beasts/SyncedBeastUnit.h"
#include "game/military/marches/Army.h"
#include "game/military/marches/ArmyUnit.h"
#include "game/military/marches/EmpireMissile.h"
#include "game/military/marches/MarchingCityTimer.h"
#include "game/military/marches/WorldMapArmy.h"
#include "game/military/marches/formation/FormationDocument.h"
#include "game/military/marches/formation/FormationScene.h"
#include "game/military/marches/formation/MarchDeploy.h"
#include "game/military/marches/map/ArmyRadialMenuRenderer.h"
#include "game/military/marches/map/MarchArmy.h"
#include "game/military/marches/map/MarchObjectFactory.h"
#include "game/military/marches/map/ZoomArmy.h"
#include "game/military/marches/maths/MarchMaths.h"
#include "game/military/marches/missiles/Missile.h"
#include "game/military/marches/missiles/MissileAimingMode.h"
#include "game/military/marches/presets/CombatPreset.h"
#include "game/military/troops/TroopOrders.h"
#include "game/military/troops/Unit.h"
#include "game/modes/attractions/screens/CasinoScreens.h"
#include "game/modes/caves/entry/PrizeCaveHotKey.h"
#include "game/modes/caves/model/EmpireDungeon.h"
#include "game/modes/caves/scene/PrizeCaveSceneBase.h"
#include "game/modes/caves/scene/PrizeCaveSceneFactory.h"
#include "game/modes/dungeon/scene/DungeonScene.h"
#include "game/quests/model/EmpireQuest.h"
#include "game/quests/model/TimedQuestRecords.h"
#include "game/research/EmpireResearch.h"
#include "game/research/scene/ResearchSceneController.h"
#include "game/rules/bonuses/NamedBonus.h"
#include "game/skills/BoundSkills.h"
#include "game/skills/hero/HeroSkillHeader.h"
#include "game/skills/hero/HeroSkillScene.h"
#include "game/social/announcements/Announcements.h"
#include "game/social/mail/MailData.h"
#include "game/store/EmpireInAppSale.h"
#include "game/store/PurchasingController.h"
#include "game/store/chests/MultiplierChest.h"
#include "game/store/formatter/SaleFormatUtils.h"
#include "game/tutorial/TutorialGetElementHelper.h"
#include "game/tutorial/TutorialManager.h"
#include "game/tutorial/slices/TapSliceHandler.h"
#include "game/world/WorldCoordinates.h"
#include "game/world/WorldMapTile.h"
#include "game/world/WorldScene.h"
#include "game/world/bookmarks/Bookmark.h"
#include "game/world/commands/WorldRadialMenu.h"
#include "game/world/controllers/WorldController.h"
#include "game/world/icons/IconLayerManager.h"
#include "game/world/model/UserAttackDataLimit.h"
#include "game/world/model/WorldMapObjects.h"
#include "game/world/provinces/Province.h"
#include "game/world/provinces/realm/ProvinceScene.h"
#include "game/world/provinces/teleport/TeleportMenuRenderer.h"
#include "game/world/scene/SpriteTransition.h"
#include "game/world/scene/WorldSceneVariant.h"
#include "game/world/tiles/EmpireTileExpansion.h"
#include "game/world/tiles/TileConstants.h"
#include "game/world/tiles/delegates/WorldTileDelegate.h"
#include "game/world/tiles/expansions/TileExpansionDelegates.h"
#include "game/world/tiles/expansions/TileExpansionUtils.h"
#include "game/world/tiles/overlays/TileOverlayManager.h"
#include "game/world/tiles/resources/ResourceTileDelegates.h"
#include "platform/app/NotificationNames.h"
#include "platform/app/ServerTime.h"
#include "platform/app/ZRNotificationCenter.h"
#include "platform/device/ExternalServices.h"
#include "platform/gfx/Alert.h"
#include "platform/gfx/Window.h"
#include "platform/input/Input.h"
#include "platform/rml/Context.h"
#include "platform/rml/Document.h"
#include "platform/rml/Element.h"
#include "platform/scenegraph/graph/CompositeSprite.h"
#include "platform/scenegraph/graph/Layer.h"
#include "platform/scenegraph/graph/LineStripNode.h"
#include "platform/scenegraph/graph/SpriteNode.h"
#include "platform/scenegraph/graph/TextNode.h"
#include "sandbox/game/GameServer.h"
#include "support/CityTaps.h"
#include "support/InStep.h"
#include "support/Journey.h"
#include "support/LessonWorld.h"
#include "support/Meetings.h"
#include "support/WorldTaps.h"
#include <algorithm>
#include <cmath>
#include <fmt/core.h>
#include <gtest/gtest.h>
#include <map>
#include <set>

namespace veldrane {

inline Ref<ResearchSceneController> researchScene() {
    const auto live = NodeProgressionSceneController::Instances().find(ResearchSceneController::kSceneId);
    return live == NodeProgressionSceneController::Instances().end() ? nullptr
                                                                     : live->second.as<ResearchSceneController>();
}

inline Ref<SyncedBuilding> at(int slot) {
    return City::current()->getBuildingAtSlot(slot);
}

inline double owned(std::string_view uid) {
    return FavorItem::GetByUID(uid)->getCount();
}

/// The play of a new player, by taps alone, one step at a time.
class PlayJourney : public testing::Test {
protected:
    static constexpr int kPlot = 11;
    static constexpr int kStronghold = 1;
    static constexpr int kEmptyPlot = 12;
    static constexpr int kGolem = 2;
    static constexpr int kDrake = 3;
    static constexpr int kExplorerDungeon = 5;
    static constexpr int kCasino = 6;
    static constexpr int kPrizeCave = 8;
    static constexpr int kSwordsman = 1;
    /// The builder's chain of the sample store, sold for money through the test store.
    static constexpr std::int64_t kChain = 9007;

    void SetUp() override { ASSERT_TRUE(journey.reachGame()); }

    void press(std::string_view id) {
        screen.tap(id);
        client.advance(0.5);
    }
    void tapCity(int slot) {
        tapSlot(client, slot);
        client.advance(0.5);
    }
    /// Pans the city to the building, as a player's drag would, and taps it.
    void tapBuilding(int slot) {
        CityScene::GetInstance()->moveBuildingIntoScreen(*at(slot));
        client.frame();
        tapCity(slot);
    }
    /// The tile of that kind nearest the middle of the world map, which stands at the player's city.
    static Ref<WorldMapTile> nearestTile(const std::function<bool(const WorldMapTileData&)>& wanted) {
        const Ref<WorldScene> world = WorldScene::GetInstance();
        const Vector3f middle = world->getCameraPosition();
        Ref<WorldMapTile> nearest;
        double best = 0;
        for (const auto& [id, tile] : world->getWorldTiles()) {
            const Vector3f place = tile->getWorldPosition();
            const double distance =
                (place.x - middle.x) * (place.x - middle.x) + (place.y - middle.y) * (place.y - middle.y);
            if (wanted(tile->data) && (!nearest || distance < best)) {
                nearest = tile;
                best = distance;
            }
        }
        return nearest;
    }
    static bool isBotCity(const WorldMapTileData& tile) {
        return WorldMapTileData::GetTileType(tile) == WorldMapTileData::Type::City &&
               tile.user_id() != User::current()->id();
    }
    /// A city of another alliance, or of none.
    static bool isRivalCity(const WorldMapTileData& tile) {
        return isBotCity(tile) && tile.alliance_id() != AllianceController::GetInstance().getAllianceId();
    }
    static bool isResource(const WorldMapTileData& tile) {
        return WorldMapTileData::GetTileType(tile) == WorldMapTileData::Type::Resource && tile.user_id() == 0;
    }
    /// Plains offer wood beside their food, once the stronghold stands high enough.
    static bool isPlains(const WorldMapTileData& tile) {
        return isResource(tile) && tile.text("resource_tile_data_uid"_k) == "rt_plains";
    }
    static bool isEmpty(const WorldMapTileData& tile) {
        return WorldMapTileData::GetTileType(tile) == WorldMapTileData::Type::None;
    }
    /// An empty tile of land that takes the city or a building, whose popup offers to move or to build there.
    static bool isOpenLand(const WorldMapTileData& tile) {
        const TileLocation place = tile.location();
        const Ref<WorldMapTile> shown =
            WorldScene::GetInstance()->getWorldTileById(place.province_id, place.chunk_id, place.tile_id);
        return isEmpty(tile) && shown && takesBuildings(*shown);
    }
    /// A creature that a new player may fight: the sample's drake is ancient, which takes research first.
    /// One of the kingdom's own creatures: not the drake, and none that an event brings for its run.
    static bool isCreature(const WorldMapTileData& tile) {
        return WorldMapTileData::GetTileType(tile) == WorldMapTileData::Type::Creature && tile.object_id() != kDrake &&
               tile.integer("event_id"_k) == 0;
    }
    void enterWorld() {
        press("nav_scene");
        ASSERT_TRUE(client.runUntil([] {
            return SceneManager::GetInstance().getActiveSceneName() == "Field" && WorldScene::GetInstance() &&
                   nearestTile(isBotCity) && nearestTile(isResource);
        }));
        client.advance(1);
    }
    void tapOnMap(const Ref<WorldMapTile>& tile) {
        ASSERT_TRUE(tile);
        WorldScene::GetInstance()->moveMapToTile(tile->data.location().province_id, tile->data.location().chunk_id,
                                                 tile->data.location().tile_id);
        client.advance(0.5);
        tapTile(client, *tile);
        client.advance(1);
    }
    /// Taps a button of the world map's own scene, such as the teleport menu's.
    void tapNode(const scenegraph::Node& node) {
        const Ref<WorldScene> world = WorldScene::GetInstance();
        input::Input::GetInstance().tap(ZRGraphics::windowToDevice(node.getScreenPosition(*world->getCamera())));
        client.advance(0.5);
    }
    static constexpr std::string_view kConfirm = "btn_confirm_radial_Image1";
    void tapRadial(std::string_view caption) {
        tapRadialButton(client, caption);
        client.advance(0.5);
    }

    /// The black market of the city's province, brought into view.
    Ref<WorldMapTile> blackMarketTile() {
        const TileLocation city = City::current()->map().value_or(TileLocation{});
        const Ref<WorldScene> world = WorldScene::GetInstance();
        for (int chunk = 1; chunk <= 9; ++chunk) {
            for (int tile = 1; tile <= 256; ++tile) {
                if (world->controller->getTileData(WorldMapLocation::IdFromParts(city.province_id, chunk, tile))
                        .overlay() != WorldMapTileObject::kObjectMarket)
                    continue;
                world->moveMapToTile(city.province_id, chunk, tile);
                if (!client.runUntil([&] { return bool(world->getWorldTileById(city.province_id, chunk, tile)); }))
                    return nullptr;
                return world->getWorldTileById(city.province_id, chunk, tile);
            }
        }
        return nullptr;
    }

    static bool marching(std::string_view type) {
        return std::ranges::any_of(Army::GetAll(), [&](const Ref<Army>& march) { return march->type() == type; });
    }
    /// Sends the formed march; the hero stays at home, and the player sends anyway when asked.
    void sendMarch() {
        press("send_btn");
        client.advance(1);
        if (screen.isOpen("no_hero_warning_popup.rml"))
            press("send_anyway_btn");
    }

    /// The rally that the player leads, if any.
    static Ref<AllianceWar> ledRally() {
        for (const Ref<AllianceWar>& war : AllianceWarController::GetInstance().getAttackList())
            if (war->isOwned())
                return war;
        return Ref<AllianceWar>();
    }
    /// Sends a rally with all troops against the nearest rival city and opens its page from the alliance's wars tab.
    void sendRallyAndOpenItsPage() {
        enterWorld();
        tapOnMap(nearestTile(isRivalCity));
        tapRadial("Rally");
        ASSERT_TRUE(reaches("march_v2.rml"));
        press("max_btn");
        sendMarch();
        ASSERT_TRUE(client.runUntil([&] { return marching("war") && ledRally() && !screen.isOpen("march_v2.rml"); }));
        press("nav_alliance");
        ASSERT_TRUE(reaches("alliance.rml"));
        press("tab_wars");
        const std::string row = fmt::format("war_{}_{}", ledRally()->getAllianceId(), ledRally()->war_id());
        ASSERT_TRUE(client.runUntil([&] { return screen.isUncovered(row); }));
        press(row);
        ASSERT_TRUE(reaches("alliance_war.rml"));
    }

    /// Waits for the element and taps it.
    void tapWhenShown(std::string_view id) {
        ASSERT_TRUE(client.runUntil([&] { return screen.isVisible(id); })) << id << " never showed";
        press(id);
    }
    /// The row of the boosts page that names that boost.
    Ref<rml::Element> boostRow(const std::string& name) const {
        for (const Ref<rml::Element>& row : screen.visibleWithClass("boost_row"))
            if (const Ref<rml::Element> label = row->GetElementById("name"); label && label->GetInnerText() == name)
                return row;
        return nullptr;
    }
    /// Taps the first button that shows that caption.
    void tapLabelled(const std::string& caption) {
        for (const Ref<rml::Element>& target : screen.visibleTapTargets()) {
            if (target->GetInnerText() == caption) {
                screen.tap(target);
                client.advance(0.5);
                return;
            }
        }
        ADD_FAILURE() << "Nothing to tap says " << caption;
    }
    /// The city's shortcuts and event icon, which stand beside the city and never over a page or a tree.
    void expectNoShortcuts(std::string_view page) const {
        for (const char* shortcut : {"event_icon_btn", "shortcut_btn", "cac_free_spin_btn", "armies_btn"})
            EXPECT_FALSE(screen.isVisible(shortcut)) << shortcut << " over " << page;
    }
    /// Closes the prizes of a solo event that a move of the kingdom's clock ended, which come over
    /// the city, the map or the events' own pages.
    void dismissPrizes() {
        if (screen.isOpen("gameeventsv2_prizes_popup.rml") && screen.isVisible("ok"))
            screen.tap("ok");
    }
    /// Whether the page came up, and is not the one that says the sample content lacks it.
    [[nodiscard]] bool reaches(std::string_view document) {
        const bool open = client.runUntil([&] {
            dismissPrizes();
            return screen.isOpen(document);
        });
        EXPECT_TRUE(open) << document << " did not open over " << strings::join(screen.documents(), ", ");
        EXPECT_FALSE(showsPlaceholder()) << document << " is the placeholder";
        return open && !showsPlaceholder();
    }
    bool showsPlaceholder() const {
        return screen.isVisible("message") && screen.text("message") == localize("placeholder_page_message");
    }
    /// Back, as the back button does it, until the page has closed.
    void leave(std::string_view document) {
        for (int i = 0; i < 4 && screen.isOpen(document); ++i) {
            screen.pressBack();
            client.advance(0.5);
        }
        EXPECT_FALSE(screen.isOpen(document)) << "Back left " << document << " open";
    }
    /// Once the step's last answers are in, nothing still shows that the player waits: the busy indicator lies over the
    /// screen while any answer that the player waits for is out, and a loaded machine lets one come late.
    void expectSettledOnceAnswered() {
        ASSERT_TRUE(client.settle()) << "answers still out over " << strings::join(screen.documents(), ", ");
        expectSettled(screen);
    }
    /// Whether the building's work has ended, or never began.
    static bool isIdle(int slot) { return !at(slot) || (!at(slot)->_expected() && !at(slot)->inInstantAction()); }

    /// Joins the bots' alliance of the sample kingdom by its tag, from the alliance button.
    void joinIronWardens() {
        press("nav_alliance");
        ASSERT_TRUE(reaches("alliance_noalliance.rml"));
        screen.type("join_tag", "IRW");
        press("join_button");
        ASSERT_TRUE(client.runUntil([] { return AllianceController::GetInstance().hasAlliance(); }));
        ASSERT_TRUE(reaches("alliance.rml"));
        if (client.runUntil([&] { return screen.isOpen("joined_alliance_popup.rml"); }, 3))
            tapWhenShown("ok");
        EXPECT_EQ(screen.text("alliance_name"), "(IRW) Iron Wardens");
    }

    void startBarracks() {
        tapCity(kPlot);
        press("building_c_urban_barracks");
        press("upgrade_btn");
    }
    void cancelWork() {
        press("timer_cancel");
        press("ok");
    }
    void buildBarracksForPremium() {
        tapCity(kPlot);
        press("building_c_urban_barracks");
        press("instant_btn");
    }
    /// The barracks' next level needs a stronghold of level 2: the page leads there.
    void followRequirementAndUpgrade() {
        tapCity(kPlot);
        press("upgrade_btn");
        press("right_image_building_u_stronghold");
        ASSERT_TRUE(client.advanceUntil([] { return bool(CityScene::GetInstance()->handSpriteNode()); }));
        client.advance(1.5);
        tapCity(kStronghold);
        ASSERT_TRUE(client.advanceUntil([&] { return screen.isVisible("upgrade_btn"); }, 3));
        press("upgrade_btn");
        press("upgrade_btn");
    }
    /// The sample's work is short enough to finish free; the server makes this one long.
    void lengthenWork(int slot, double seconds) {
        const double ends = journey.sandbox.advanceClock(0) + seconds;
        journey.sandbox.setRecords(User::current()->id(),
                                   {{"building", {{SyncedData::MakeKey(1, slot), {{"ends", ends}}}}}});
        ASSERT_TRUE(client.runUntil([&] { return at(slot)->ends() >= ends; }));
        client.advance(1.5);
    }
    void speedUpWith(std::string_view item) {
        press("timer_button_1");
        press("use_btn_" + std::string(item));
    }
    /// Through the list of the city's buildings, which an empty plot opens.
    void upgradeFromList(int slot) {
        tapCity(kEmptyPlot);
        press("city_tab");
        press("slot_" + std::to_string(slot));
        press("upgrade_btn");
        press("upgrade_btn");
    }
    void buyAndUseFood() {
        press("nav_items");
        press("button_pi_food_1k");
        ASSERT_TRUE(client.runUntil([&] { return owned("pi_food_1k") == _food + 1; }));
        press("my_items_tab");
        press("resources_tab");
        press("use_btn_pi_food_1k");
    }
    void openChest() {
        press("treasures_tab_btn");
        press("use_btn_pi_lucky_chest");
    }
    void swap(int first, int second) {
        press("nav_more");
        press("more_edit_city");
        // The hint of the swap stands over the quest bar, which it hides whole: no edge of the bar shows beside it.
        ASSERT_TRUE(client.runUntil([&] { return screen.isVisible("edit_hint"); }));
        if (screen.isVisible("quest_bar")) {
            const RectF hint = screen.find("edit_hint")->GetRenderedBounds();
            const RectF bar = screen.find("quest_bar")->GetRenderedBounds();
            EXPECT_TRUE(hint.left() <= bar.left() && hint.right() >= bar.right() && hint.top() <= bar.top() &&
                        hint.bottom() >= bar.bottom())
                << "hint " << hint.left() << "," << hint.top() << "-" << hint.right() << "," << hint.bottom() << " bar "
                << bar.left() << "," << bar.top() << "-" << bar.right() << "," << bar.bottom();
        }
        tapCity(first);
        tapCity(second);
        press("accept");
    }

    /// Taps the slot while the city shows, until the page it opens is there: the city takes taps again only once the
    /// page before has gone, and a page that has opened takes no tap meant for the city.
    void tapCityUntil(int slot, const std::function<bool()>& opened, bool building = false) {
        ASSERT_TRUE(client.runUntil([&] {
            if (opened())
                return true;
            if (SceneManager::GetInstance().getActiveSceneName() == "City") {
                if (building)
                    tapBuilding(slot);
                else
                    tapCity(slot);
            }
            return false;
        })) << "slot "
            << slot << " over " << strings::join(screen.documents(), ", ");
    }
    /// From the enchanters hall's upgrade page to its second level: buys that outright, then follows the lock of
    /// gear enchanting to the third, which also asks for enchanters' essence. Its row offers the essence that the
    /// player lacks; once bought, the row shows it met, and the work takes it. Ends on the hall's own page.
    void raiseTheHallForItsEssence() {
        constexpr int kEssenceId = 3301;
        const std::string essenceButton = fmt::format("right_btn_{}", kEssenceId);
        EXPECT_FALSE(screen.isVisible("req_cell_pi_enchanters_essence")) << "the second level asks for none";
        tapWhenShown("instant_btn");
        ASSERT_TRUE(client.runUntil([&] { return at(kEmptyPlot)->getLevel() == 2 && isIdle(kEmptyPlot); }));
        client.advance(1);
        closeNews();
        leave("build_upgrade_page.rml");
        openBuilding(kEmptyPlot, "enchant_gear");
        press("enchant_gear");
        ASSERT_TRUE(reaches("msg_popup.rml"));
        press("button_0");
        ASSERT_TRUE(reaches("build_upgrade_page.rml"));
        ASSERT_TRUE(client.runUntil([&] { return screen.isVisible(essenceButton); }));
        EXPECT_EQ(owned("pi_enchanters_essence"), 0);
        EXPECT_EQ(screen.text(fmt::format("left_{}", kEssenceId)), "0");
        EXPECT_EQ(screen.text(fmt::format("right_{}", kEssenceId)), "10");
        screen.shoot("play_hall_asks_for_essence");
        press(essenceButton);
        for (int i = 0; i < 3 && owned("pi_enchanters_essence") == 0; ++i) {
            if (screen.isVisible("ok"))
                press("ok");
            client.advance(0.5);
        }
        ASSERT_TRUE(client.runUntil([] { return owned("pi_enchanters_essence") == 10; }))
            << strings::join(screen.documents(), ", ");
        ASSERT_TRUE(client.runUntil([&] { return !screen.isVisible(essenceButton); })) << "the row shows it met";
        EXPECT_EQ(screen.text(fmt::format("left_{}", kEssenceId)), "10");
        tapWhenShown("instant_btn");
        ASSERT_TRUE(client.runUntil([&] { return at(kEmptyPlot)->getLevel() == 3 && isIdle(kEmptyPlot); }));
        EXPECT_TRUE(client.runUntil([] { return owned("pi_enchanters_essence") == 0; })) << "the work took it";
        client.advance(1);
        closeNews();
        leave("build_upgrade_page.rml");
        if (!screen.isVisible("craft_gear"))
            openBuilding(kEmptyPlot, "craft_gear");
    }
    /// Taps the building, as often as it takes for its page to show that element: the city takes taps again only once
    /// the page before has gone.
    void openBuilding(int slot, std::string_view shown) {
        tapCityUntil(slot, [&] { return screen.isVisible(shown); }, true);
        if (!screen.isVisible(shown))
            screen.shoot(fmt::format("play_slot_{}_closed", slot));
        ASSERT_TRUE(screen.isVisible(shown)) << shown << " over " << strings::join(screen.documents(), ", ");
    }
    /// Pans the city to the plot, taps it and builds there outright for premium currency.
    void buildForPremium(int slot, std::string_view uid) {
        CityScene::GetInstance()->moveToTarget(slot, 0.5);
        client.advance(1);
        tapCityUntil(slot, [&] { return screen.isVisible(uid) || screen.isVisible("instant_btn"); });
        // An urban plot lists what may stand on it, a row for each kind; a plot of one building's own opens that
        // building's page.
        if (screen.isVisible(uid)) {
            screen.shoot(fmt::format("play_build_list_{}", slot));
            press(uid);
        }
        tapWhenShown("instant_btn");
        ASSERT_TRUE(client.runUntil([&] { return at(slot) && at(slot)->getLevel() == 1 && isIdle(slot); }))
            << uid << " over " << strings::join(screen.documents(), ", ");
        client.advance(1);
        closeNews();
    }
    /// Buys the stronghold's next level outright from its upgrade page.
    void buyStrongholdLevel(int level) {
        openBuilding(kStronghold, "upgrade_btn");
        press("upgrade_btn");
        ASSERT_TRUE(client.runUntil([&] { return screen.isVisible("instant_btn"); }));
        screen.shoot(fmt::format("play_stronghold_{}", level));
        press("instant_btn");
        ASSERT_TRUE(client.runUntil([&] { return at(kStronghold)->getLevel() == level && isIdle(kStronghold); }));
        client.advance(1);
        closeNews();
    }
    /// The level-up news that a finished building brings.
    void closeNews() {
        for (int i = 0; i < 3 && screen.isVisible("ok"); ++i)
            press("ok");
    }
    static constexpr int kCampOverlay = 2;
    static constexpr int kGoldMine = 5;
    static constexpr int kLootCache = 15;
    static constexpr int kCreatureOverlay = 3;
    /// The first tile of the home province, as the server holds it, with that overlay and map object.
    std::optional<Value> serverTile(int overlay, int objectId) {
        std::optional<Value> found;
        bool answered = false;
        Value chunks = Value::list();
        for (int chunk = 1; chunk <= 9; ++chunk)
            chunks.push({{"p", 1}, {"c", chunk}});
        NetController::GetInstance().netRequest({.controller = "map",
                                                 .action = "get_overlay_info",
                                                 .params = {{"chunks", chunks}},
                                                 .callback = [&](const Value& reply) {
                                                     answered = true;
                                                     for (const Value& chunk : reply["chunks"_k].items())
                                                         for (const Value& tile : chunk["tiles"_k].items())
                                                             if (!found && tile["overlay"_k].integer() == overlay &&
                                                                 tile["object_id"_k].integer() == objectId)
                                                                 found = tile;
                                                 }});
        EXPECT_TRUE(client.runUntil([&] { return answered; }));
        return found;
    }
    /// Opens the mail's reports and the newest of them, which opens in that document.
    void readNewestReport(std::string_view document, std::string_view shot) {
        press("nav_mail");
        ASSERT_TRUE(reaches("mail_home.rml"));
        MailData& mail = MailData::GetInstance();
        ASSERT_TRUE(client.runUntil([&] { return mail.isMailboxLoaded() && !mail.isMailboxWorking(); }));
        press("reports");
        ASSERT_TRUE(client.runUntil([&] {
            return mail.getMailboxName() == "reports" && mail.isMailboxLoaded() && !mail.isMailboxWorking() &&
                   !screen.visibleWithClass("email_cell").empty();
        }));
        client.advance(0.5);
        screen.shoot(fmt::format("{}_reports", shot));
        screen.tap(screen.visibleWithClass("email_cell").front());
        ASSERT_TRUE(reaches(document));
        client.advance(1);
        screen.shoot(fmt::format("{}_report", shot));
    }
    /// How often the player's client asked that of the sandbox.
    std::ptrdiff_t asked(std::string_view action) const {
        return std::ranges::count(journey.sandbox.requests(), action);
    }

    Journey journey;
    TestClient& client = journey.client;
    Screen& screen = journey.screen;
    double _food = 0;
};

/// A player who has not yet met the first-time tutorial.
class PlayJourneyFromTheStart : public PlayJourney {
protected:
    void SetUp() override {
        journey.sandbox.firstTimeTutorial(true);
        PlayJourney::SetUp();
    }
};

} // namespace veldrane
