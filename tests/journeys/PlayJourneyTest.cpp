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
namespace {

Ref<ResearchSceneController> researchScene() {
    const auto live = NodeProgressionSceneController::Instances().find(ResearchSceneController::kSceneId);
    return live == NodeProgressionSceneController::Instances().end() ? nullptr
                                                                     : live->second.as<ResearchSceneController>();
}

Ref<SyncedBuilding> at(int slot) {
    return City::current()->getBuildingAtSlot(slot);
}

double owned(std::string_view uid) {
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
    /// Closes the prizes of a solo event that a move of the kingdom's clock ended, which come over whatever shows.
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

/// The tutorial greets a new player and leads through its pages with nothing over them; the city is the player's
/// once it has ended, with the event's news after it.
TEST_F(PlayJourneyFromTheStart, TheTutorialLeadsANewPlayerIntoTheCity) {
    const auto nothingOver = [&](std::string_view button) {
        EXPECT_FALSE(screen.isOpen(UlvAnnouncements::kGameEventDocument)) << "the event's news covers the tutorial";
        EXPECT_TRUE(screen.isUncovered(button));
    };
    ASSERT_TRUE(reaches("FTE_welcome_skip.rml"));
    EXPECT_EQ(screen.text("header"), "Welcome, my liege");
    client.advance(2);
    screen.shoot("play_tutorial_welcome");
    nothingOver("FTE_Welcome_okbutton");
    press("FTE_Welcome_okbutton");
    tapWhenShown("highlight_overlay");
    for (const char* page : {"FTE_resources.rml", "FTE_gold.rml", "FTE_newrealm_popup.rml"}) {
        ASSERT_TRUE(reaches(page));
        ASSERT_TRUE(client.runUntil([&] { return screen.isVisible("FTE_Welcome_okbutton"); }));
        screen.shoot(fmt::format("play_tutorial_{}", page));
        nothingOver("FTE_Welcome_okbutton");
        press("FTE_Welcome_okbutton");
    }
    // Last, the lesson on the world map, which leaves the player on the real one.
    ASSERT_TRUE(playLessonWorld(journey));
    ASSERT_TRUE(client.runUntil([] { return !TutorialManager::getInstance().isActive(); }));
    ASSERT_TRUE(client.runUntil([&] { return screen.isOpen(UlvAnnouncements::kGameEventDocument); }))
        << "the news waits for the tutorial's end";
    screen.shoot("play_tutorial_done");
    ASSERT_TRUE(backToTheCity(journey));
    ASSERT_TRUE(client.runUntil(
        [&] { return screen.isVisible("gameevent_hud_btn") && screen.isUncovered("gameevent_hud_btn"); }));
    press("nav_quests");
    EXPECT_TRUE(reaches("quests_root.rml"));
}

TEST_F(PlayJourney, ANewPlayerPlaysByTapsAndFindsItAllAgainAfterAStart) {
    ASSERT_TRUE(expectInStep(client, journey.sandbox));

    const double wood = City::current()->getResourceByUID("cur_wood");
    startBarracks();
    ASSERT_TRUE(client.runUntil([] { return at(kPlot) && isIdle(kPlot); }));
    EXPECT_TRUE(at(kPlot)->isInProgress());
    EXPECT_LT(City::current()->getResourceByUID("cur_wood"), wood - 150);
    cancelWork();
    ASSERT_TRUE(client.runUntil([] { return !at(kPlot) || at(kPlot)->building_id() == 0; }));
    expectInStep(client, journey.sandbox);

    const auto gold = User::current()->favor();
    buildBarracksForPremium();
    ASSERT_TRUE(client.runUntil([] { return at(kPlot) && at(kPlot)->getLevel() == 1 && isIdle(kPlot); }));
    EXPECT_FALSE(at(kPlot)->isInProgress());
    EXPECT_LT(User::current()->favor(), gold);

    followRequirementAndUpgrade();
    ASSERT_TRUE(client.runUntil([] { return at(kStronghold)->isInProgress() && isIdle(kStronghold); }));
    lengthenWork(kStronghold, 3600);
    const double speedups = owned("pi_speedup_60m");
    speedUpWith("pi_speedup_60m");
    ASSERT_TRUE(client.runUntil([] { return at(kStronghold)->getLevel() == 2; }));
    EXPECT_EQ(owned("pi_speedup_60m"), speedups - 1);
    EXPECT_TRUE(screen.isVisible("unlocks"));
    press("ok");
    EXPECT_FALSE(screen.isOpen("favor_tableview_popup.rml"));
    EXPECT_TRUE(screen.isVisible("timer_button_1")) << "The speed-ups left the city without its HUD";
    expectInStep(client, journey.sandbox);

    upgradeFromList(kPlot);
    ASSERT_TRUE(client.runUntil([] { return at(kPlot)->isInProgress() && isIdle(kPlot); }));
    EXPECT_EQ(screen.text("timer_button_1"), "Free");
    press("timer_button_1");
    ASSERT_TRUE(client.runUntil([] { return at(kPlot)->getLevel() == 2; }));
    expectInStep(client, journey.sandbox);

    _food = owned("pi_food_1k");
    const double food = City::current()->getResourceByUID("cur_food");
    buyAndUseFood();
    ASSERT_TRUE(client.runUntil([&] { return owned("pi_food_1k") == _food; }));
    EXPECT_NEAR(City::current()->getResourceByUID("cur_food"), food + 1000, 10);

    const double chests = owned("pi_lucky_chest");
    openChest();
    ASSERT_TRUE(client.runUntil([&] { return screen.isOpen("random_chest_popup.rml"); }));
    EXPECT_EQ(owned("pi_lucky_chest"), chests - 1);
    EXPECT_FALSE(screen.childTexts("rows").empty());
    press("ok");
    press("nav_back_btn");
    expectInStep(client, journey.sandbox);

    const int farm = at(21)->building_id();
    const int neighbour = at(22)->building_id();
    swap(21, 22);
    ASSERT_TRUE(client.runUntil([&] { return at(22)->building_id() == farm; }));
    EXPECT_EQ(at(21)->building_id(), neighbour);
    client.advance(1);
    expectSettledOnceAnswered();
    ASSERT_TRUE(expectInStep(client, journey.sandbox));

    press("nav_mail");
    ASSERT_TRUE(client.runUntil([] { return MailData::GetInstance().isMailboxLoaded(); }));
    ASSERT_TRUE(client.runUntil([] { return !MailData::GetInstance().isMailboxWorking(); }));
    client.advance(0.5);
    EXPECT_EQ(screen.text("subject_label_p"), "Welcome to the kingdom");
    {
        // The mailbox's tabs keep the same margin from both sides of the screen.
        const RectF first = screen.find("inbox")->GetRenderedBounds();
        const RectF last = screen.find("notice")->GetRenderedBounds();
        EXPECT_NEAR(first.left(), screen.context().GetDimensions().w - last.right(), 1);
    }
    screen.shoot("play_mail");
    press("nav_back_btn");
    EXPECT_FALSE(screen.isOpen("mail_home.rml"));
    EXPECT_EQ(SceneManager::GetInstance().getActiveSceneName(), "City") << "Closing the page left its place blank";

    const auto goldBefore = User::current()->favor();
    const double foodPacks = owned("pi_food_1k");
    client.restart();
    ASSERT_TRUE(journey.reachGame());
    EXPECT_EQ(at(kPlot)->getLevel(), 2);
    EXPECT_EQ(at(kStronghold)->getLevel(), 2);
    EXPECT_EQ(at(22)->building_id(), farm);
    EXPECT_EQ(User::current()->favor(), goldBefore);
    EXPECT_EQ(owned("pi_food_1k"), foodPacks);
    EXPECT_EQ(owned("pi_lucky_chest"), chests - 1);
    expectSettledOnceAnswered();
    EXPECT_TRUE(expectInStep(client, journey.sandbox));
}

/// The HUD and the city's own buildings lead to a page of every feature that stands in a new player's city, and
/// the back button closes each.
TEST_F(PlayJourney, EveryButtonOfTheCityLeadsToItsFeature) {
    platform::Attribution::GetInstance().deliverDeferredDeeplink("veldrane://giftcard/Lumen_25_firstpayout");
    press("nav_quests");
    ASSERT_TRUE(reaches("quests_root.rml"));
    screen.shoot("play_quests");
    press("daily_tab");
    EXPECT_TRUE(screen.isVisible("daily_tab"));
    client.advance(0.5);
    screen.shoot("play_quests_daily");
    // A timed quest's row opens its detail; started, it runs its time out and is claimed from its row.
    const auto startButton = [&] {
        for (const Ref<rml::Element>& target : screen.visibleTapTargets())
            if (target->GetId().starts_with("start_button_") && !target->IsClassSet("disabled"))
                return target;
        return Ref<rml::Element>();
    };
    ASSERT_TRUE(client.runUntil([&] { return bool(startButton()); })) << "a timed quest to start";
    const std::string quest = startButton()->GetId().substr(std::string_view("start_button_").size());
    press(quest);
    EXPECT_TRUE(screen.isVisible("hide_" + quest)) << "the detail of quest " << quest;
    screen.tap(startButton());
    ASSERT_TRUE(client.runUntil([&] { return asked("timed_quest/start_quest") == 1 && client.isQuiet(); }));
    journey.sandbox.advanceClock(60);
    ASSERT_TRUE(client.runUntil([&] { return screen.isVisible("claim_button_" + quest); }));
    press("claim_button_" + quest);
    ASSERT_TRUE(client.runUntil([&] { return asked("timed_quest/claim_quest") == 1 && client.isQuiet(); }));
    EXPECT_TRUE(client.runUntil([&] { return !screen.find("claim_button_" + quest); })) << "the claimed quest leaves";
    // A story quest still to do offers the way to its building, which leaves the quests for the city.
    press("story_tab");
    ASSERT_TRUE(client.runUntil([&] { return screen.find("open_list") != nullptr; }));
    const Ref<rml::Element> open = screen.find("open_list");
    Ref<rml::Element> go;
    for (std::size_t index = 0; !go && index < open->GetNumChildren(); ++index)
        if (const Ref<rml::Element> action = open->GetChild(index)->GetElementById("action"); action->IsVisible())
            go = action;
    ASSERT_TRUE(go) << "no story quest to do shows its button";
    EXPECT_EQ(strings::trim(go->GetInnerRML().str()), localize("quests_go"));
    screen.shoot("play_quests_story");
    screen.tap(go);
    EXPECT_TRUE(client.runUntil([&] { return !screen.isOpen("quests_root.rml"); })) << "Go left the quests open";
    client.advance(1);

    // The event's announcement covers its HUD button for a few seconds. Its close is the first of a popup here, and
    // the gift card's link that the attribution service handed over after the start greets the player then.
    ASSERT_TRUE(reaches("v_amazon_welcome_popup.rml"));
    EXPECT_EQ(screen.text("brand"), "Lumen");
    EXPECT_EQ(screen.text("amount"), "25");
    screen.shoot("play_gift_card_welcome");
    press("ok_button");
    EXPECT_FALSE(screen.isOpen("v_amazon_welcome_popup.rml"));
    ASSERT_TRUE(client.runUntil(
        [&] { return screen.isVisible("gameevent_hud_btn") && screen.isUncovered("gameevent_hud_btn"); }));
    press("gameevent_hud_btn");
    ASSERT_TRUE(reaches("gameeventsv2_option_popup.rml"));
    tapWhenShown("leaderboards_btn");
    client.advance(1);
    EXPECT_FALSE(showsPlaceholder()) << strings::join(screen.documents(), ", ");
    screen.shoot("play_leaderboard");
    leave("gameeventsv2_option_popup.rml");

    press("favor_bar");
    ASSERT_TRUE(reaches("gold_store_page.rml"));
    leave("gold_store_page.rml");

    press("nav_more");
    press("more_hero");
    ASSERT_TRUE(reaches("hero_equipment_V3.rml"));
    screen.shoot("play_hero");
    leave("hero_equipment_V3.rml");
    press("nav_more");
    press("more_profile");
    ASSERT_TRUE(reaches("profile.rml"));
    // The profile and the power leaderboard count the power that the HUD shows, from the server's own records.
    const double power = Empire::current()->getPower();
    EXPECT_GT(power, 0);
    ASSERT_TRUE(client.runUntil([&] { return screen.isVisible("power") && screen.text("power") != "-"; }));
    EXPECT_EQ(screen.text("power"), NumberFormatter::localize(power));
    // Its statistics beyond the battles are the server's too: the shares of power and the heroes kept.
    EXPECT_NE(screen.text("stat_building_power"), "0");
    EXPECT_NE(screen.text("stat_heroes_owned"), "0");
    screen.shoot("play_profile");
    leave("profile.rml");

    // A friend's referral code pays once for joining and again as the friend's stronghold grows, each stage on a card.
    press("nav_more");
    press("more_referral");
    ASSERT_TRUE(reaches("referral_code_home.rml"));
    ASSERT_TRUE(client.runUntil([&] { return screen.visibleWithClass("card_title").size() >= 2; }));
    const std::vector<Ref<rml::Element>> stages = screen.visibleWithClass("card_title");
    EXPECT_EQ(stages[0]->GetInnerText(), localize("referral_code_joining_rewards"));
    EXPECT_EQ(stages[1]->GetInnerText(), localize("referral_code_level_up_rewards"));
    const std::vector<Ref<rml::Element>> levels = screen.visibleWithClass("lvl_bar");
    ASSERT_FALSE(levels.empty()) << "the joining card has no stronghold level, the others have";
    EXPECT_EQ(levels[0]->GetInnerText(), localize("referral_code_stronghold", {{"level", 5}}));
    EXPECT_TRUE(screen.isVisible("bonus_title")) << "the joining rewards carry a bonus";
    EXPECT_GE(screen.visibleWithClass("card_container").size(), 4u);
    screen.shoot("play_referral");
    leave("referral_code_home.rml");
    Value board;
    NetController::GetInstance().netRequest({.controller = "leaderboard",
                                             .action = "get_leaderboard",
                                             .params = {{"leaderboard_key", "power"}},
                                             .callback = [&](const Value& answer) { board = answer; }});
    ASSERT_TRUE(client.runUntil([&] { return board.isPresent(); }));
    EXPECT_EQ(board["me"_k]["value"_k].number(), power);

    // Each kind of push note is switched on its own page, and the server keeps the choice for the next visit.
    const auto pushSwitch = [&](std::string_view category) {
        const Ref<rml::Element> row = screen.find("push_" + std::string(category));
        return row ? row->GetElementById("switch") : Ref<rml::Element>();
    };
    const auto reads = [&](std::string_view category, std::string_view key) {
        const Ref<rml::Element> shown = pushSwitch(category);
        return shown && strings::trim(shown->GetInnerRML().str()) == localize(key);
    };
    const auto keptTimers = [&] {
        Value prefs;
        NetController::GetInstance().netRequest({.controller = "push",
                                                 .action = "get_user_prefs",
                                                 .callback = [&](const Value& answer) { prefs = answer; }});
        EXPECT_TRUE(client.runUntil([&] { return prefs.isPresent(); }));
        return prefs["notify"_k]["timers"_k].integer();
    };
    press("nav_more");
    press("more_notifications");
    ASSERT_TRUE(reaches("push_notifications.rml"));
    ASSERT_TRUE(client.runUntil([&] { return reads("timers", "gameutils_bonus_bool_on"); }));
    EXPECT_NE(screen.find("push_timers")->GetInnerRML().str().find(localize("pushnote_building_complete_name")),
              std::string::npos);
    EXPECT_FALSE(screen.find("push_alliancecitycombat")) << "a kind of note that the page has no place for";
    screen.tap(pushSwitch("timers"));
    EXPECT_TRUE(client.runUntil([&] { return reads("timers", "gameutils_bonus_bool_off"); }));
    EXPECT_TRUE(reads("combat", "gameutils_bonus_bool_on"));
    screen.shoot("play_push_notifications");
    leave("push_notifications.rml");
    EXPECT_EQ(keptTimers(), 0);
    press("nav_more");
    press("more_notifications");
    ASSERT_TRUE(reaches("push_notifications.rml"));
    ASSERT_TRUE(client.runUntil([&] { return reads("combat", "gameutils_bonus_bool_on"); }));
    EXPECT_TRUE(reads("timers", "gameutils_bonus_bool_off"));
    screen.tap(pushSwitch("timers"));
    EXPECT_TRUE(client.runUntil([&] { return reads("timers", "gameutils_bonus_bool_on"); }));
    leave("push_notifications.rml");
    EXPECT_EQ(keptTimers(), 4);

    press("nav_alliance");
    ASSERT_TRUE(reaches("alliance_noalliance.rml"));
    leave("alliance_noalliance.rml");

    constexpr std::pair<int, std::string_view> kBuildings[] = {
        {3, "v_build_oracletemple_upgrade.rml"},
        {4, "build_graveyard_upgrade.rml"},
        {5, "explorer_dungeon_root.rml"},
        {6, "casino_root.rml"},
        {7, "build_alliance_prize_cave_upgrade.rml"},
    };
    for (const auto& [slot, page] : kBuildings) {
        tapBuilding(slot);
        ASSERT_TRUE(reaches(page)) << "slot " << slot;
        screen.shoot(fmt::format("play_slot_{}", slot));
        leave(page);
    }

    // The oracle temple's page shows the sale that names it, priced by the test store, and a tap on it shows the sale
    // in the store.
    tapBuilding(3);
    ASSERT_TRUE(reaches("v_build_oracletemple_upgrade.rml"));
    const auto embeddedPrice = [&] {
        const std::vector<Ref<rml::Element>> prices = screen.visibleWithClass("thin_promo_price");
        return prices.empty() ? std::string() : prices.front()->GetInnerText();
    };
    ASSERT_TRUE(client.runUntil([&] { return !embeddedPrice().empty(); })) << "no priced sale on the oracle's page";
    EXPECT_EQ(embeddedPrice(), "$1.99");
    EXPECT_TRUE(screen.isVisible("countdown_timer_9015"));
    screen.shoot("play_oracle_sale");
    screen.tap(screen.visibleWithClass("thin_promo").front());
    ASSERT_TRUE(reaches("gold_store_page.rml"));
    EXPECT_TRUE(client.runUntil([&] { return screen.isVisible("sale_9015") && screen.isUncovered("sale_9015"); }))
        << "the store opens at the sale";
    leave("gold_store_page.rml");
    if (screen.isOpen("v_build_oracletemple_upgrade.rml"))
        leave("v_build_oracletemple_upgrade.rml");
    expectSettledOnceAnswered();
}

/// On the world map a player scouts a bot's city and gathers from a resource, both from the tiles' radial menus.
TEST_F(PlayJourney, TheWorldMapIsPlayedFromItsTiles) {
    enterWorld();
    tapOnMap(nearestTile(isBotCity));
    tapRadial("Scout");
    ASSERT_TRUE(reaches("scout_confirm_popup.rml"));
    press("btn_scout");
    ASSERT_TRUE(client.runUntil([] { return marching("scout"); }));
    screen.shoot("play_scout");

    // The radial menu's Gather opens the march page; the back key leaves it for the map, which takes taps again and
    // asks nothing of leaving the game.
    const Ref<WorldMapTile> resource = nearestTile(isPlains);
    ASSERT_TRUE(resource) << "no plains in view";
    tapOnMap(resource);
    tapRadial("Gather");
    ASSERT_TRUE(reaches("march_v2.rml"));
    leave("march_v2.rml");
    ASSERT_TRUE(client.runUntil([] { return SceneManager::GetInstance().getActiveSceneName() == "Field"; }));
    EXPECT_FALSE(gfx::Alert::Top()) << "the back key on the march page asked to leave the game";
    client.advance(0.5);
    tapOnMap(resource);
    tapRadial("Info");
    ASSERT_TRUE(reaches("resource_tile_popup.rml"));
    EXPECT_FALSE(screen.text("popup_title").empty());
    EXPECT_NE(screen.text("resource_amount"), "");
    EXPECT_TRUE(screen.isVisible("btn1")) << "a free tile may be occupied";
    EXPECT_FALSE(screen.isVisible("btn4")) << "and holds no march to attack";
    // The plains' wood waits for a stronghold of level 2: chosen, it shows that in place of the tile's figures and
    // shuts Occupy; the food, chosen again, opens it.
    EXPECT_TRUE(screen.hasClass("rss_option_1", "selected"));
    press("rss_option_2");
    EXPECT_TRUE(screen.hasClass("btn1", "disabled_btn"));
    ASSERT_TRUE(screen.isVisible("rss_requirements"));
    ASSERT_EQ(screen.visibleWithClass("rss_requirement").size(), 1u);
    EXPECT_NE(screen.visibleWithClass("rss_requirement")
                  .front()
                  ->GetInnerText()
                  .find(localize("building_u_stronghold_display_name")),
              std::string::npos);
    screen.shoot("play_resource_locked_option");
    press("rss_option_1");
    EXPECT_FALSE(screen.hasClass("btn1", "disabled_btn"));
    screen.shoot("play_resource_info");
    // The popup's own Occupy leads to the same march page, and closes as it goes.
    press("btn1");
    ASSERT_TRUE(reaches("march_v2.rml"));
    EXPECT_FALSE(screen.isOpen("resource_tile_popup.rml"));
    press("max_btn");
    screen.shoot("play_gather");
    // A nearby resource is a short march: the kingdom's time stands while the march is tapped on its way. The scouts
    // are home first: the client's reckoning of the time runs on between answers, so their way home would end on the
    // client alone meanwhile, toast and all, and the next answer take the client's time back.
    ASSERT_TRUE(client.runUntil([] { return !marching("scout"); })) << "the scouts' way home";
    journey.sandbox.holdClock();
    sendMarch();
    ASSERT_TRUE(client.runUntil([] { return marching("gather"); }));
    // While the march's menu stays open, the panel over the march follows the time that the march has left.
    const auto gathering = [](const WorldMapArmy& army) { return army.type == "gather"; };
    const auto gatheringArmy = [] {
        for (const Ref<WorldMapArmy>& army : WorldScene::GetInstance()->armiesInView())
            if (army->type == "gather" && army->march_army)
                return army;
        return Ref<WorldMapArmy>();
    };
    const auto timeLeft = [&] {
        const Ref<WorldMapArmy> army = gatheringArmy();
        const Ref<MarchSceneObject> info = army ? army->march_army->info() : nullptr;
        const Ref<scenegraph::Node> panel = info ? info->getAssetImpl() : nullptr;
        const Ref<scenegraph::TextNode> text =
            panel ? panel->findNamedSubNode(MarchArmy::InfoPrefabMap::PROGRESS_NODE).as<scenegraph::TextNode>()
                  : nullptr;
        return text ? text->getText() : std::string();
    };
    ASSERT_TRUE(client.runUntil([&] { return bool(gatheringArmy()); })) << "the map draws the march";
    tapMarch(client, gathering);
    ASSERT_TRUE(client.runUntil([&] { return !timeLeft().empty(); })) << "the march's panel tells its time left";
    const std::string leftAtFirst = timeLeft();
    const double secondsLeft = std::max(0.0, 1 - gatheringArmy()->getProgress()) * gatheringArmy()->marchTime();
    client.advance(1.5);
    // The panel is refreshed once a second, so it may lag the march by up to that.
    if (secondsLeft >= 3)
        EXPECT_NE(timeLeft(), leftAtFirst) << "the time left counts down from " << secondsLeft << " s";
    screen.shoot("play_march_menu_time_left");
    tapRadial("Info");
    ASSERT_TRUE(reaches("marchingtroop_popup.rml"));
    leave("marchingtroop_popup.rml");
    // The march went out from a page over the map, and the map's list of marches has it as the map shows again.
    client.advance(1);
    ASSERT_TRUE(screen.isVisible("march_panel"));
    EXPECT_NE(screen.text("march_list").find(localize("march_type_gather")), std::string::npos)
        << screen.text("march_list");
    // Each march's target reads whole: its coordinates are not cut at the panel's edge.
    for (const Ref<rml::Element>& target : screen.find("march_list")->GetElementsByClassName("march_target"))
        EXPECT_LE(target->GetScrollWidth(), target->GetClientWidth() + 0.5) << target->GetInnerRML().str();
    screen.shoot("play_marches");

    // A tap on the march opens its own menu: Info tells where it goes, Destination and Origin take the map to either
    // end of its way, a speed-up shortens what is left of it and a recall turns it home.
    const auto gather = [] {
        for (const Ref<Army>& march : Army::GetAll())
            if (march->type() == "gather")
                return march;
        return Ref<Army>();
    };
    const auto isGather = [](const WorldMapArmy& army) { return army.type == "gather"; };
    const Ref<WorldScene> world = WorldScene::GetInstance();
    const auto centreTile = [&] {
        const Ref<WorldMapTile> centre = world->getCenterTile();
        return centre ? std::optional(centre->data.location()) : std::nullopt;
    };
    // The player finds the march from its row in the list of marches, which has the map follow it, wherever the last
    // action left the map.
    const auto fromMarchMenu = [&](std::string_view action) {
        for (const Ref<rml::Element>& row : screen.find("march_list")->GetElementsByClassName("march_row"))
            if (row->GetInnerText().find(localize("march_type_gather")) != std::string::npos)
                screen.tap(row);
        client.advance(0.5);
        tapMarch(client, isGather);
        client.advance(0.5);
        tapRadial(action);
    };
    fromMarchMenu("Info");
    ASSERT_TRUE(reaches("marchingtroop_popup.rml"));
    EXPECT_EQ(screen.text("march_type"), localize("march_type_gather"));
    EXPECT_EQ(screen.text("march_owner"), Empire::current()->getName());
    EXPECT_FALSE(screen.text("march_time").empty());
    screen.shoot("play_march_info");
    // Its Troops lists what the player's own march carries, kind by kind.
    press("troops_btn");
    ASSERT_TRUE(reaches("armies_viewtroop_popup.rml"));
    const std::string carried = screen.text("details");
    std::size_t kinds = 0;
    for (const Ref<ArmyUnit>& units : ArmyUnit::GetAll()) {
        if (units->army_id() != gather()->id() || units->unit_count() <= 0)
            continue;
        ++kinds;
        EXPECT_NE(carried.find(localize(Unit::Get(units->unit_id())->text("name"_k))), std::string::npos) << carried;
    }
    EXPECT_GT(kinds, 0u);
    EXPECT_NE(
        carried.find(localize("heading_troops_with_action", {{"action", localize(gather()->getDisplayAction())}})),
        std::string::npos)
        << carried;
    screen.shoot("play_march_troops");
    press("armies_viewtroop_popup_1");
    ASSERT_TRUE(client.runUntil([&] { return !screen.isOpen("armies_viewtroop_popup.rml"); }));
    leave("marchingtroop_popup.rml");
    EXPECT_TRUE(std::ranges::any_of(world->armiesInView(), [&](const Ref<WorldMapArmy>& army) {
        return isGather(*army) && army->key == world->follow_army_key;
    })) << "the map follows the march that it tells of";

    fromMarchMenu("Destination");
    ASSERT_TRUE(client.runUntil([&] { return centreTile() == resource->data.location(); }));
    fromMarchMenu("Origin");
    ASSERT_TRUE(client.runUntil([&] { return centreTile() == City::current()->map(); }));

    const double arrives = gather()->dest_time();
    fromMarchMenu("Speed up");
    ASSERT_TRUE(reaches("favor_tableview_popup.rml"));
    // A march's speed-up list closes as soon as the use is sent. Refused by the server, the horn stays with the
    // player, and the list opened again from the march offers its Use as before.
    const double horns = owned("pi_march_speedup_half");
    journey.sandbox.fail({.match = "speedup_inventory/use_march_speedup", .count = 1});
    tapWhenShown("use_btn_pi_march_speedup_half");
    ASSERT_TRUE(client.runUntil([&] { return screen.isOpen("error_popup.rml"); }));
    EXPECT_FALSE(screen.isOpen("favor_tableview_popup.rml"));
    screen.shoot("play_march_speedup_refused");
    Popup::Close("error_popup.rml");
    ASSERT_TRUE(client.runUntil([&] { return !screen.isOpen("error_popup.rml"); }));
    EXPECT_EQ(owned("pi_march_speedup_half"), horns);
    EXPECT_EQ(gather()->dest_time(), arrives);
    fromMarchMenu("Speed up");
    ASSERT_TRUE(reaches("favor_tableview_popup.rml"));
    ASSERT_TRUE(client.runUntil([&] { return screen.isVisible("use_btn_pi_march_speedup_half"); }));
    EXPECT_FALSE(screen.hasClass("use_btn_pi_march_speedup_half", "disabled_btn"));
    screen.shoot("play_march_speedup_after_refusal");
    tapWhenShown("use_btn_pi_march_speedup_half");
    ASSERT_TRUE(client.runUntil([&] { return gather()->dest_time() < arrives; })) << "the speed-up shortens the way";
    EXPECT_EQ(asked("speedup_inventory/use_march_speedup"), 2);
    leave("favor_tableview_popup.rml");

    // The march's entry in the city's timer bar offers the recalls too, from its cancel; the player looks, and goes
    // back to the map.
    {
        press("nav_scene");
        ASSERT_TRUE(client.runUntil([] { return SceneManager::GetInstance().getActiveSceneName() == "City"; }));
        client.advance(0.5);
        const CityTimerManager::TimerList timers = CityTimerManager::GetEnabledSortedTimers();
        const auto entry = std::ranges::find_if(
            timers, [](const Ref<CityTimerBase>& timer) { return timer->kindName() == MarchingCityTimer::kName; });
        ASSERT_NE(entry, timers.end()) << "the march stands in the timer bar";
        const Ref<rml::Element> row =
            screen.document("timer_bar.rml")->GetElementById(fmt::format("timer_{}", entry - timers.begin() + 1));
        ASSERT_TRUE(row && row->GetElementById("timer_cancel"));
        screen.tap(row->GetElementById("timer_cancel"));
        ASSERT_TRUE(reaches("v_single_item_popup.rml"));
        EXPECT_EQ(screen.text("accept"), localize("btn_use")) << "the player holds recalls";
        screen.shoot("play_march_recall_from_the_timer_bar");
        leave("v_single_item_popup.rml");
        EXPECT_FALSE(gather()->isReturning());
        press("nav_scene");
        ASSERT_TRUE(client.runUntil([] { return SceneManager::GetInstance().getActiveSceneName() == "Field"; }));
        client.advance(0.5);
    }
    const double recalls = owned("pi_march_recall");
    fromMarchMenu("Recall");
    ASSERT_TRUE(reaches("v_single_item_popup.rml"));
    EXPECT_EQ(screen.text("accept"), localize("btn_use")) << "the player holds recalls";
    screen.shoot("play_march_recall");
    press("accept");
    ASSERT_TRUE(client.runUntil([&] { return gather()->isReturning(); })) << "the recall turns the march home";
    EXPECT_EQ(owned("pi_march_recall"), recalls - 1);
    EXPECT_EQ(asked("inventory/use_march_recall"), 1);
    journey.sandbox.holdClock(false);

    // The wheel pulls the map far out, where it shows icons for its tiles; a tap there offers a mark, which takes the
    // map back in to the place that was tapped.
    const gfx::Window& window = gfx::Window::GetInstance();
    const SizeF frame = window.getFrame().size;
    // A trackpad's pinch zooms the map as well.
    const double unpinched = world->getZoomLevel();
    input::Input::GetInstance().magnify(ZRGraphics::windowToDevice({frame.w / 2, frame.h / 2}), -0.2);
    ASSERT_TRUE(client.runUntil([&] { return world->getZoomLevel() != unpinched; })) << world->getZoomLevel();
    ASSERT_TRUE(client.runUntil([&] {
        if (world->mega_zoom_mode && world->getZoomLevel() < 1)
            return true;
        input::Input::GetInstance().scroll(ZRGraphics::windowToDevice({frame.w / 2, frame.h / 2}), {0, -1});
        return false;
    })) << world->getZoomLevel();
    client.advance(1);
    screen.shoot("play_map_far_out");
    input::Input::GetInstance().tap(ZRGraphics::windowToDevice({frame.w / 2, frame.h * 0.4}));
    client.advance(0.5);
    ASSERT_TRUE(reaches("v_any_icon.rml"));
    screen.shoot("play_map_zoom_mark");
    press("icon");
    ASSERT_TRUE(client.runUntil([&] { return !world->mega_zoom_mode && !screen.isOpen("v_any_icon.rml"); }));
    EXPECT_GT(world->getZoomLevel(), WorldSceneVariant::kCameraZoomMegaZoomThreshold);
    expectSettledOnceAnswered();
}

/// Info on a bot's city opens its owner's profile and Info on a creature the creature's own popup; Boosts on the
/// player's own city opens the city's boosts, whose shield is raised from its items there, and Enter opens the city.
TEST_F(PlayJourney, TheWorldMapsInfoAndBoostsOpenWhatTheyName) {
    enterWorld();
    const Ref<WorldMapTile> bot = nearestTile(isBotCity);
    const std::string owner = bot->data.text("empire_name"_k);
    tapOnMap(bot);
    tapRadial("Info");
    ASSERT_TRUE(reaches("profile_public.rml"));
    ASSERT_TRUE(client.runUntil([&] { return screen.text("player_name") == owner; })) << screen.text("player_name");
    EXPECT_FALSE(screen.isVisible("loading_note"));
    screen.shoot("play_city_info");
    // The owner's hero, on its page as another player sees it.
    press("hero_button");
    ASSERT_TRUE(reaches("hero_equipment_V3.rml"));
    ASSERT_TRUE(client.runUntil([&] {
        return screen.text("hero_level") == localize("hero_level_value", {{"level", 1}});
    })) << screen.text("hero_level");
    EXPECT_EQ(screen.text("hero_name"), localize(CustomHeroDefinition::Get(1)->hero_name()));
    EXPECT_FALSE(screen.isVisible("hero_presets_btn")) << "another's loadouts are theirs";
    EXPECT_FALSE(screen.isVisible("level_up_icon"));
    screen.shoot("play_other_hero");
    leave("hero_equipment_V3.rml");
    leave("profile_public.rml");

    tapOnMap(nearestTile(isCreature));
    tapRadial("Info");
    ASSERT_TRUE(reaches("hero_pve_popup.rml"));
    EXPECT_FALSE(screen.text("creature_name").empty());
    EXPECT_FALSE(screen.text("creature_level").empty());
    screen.shoot("play_creature_info");
    leave("hero_pve_popup.rml");
    // A camp that the computer holds tells of its guards in the same popup.
    const Ref<WorldMapTile> camp = nearestTile([](const WorldMapTileData& tile) {
        return WorldMapTileData::GetTileType(tile) == WorldMapTileData::Type::PveCity;
    });
    ASSERT_TRUE(camp) << "a computer-held camp near the city";
    tapOnMap(camp);
    tapRadial("Info");
    ASSERT_TRUE(reaches("hero_pve_popup.rml"));
    EXPECT_EQ(screen.text("creature_name"), localize(WorldMapObjects::Get(camp->data.object_id())->display_name()));
    screen.shoot("play_camp_info");
    leave("hero_pve_popup.rml");

    const auto ownCity = [](const WorldMapTileData& tile) {
        return WorldMapTileData::GetTileType(tile) == WorldMapTileData::Type::City &&
               tile.user_id() == User::current()->id();
    };
    tapOnMap(nearestTile(ownCity));
    tapRadial("Boosts");
    ASSERT_TRUE(reaches("v_buff_main.rml"));
    EXPECT_TRUE(client.runUntil([&] { return screen.text("top_title") == localize("buff_main_title"); }))
        << "the page's bar names it: " << screen.text("top_title");
    const Ref<rml::Element> shield = boostRow(localize("buff_truce_name"));
    ASSERT_TRUE(shield) << screen.text("boosts");
    EXPECT_EQ(shield->GetElementById("status")->GetInnerText(), localize("buff_main_inactive"));
    screen.shoot("play_boosts");
    screen.tap(shield->GetElementById("boost"));
    client.advance(0.5);
    ASSERT_TRUE(reaches("favor_tableview_popup.rml"));
    const double shields = owned("pi_truce_8h");
    ASSERT_GT(shields, 0);
    tapLabelled(localize("btn_use"));
    ASSERT_TRUE(client.runUntil([&] { return owned("pi_truce_8h") < shields; }));
    leave("favor_tableview_popup.rml");
    ASSERT_TRUE(client.runUntil([&] {
        const Ref<rml::Element> row = boostRow(localize("buff_truce_name"));
        return row && row->GetElementById("status")->GetInnerText() != localize("buff_main_inactive");
    }));
    screen.shoot("play_boosts_shield");
    // A boost that gives a bonus shows its time and what it gives.
    const Ref<rml::Element> building = boostRow(localize("buff_build_speed_name"));
    ASSERT_TRUE(building) << screen.text("boosts");
    screen.tap(building->GetElementById("boost"));
    client.advance(0.5);
    ASSERT_TRUE(reaches("favor_tableview_popup.rml"));
    tapLabelled(localize("btn_use"));
    ASSERT_TRUE(client.runUntil([] { return bool(CityBuff::GetBuffInType("ConstructionSpeed")); }));
    leave("favor_tableview_popup.rml");
    const Buff* started = CityBuff::GetBuffInType("ConstructionSpeed")->definition();
    ASSERT_TRUE(started);
    const std::string gives =
        "+" + std::to_string(static_cast<int>(std::lround(started->benefit().at("construction_speed") * 100))) + "%";
    ASSERT_TRUE(client.runUntil([&] {
        const Ref<rml::Element> row = boostRow(localize("buff_build_speed_name"));
        return row && row->GetElementById("status")->GetInnerText().find(gives) != std::string::npos;
    })) << boostRow(localize("buff_build_speed_name"))->GetElementById("status")->GetInnerText();
    const std::string status = boostRow(localize("buff_build_speed_name"))->GetElementById("status")->GetInnerText();
    EXPECT_NE(status.find(localize("timer_boost_time_text")), std::string::npos) << status;
    EXPECT_TRUE(
        boostRow(localize("buff_build_speed_name"))->GetElementById("timer_gather_time_text")->IsClassSet("hide"))
        << "no gathering time for a city's boost";
    screen.shoot("play_boosts_building");
    // The page's own close button takes the player back to the map.
    press("close_btn");
    ASSERT_TRUE(client.runUntil([&] { return !screen.isOpen("v_buff_main.rml"); }));
    EXPECT_EQ(SceneManager::GetInstance().getActiveSceneName(), "Field");
    // Enter on the player's own city takes the player into it.
    tapOnMap(nearestTile(ownCity));
    tapRadial("Enter");
    ASSERT_TRUE(client.runUntil([] { return SceneManager::GetInstance().getActiveSceneName() == "City"; }));
    expectSettledOnceAnswered();
}

/// The ruler of the player's province holds a prisoner: its city on the map shows the ruler's title and the prisoner's
/// mark by turns, the one fading into the other every few seconds.
TEST_F(PlayJourney, ARulersCityThatHoldsAPrisonerShowsItsTitleAndThePrisonerByTurns) {
    const Ref<Province> home = Province::getProvinceInfo(City::current()->province_id());
    ASSERT_TRUE(home);
    const std::string king = home->field("king_name"_k).text();
    ASSERT_FALSE(king.empty()) << "the home province always has a ruler";
    std::int64_t ruler = 0;
    std::int64_t prisoner = 0;
    for (std::int64_t bot = sandbox::GameServer::kFirstBotId; bot < sandbox::GameServer::kFirstBotId + 30; ++bot) {
        const Value saved = journey.sandbox.savedPlayer(bot);
        if (!saved.isPresent())
            continue;
        if (saved["records"]["empire"]["1"]["name"] == king)
            ruler = bot;
        else if (!prisoner)
            prisoner = bot;
    }
    ASSERT_NE(ruler, 0);
    ASSERT_NE(prisoner, 0);
    // The kingdom's time stands still, so that the ruler neither frees nor executes its prisoner meanwhile.
    journey.sandbox.holdClock();
    journey.sandbox.setRecords(
        ruler, {{"captured_hero",
                 {{"1." + std::to_string(prisoner) + ".1.1", {{"name", "hero_sela_name"}, {"army_id", 0}}}}}});
    const Value map = journey.sandbox.savedPlayer(ruler)["records"]["city"]["1"]["map"];
    const TileLocation at{map["province_id"].integer(), map["chunk_id"].integer(), map["tile_id"].integer()};
    WorldScene::OpenTo(at);

    // The two marks, found by their art among the tile's icons.
    const auto icon = [&](std::string_view image) -> Ref<scenegraph::SpriteNode> {
        const Ref<WorldScene> world = WorldScene::GetInstance();
        const Ref<WorldMapTile> tile =
            world ? world->getWorldTileById(at.province_id, at.chunk_id, at.tile_id) : nullptr;
        if (!tile)
            return nullptr;
        for (const Ref<scenegraph::Node>& node : tile->transientNodes)
            if (const auto sprite = node.as<scenegraph::SpriteNode>();
                sprite && sprite->getSprite() && sprite->getSprite()->getTextureName().find(image) != std::string::npos)
                return sprite;
        return nullptr;
    };
    const auto alpha = [&](std::string_view image) { return icon(image) ? int(icon(image)->getColor().a) : -1; };
    ASSERT_TRUE(client.runUntil([&] {
        return SceneManager::GetInstance().getActiveSceneName() == "Field" && icon("wm_captive_icon") &&
               icon("king_icon");
    })) << "the ruler's city shows its prisoner and its title";
    // The prisoner's mark shows first. The map's round of fades, which comes every five seconds, may meet the icons
    // in the very frame that made them, so the title may already be one drawn frame into its turn.
    EXPECT_LE(alpha("king_icon"), FadeEffect::kStep) << "the title waits its turn";
    EXPECT_EQ(alpha("wm_captive_icon") + alpha("king_icon"), FadeEffect::MAX_ALPHA)
        << "the prisoner's mark shows first";
    screen.shoot("play_ruler_prisoner_mark");
    ASSERT_TRUE(client.runUntil([&] {
        client.advance(0.25);
        return alpha("wm_captive_icon") == 0 && alpha("king_icon") == 255;
    })) << "the title fades in as the prisoner's mark fades out";
    screen.shoot("play_ruler_title_mark");
    ASSERT_TRUE(client.runUntil([&] {
        client.advance(0.25);
        return alpha("wm_captive_icon") == 255 && alpha("king_icon") == 0;
    })) << "and back again";
    journey.sandbox.holdClock(false);
}

/// The hero leads a march to camp on open land in the gear that the march page shows, and the page follows the city's
/// march size while it is open. Pulled back, the map shows the march as an icon on its line; the hero's new name
/// leaves the camp's name as it was; and while the march is out the city cannot teleport.
TEST_F(PlayJourney, AMarchThatIsOutShowsFarOutKeepsItsNameAndHoldsTheCity) {
    const Ref<Hero> hero = Hero::current();
    journey.sandbox.setRecords(User::current()->id(), {{"craftitem",
                                                        {{"1",
                                                          {{"slot_id", 1},
                                                           {"item_id", 1},
                                                           {"craft_type", 0},
                                                           {"quality", 1},
                                                           {"star_level", 0},
                                                           {"enchantment_level", 0},
                                                           {"equip_hero", 0},
                                                           {"equip_slot", 0}}}}}});
    ASSERT_TRUE(client.runUntil([] { return bool(EmpireCraftItem::Get("1")); }));
    const FavorItem* quill = FavorItem::GetByUID("pi_rename_hero");
    journey.sandbox.setRecords(
        User::current()->id(),
        {{"EmpireInventory", {{std::to_string(quill->id()), {{"item_id", quill->id()}, {"item_count", 1}}}}}});
    ASSERT_TRUE(client.runUntil([&] { return quill->getCount() == 1; }));
    press("nav_more");
    press("more_hero");
    ASSERT_TRUE(reaches("hero_equipment_V3.rml"));
    press("slot_1");
    ASSERT_TRUE(reaches("hero_equipment_list.rml"));
    tapWhenShown("equip_btn");
    ASSERT_TRUE(client.runUntil([&] { return bool(hero->getEquippedItem(1)); }));
    ASSERT_TRUE(client.runUntil([&] { return !screen.isOpen("hero_equipment_list.rml"); }));
    Popup::CloseAll();
    closeAllNavDocuments();
    client.advance(0.5);
    ASSERT_TRUE(client.runUntil([&] { return screen.isUncovered("nav_scene"); }))
        << strings::join(screen.documents(), ", ");
    enterWorld();
    // Open land some way off, so that the march is long on its way.
    Ref<WorldMapTile> camp;
    double farthest = 0;
    const Vector3f home = WorldScene::GetInstance()->getCameraPosition();
    for (const auto& [id, tile] : WorldScene::GetInstance()->getWorldTiles()) {
        const Vector3f place = tile->getWorldPosition();
        const double distance = (place.x - home.x) * (place.x - home.x) + (place.y - home.y) * (place.y - home.y);
        const double reach = 8 * WorldMapTile::TILE_WIDTH;
        if (isOpenLand(tile->data) && distance > farthest && distance < reach * reach) {
            camp = tile;
            farthest = distance;
        }
    }
    ASSERT_TRUE(camp);
    const TileLocation campPlace = camp->data.location();
    tapOnMap(camp);
    ASSERT_TRUE(reaches("v_world_tile_popup.rml"));
    press("encamp_btn");
    ASSERT_TRUE(reaches("march_v2.rml"));
    // The hero's cell shows what the hero wears.
    ASSERT_TRUE(client.runUntil([&] { return screen.isVisible("hero_cell"); }));
    const auto gearImages = [&] {
        std::vector<std::string> images;
        for (const Ref<rml::Element>& image : screen.find("hero_gear")->GetElementsByTagName("img"))
            images.push_back(image->GetAttribute("src"));
        return images;
    };
    EXPECT_TRUE(client.runUntil([&] {
        return gearImages() == std::vector<std::string>{hero->getEquippedItem(1)->getImage()};
    })) << testing::PrintToString(gearImages());
    screen.shoot("play_march_hero_gear");
    // A smaller march size, while the page is open, is what its Max fills.
    const auto formation = [] {
        return SceneManager::GetInstance().getScene(FormationScene::kName).as<FormationScene>();
    };
    press("max_btn");
    const double before = formation()->getMarchMax().value_or(0);
    ASSERT_GT(before, 2);
    const double smaller = std::floor(before / 2);
    journey.sandbox.setRecords(User::current()->id(), {{"citybonus", {{"1", {{"march_size", smaller}}}}}});
    ASSERT_TRUE(client.runUntil([&] { return formation()->getMarchMax().value_or(0) < before; }));
    const double after = *formation()->getMarchMax();
    press("clear_btn");
    press("max_btn");
    EXPECT_EQ(screen.text("capacity"), comma_format(after) + " / " + comma_format(after));
    press("hero_toggle");
    ASSERT_TRUE(screen.hasClass("hero_toggle", "selected"));
    journey.sandbox.holdClock();
    sendMarch();
    ASSERT_TRUE(client.runUntil([] { return marching("encamp"); }));
    const auto drawn = [] {
        for (const Ref<WorldMapArmy>& army : WorldScene::GetInstance()->armiesInView())
            if (army->type == "encamp")
                return army;
        return Ref<WorldMapArmy>();
    };
    ASSERT_TRUE(client.runUntil([&] { return bool(drawn()); })) << "the map draws the march";

    // Pulled back, the march is an icon on a line from the city to the camp; pulled back further, an icon alone; close
    // in again, the troops.
    const Ref<WorldScene> world = WorldScene::GetInstance();
    const SizeF frame = gfx::Window::GetInstance().getFrame().size;
    const PointF middle = ZRGraphics::windowToDevice({frame.w / 2, frame.h / 2});
    const auto level = [&] { return world->iconLayerManager()->lod_level; };
    const auto zoomTo = [&](IconLodLevel wanted, double step) {
        return client.runUntil([&] {
            if (level() == wanted)
                return true;
            input::Input::GetInstance().scroll(middle, {0, step});
            return false;
        });
    };
    ASSERT_TRUE(zoomTo(IconLodLevel::MID, -1)) << world->getZoomLevel();
    const auto midShown = [&] {
        const Ref<WorldMapArmy> army = drawn();
        const Ref<MidZoomArmy> icon = army ? army->mid_zoom : nullptr;
        return icon && icon->visible && icon->line() && icon->line()->isVisible();
    };
    EXPECT_TRUE(client.runUntil(midShown)) << "the march's icon and line show pulled back";
    screen.shoot("play_march_pulled_back");
    ASSERT_TRUE(zoomTo(IconLodLevel::HIGH, -1)) << world->getZoomLevel();
    EXPECT_TRUE(client.runUntil([&] {
        const Ref<WorldMapArmy> army = drawn();
        return army && army->high_zoom && army->high_zoom->visible && army->mid_zoom && !army->mid_zoom->visible &&
               !army->mid_zoom->line()->isVisible();
    })) << "far out, the icon alone";
    screen.shoot("play_march_far_out");
    ASSERT_TRUE(zoomTo(IconLodLevel::LOW, 1)) << world->getZoomLevel();
    EXPECT_TRUE(client.runUntil([&] {
        const Ref<WorldMapArmy> army = drawn();
        return army && army->high_zoom && !army->high_zoom->visible && army->mid_zoom && !army->mid_zoom->visible;
    })) << "close in, the icons give way to the troops";

    // The hero takes a new name while the march is out.
    ItemUse::requestUse(quill->id(), false);
    ASSERT_TRUE(client.runUntil([&] { return screen.isVisible("name_field"); })) << "the rename page";
    screen.type("name_field", "Wayfinder");
    press("rename_btn");
    ASSERT_TRUE(client.runUntil([&] { return hero->name() == "Wayfinder"; }));
    ASSERT_TRUE(client.runUntil([&] { return !screen.isOpen("changing_name.rml"); }));
    // The marches' names are made again: a camp goes by the city's name, whoever leads it.
    ASSERT_TRUE(client.settle());
    const Ref<Army> camped = [] {
        for (const Ref<Army>& army : Army::GetAll())
            if (army->type() == "encamp")
                return army;
        return Ref<Army>();
    }();
    ASSERT_TRUE(camped);
    EXPECT_NE(camped->text("from_name"_k).find(Empire::current()->getName()), std::string::npos)
        << camped->text("from_name"_k);
    EXPECT_EQ(camped->text("from_name"_k).find("Wayfinder"), std::string::npos);

    // While the march is out, the teleport's confirm says so and the city stays.
    const TileLocation homePlace = City::current()->map().value_or(TileLocation{});
    tapOnMap(
        nearestTile([&](const WorldMapTileData& tile) { return isOpenLand(tile) && !(tile.location() == campPlace); }));
    ASSERT_TRUE(reaches("v_world_tile_popup.rml"));
    press("teleport_btn");
    ASSERT_TRUE(client.runUntil([] {
        const Ref<TeleportMenuRenderer> menu = WorldRadialMenu::current().as<TeleportMenuRenderer>();
        return menu && menu->data() && WorldScene::GetInstance()->tileObjectLayer()->findNamedSubNode(kConfirm);
    }));
    client.advance(0.5);
    const double teleports = owned("pi_advanced_teleport");
    tapNode(*WorldScene::GetInstance()->tileObjectLayer()->findNamedSubNode(kConfirm));
    ASSERT_TRUE(client.runUntil([&] { return screen.isOpen("v_error_toast.rml"); }));
    EXPECT_EQ(screen.text("content"), localize("teleport_march_out_error_toast"));
    screen.shoot("play_teleport_march_out");
    EXPECT_EQ(City::current()->map(), homePlace);
    EXPECT_EQ(owned("pi_advanced_teleport"), teleports);
    journey.sandbox.holdClock(false);
    expectSettledOnceAnswered();
}

/// An empty place is bookmarked, found again in the bookmarks and made the city's new home with a teleport; a raid on
/// a bot's city goes out from its tile's menu.
TEST_F(PlayJourney, ThePlayerBookmarksAPlaceTeleportsThereAndRaidsABot) {
    enterWorld();
    const Ref<WorldMapTile> place = nearestTile(isOpenLand);
    ASSERT_TRUE(place);
    const TileLocation target = place->data.location();
    tapOnMap(place);
    ASSERT_TRUE(reaches("v_world_tile_popup.rml"));
    screen.shoot("play_tile");
    press("bookmark_btn");
    ASSERT_TRUE(reaches("world_bookmark_popup.rml"));
    screen.shoot("play_bookmark");
    press("save");
    ASSERT_TRUE(client.runUntil([&] { return asked("bookmark/create_bookmark") == 1 && client.isQuiet(); }));
    EXPECT_TRUE(std::ranges::any_of(Toasts::getToasts(), [](const Toast& toast) {
        return toast.unlocalized_title == "toasts_bookmark_created_title";
    })) << "the saved bookmark is told";
    EXPECT_FALSE(screen.hasClass("nav_mail", "selected")) << "the map is no mail page";
    screen.shoot("play_bookmark_saved");
    const auto bookmarkAgain = [&](const Ref<WorldMapTile>& tile) {
        for (int i = 0; i < 4 && screen.isOpen("world_bookmark_popup.rml"); ++i)
            screen.pressBack();
        tapOnMap(tile);
        ASSERT_TRUE(reaches("v_world_tile_popup.rml"));
        press("bookmark_btn");
        ASSERT_TRUE(reaches("world_bookmark_popup.rml"));
        press("save");
    };
    // The same place again is told to be bookmarked already, and nothing goes to the kingdom.
    ASSERT_NO_FATAL_FAILURE(bookmarkAgain(place));
    ASSERT_TRUE(reaches("ok_popup.rml"));
    EXPECT_EQ(screen.text("title"), localize("bookmark_already_bookmarked_title"));
    press("ok");
    EXPECT_EQ(asked("bookmark/create_bookmark"), 1);
    // With no room left, the save offers the item that makes room; used, it lets the next save through.
    journey.sandbox.setRecords(User::current()->id(), {{"empire", {{"1", {{"bookmark_limit", 1}}}}}});
    ASSERT_TRUE(client.runUntil([] { return Bookmark::capacity() == 1; }));
    const Ref<WorldMapTile> other =
        nearestTile([&](const WorldMapTileData& tile) { return isOpenLand(tile) && !(tile.location() == target); });
    ASSERT_TRUE(other);
    ASSERT_NO_FATAL_FAILURE(bookmarkAgain(other));
    ASSERT_TRUE(reaches("v_single_item_popup.rml"));
    EXPECT_EQ(screen.text("title"), localize("bookmarks_not_enough_slots_title"));
    EXPECT_EQ(screen.text("name"), localize("pi_bookmark_5_name")) << "the item that makes room";
    screen.shoot("play_bookmarks_full");
    tapWhenShown("accept");
    ASSERT_TRUE(client.runUntil([] { return Bookmark::capacity() == 6; }));
    for (int i = 0; i < 4 && screen.isOpen("v_single_item_popup.rml"); ++i)
        screen.pressBack();
    ASSERT_NO_FATAL_FAILURE(bookmarkAgain(other));
    ASSERT_TRUE(client.runUntil([&] { return asked("bookmark/create_bookmark") == 2 && client.isQuiet(); }));
    for (int i = 0; i < 4 && screen.isOpen("world_bookmark_popup.rml"); ++i)
        screen.pressBack();
    press("bookmarks_btn");
    ASSERT_TRUE(reaches("worldmap_bookmark.rml"));
    screen.shoot("play_bookmarks");
    EXPECT_FALSE(screen.childTexts("bookmarks").empty());
    // Its row takes the map back to the place, from wherever the map was.
    WorldScene::GetInstance()->moveMapToCity();
    client.advance(1);
    screen.tap(screen.find("bookmarks")->GetChild(0));
    ASSERT_TRUE(client.runUntil([&] {
        const Ref<WorldMapTile> centre = WorldScene::GetInstance()->getCenterTile();
        return centre && centre->data.location() == target;
    }));
    client.advance(1);
    EXPECT_FALSE(screen.isOpen("worldmap_bookmark.rml")) << "the map shows the place";
    screen.shoot("play_bookmark_goto");
    // A place bookmarked after the list was first shown stands in the list the next time.
    const Ref<WorldMapTile> third = nearestTile([&](const WorldMapTileData& tile) {
        return isOpenLand(tile) && !(tile.location() == target) && !(tile.location() == other->data.location());
    });
    ASSERT_TRUE(third);
    ASSERT_NO_FATAL_FAILURE(bookmarkAgain(third));
    ASSERT_TRUE(client.runUntil([&] { return asked("bookmark/create_bookmark") == 3 && client.isQuiet(); }));
    for (int i = 0; i < 4 && screen.isOpen("world_bookmark_popup.rml"); ++i)
        screen.pressBack();
    press("bookmarks_btn");
    ASSERT_TRUE(reaches("worldmap_bookmark.rml"));
    EXPECT_TRUE(client.runUntil([&] { return screen.childTexts("bookmarks").size() == 3; }))
        << testing::PrintToString(screen.childTexts("bookmarks"));
    leave("worldmap_bookmark.rml");

    // The player holds an advanced teleport: the placement menu offers it, and its confirm moves the city.
    tapOnMap(place);
    ASSERT_TRUE(reaches("v_world_tile_popup.rml"));
    press("teleport_btn");
    ASSERT_TRUE(client.runUntil([] {
        const Ref<TeleportMenuRenderer> menu = WorldRadialMenu::current().as<TeleportMenuRenderer>();
        return menu && menu->data() && WorldScene::GetInstance()->tileObjectLayer()->findNamedSubNode(kConfirm);
    }));
    client.advance(0.5);
    screen.shoot("play_teleport_menu");
    const double teleports = owned("pi_advanced_teleport");
    tapNode(*WorldScene::GetInstance()->tileObjectLayer()->findNamedSubNode(kConfirm));
    ASSERT_TRUE(client.runUntil([&] { return City::current()->map() == target; }));
    EXPECT_EQ(owned("pi_advanced_teleport"), teleports - 1);
    client.advance(1);
    screen.shoot("play_teleported");

    // With no teleport of any kind left and too little gold to buy one, the placement menu shows the price it cannot
    // pay, and its confirm leads to the gold store; nothing is asked of the kingdom.
    {
        const int user = User::current()->id();
        const double gold = User::current()->favor();
        const double advanced = owned("pi_advanced_teleport");
        const double major = owned("pi_major_teleport_targetted");
        const double epic = owned("pi_new_epic_teleport");
        journey.sandbox.setRecords(user, {{"EmpireInventory",
                                           {{"3401", {{"item_id", 3401}, {"item_count", 0}}},
                                            {"3402", {{"item_id", 3402}, {"item_count", 0}}},
                                            {"3403", {{"item_id", 3403}, {"item_count", 0}}}}},
                                          {"user", {{std::to_string(user), {{"favor", 10}}}}}});
        ASSERT_TRUE(client.runUntil([] {
            return owned("pi_advanced_teleport") == 0 && owned("pi_major_teleport_targetted") == 0 &&
                   owned("pi_new_epic_teleport") == 0 && User::current()->favor() == 10;
        }));
        const Ref<WorldMapTile> elsewhere = nearestTile(isOpenLand);
        ASSERT_TRUE(elsewhere);
        tapOnMap(elsewhere);
        ASSERT_TRUE(reaches("v_world_tile_popup.rml"));
        press("teleport_btn");
        ASSERT_TRUE(client.runUntil([] {
            const Ref<TeleportMenuRenderer> menu = WorldRadialMenu::current().as<TeleportMenuRenderer>();
            return menu && WorldScene::GetInstance()->tileObjectLayer()->findNamedSubNode(kConfirm);
        }));
        client.advance(0.5);
        screen.shoot("play_teleport_cannot_pay");
        EXPECT_FALSE(WorldRadialMenu::current().as<TeleportMenuRenderer>()->data()) << "nothing to use or buy";
        const auto moves = asked("inventory/use_target_teleport");
        tapNode(*WorldScene::GetInstance()->tileObjectLayer()->findNamedSubNode(kConfirm));
        ASSERT_TRUE(client.runUntil([&] { return screen.isOpen("gold_store_page.rml"); }));
        screen.shoot("play_teleport_gold_store");
        EXPECT_EQ(asked("inventory/use_target_teleport"), moves);
        EXPECT_EQ(City::current()->map(), target) << "the city stays";
        screen.pressBack();
        ASSERT_TRUE(client.runUntil([&] { return !screen.isOpen("gold_store_page.rml"); }));
        journey.sandbox.setRecords(user, {{"EmpireInventory",
                                           {{"3401", {{"item_id", 3401}, {"item_count", advanced}}},
                                            {"3402", {{"item_id", 3402}, {"item_count", major}}},
                                            {"3403", {{"item_id", 3403}, {"item_count", epic}}}}},
                                          {"user", {{std::to_string(user), {{"favor", gold}}}}}});
        ASSERT_TRUE(client.runUntil([&] { return User::current()->favor() == gold; }));
        ASSERT_TRUE(client.settle());
    }

    tapOnMap(nearestTile(isBotCity));
    tapRadial("Attack");
    ASSERT_TRUE(reaches("march_v2.rml"));
    press("max_btn");
    // The hero leads the raid: the warning before the march no longer asks for a hero, and the march carries the hero
    // out of the city.
    ASSERT_TRUE(screen.isVisible("hero_cell"));
    press("hero_toggle");
    EXPECT_TRUE(screen.hasClass("hero_toggle", "selected"));
    // The kingdom's time stands while the raid is on its way, so that the shield below meets it there.
    journey.sandbox.holdClock();
    press("send_btn");
    client.advance(1);
    if (screen.isOpen("no_hero_warning_popup.rml")) {
        EXPECT_FALSE(screen.isVisible("no_hero_text")) << "the hero goes";
        press("send_anyway_btn");
    }
    ASSERT_TRUE(client.runUntil([] { return marching("attack"); }));
    const auto raid = [] {
        for (const Ref<Army>& march : Army::GetAll())
            if (march->type() == "attack")
                return march;
        return Ref<Army>();
    };
    ASSERT_TRUE(client.runUntil([&] { return raid() && raid()->isHeroPresent(); })) << "the hero rides along";
    EXPECT_TRUE(client.runUntil([] { return !Hero::current()->inCity(); })) << "the hero has left the city";
    screen.shoot("play_raid");
    // The raid's troops, from its Info on the map, name the hero that leads it and its level above the units.
    const auto isRaid = [](const WorldMapArmy& army) { return army.type == "attack"; };
    ASSERT_TRUE(client.runUntil([] {
        return std::ranges::any_of(WorldScene::GetInstance()->armiesInView(), [](const Ref<WorldMapArmy>& army) {
            return army->type == "attack" && army->march_army;
        });
    })) << "the map draws the raid";
    ASSERT_NO_FATAL_FAILURE(tapMarch(client, isRaid));
    client.advance(0.5);
    tapRadial("Info");
    ASSERT_TRUE(reaches("marchingtroop_popup.rml"));
    press("troops_btn");
    ASSERT_TRUE(reaches("armies_viewtroop_popup.rml"));
    {
        const std::string details = screen.text("details");
        EXPECT_NE(details.find(localize("army_details_hero_name")), std::string::npos) << details;
        EXPECT_NE(details.find(localize(Hero::current()->name())), std::string::npos) << details;
        EXPECT_NE(details.find(localize("crafting_level") + " " + std::to_string(Hero::current()->level())),
                  std::string::npos)
            << details;
        EXPECT_LT(details.find(localize(Hero::current()->name())), details.find(localize("army_details_troop_name")))
            << "the hero comes above the units: " << details;
    }
    screen.shoot("play_raid_troops_with_hero");
    press("armies_viewtroop_popup_1");
    ASSERT_TRUE(client.runUntil([&] { return !screen.isOpen("armies_viewtroop_popup.rml"); }));
    leave("marchingtroop_popup.rml");

    // A raid out keeps the city from raising a shield: the boosts' shield says why and keeps the item.
    const auto ownCity = [](const WorldMapTileData& tile) {
        return WorldMapTileData::GetTileType(tile) == WorldMapTileData::Type::City &&
               tile.user_id() == User::current()->id();
    };
    tapOnMap(nearestTile(ownCity));
    tapRadial("Boosts");
    ASSERT_TRUE(reaches("v_buff_main.rml"));
    ASSERT_TRUE(client.runUntil([&] { return bool(boostRow(localize("buff_truce_name"))); }));
    screen.tap(boostRow(localize("buff_truce_name"))->GetElementById("boost"));
    client.advance(0.5);
    ASSERT_TRUE(reaches("favor_tableview_popup.rml"));
    const double shields = owned("pi_truce_8h");
    tapLabelled(localize("btn_use"));
    ASSERT_TRUE(reaches("ok_popup.rml"));
    EXPECT_EQ(screen.text("description"), localize("buff_offensive_armies_out"));
    press("ok");
    ASSERT_TRUE(client.settle());
    EXPECT_EQ(owned("pi_truce_8h"), shields);
    EXPECT_EQ(asked("inventory/use_buff_item"), 0) << "nothing is asked of the kingdom";
    leave("favor_tableview_popup.rml");
    leave("v_buff_main.rml");
    journey.sandbox.holdClock(false);
    expectSettledOnceAnswered();
}

/// The silo that every new city is given prepares a missile, which the player aims from the map at a bot's city; it
/// flies and strikes, and then the slot rests, as an empty tile's popup tells on the way back to the silo.
TEST_F(PlayJourney, TheSiloPreparesAMissileThatThePlayerAimsAtABotsCityFromTheMap) {
    constexpr int kSilo = 33;
    constexpr int kSlot = EmpireMissile::DEFAULT_SLOT_ID;
    const auto held = [] { return EmpireMissile::Get(EmpireMissile::DEFAULT_SLOT_ID); };
    ASSERT_TRUE(client.runUntil([] { return at(kSilo) && at(kSilo)->getLevel() >= 1; })) << "the silo is granted";
    CityScene::GetInstance()->moveBuildingIntoScreen(*at(kSilo));
    client.advance(0.5);
    screen.shoot("play_silo_in_the_city");
    tapCity(kSilo);
    ASSERT_TRUE(reaches("build_missile_silo_upgrade.rml"));
    ASSERT_TRUE(client.runUntil([&] { return screen.isVisible("prepare_btn"); }));
    EXPECT_EQ(screen.text("top_title"), "Missile silo") << "the page's bar names it";
    EXPECT_EQ(screen.text("selected_name"), "Strike missile");
    EXPECT_EQ(screen.text("slot_state"), "Empty slot");
    EXPECT_EQ(screen.childTexts("missile_list"),
              (std::vector<std::string>{"Strikes", "Strike missile", "Hunts", "Hunting missile", "Shield breakers",
                                        "Shield breaker"}));
    const double speedups = owned("pi_speedup_1m");
    EXPECT_EQ(screen.text("selected_cost"), fmt::format("{} / 2", speedups));
    // How long the slot rests: the silo takes a quarter off the strike missile's two minutes, once its level is in.
    EXPECT_TRUE(client.runUntil([&] { return screen.text("selected_cooldown") == NumberFormatter::formatTimer(90); }))
        << screen.text("selected_cooldown");
    screen.shoot("play_silo");
    press("prepare_btn");
    ASSERT_TRUE(client.runUntil([&] { return held() && held()->isPreparing(); }));
    EXPECT_EQ(owned("pi_speedup_1m"), speedups - 2);
    ASSERT_TRUE(client.runUntil([&] { return screen.text("slot_state").starts_with("Ready in"); }));
    // A missile in preparation may be called off, which empties the slot; the player prepares one again.
    ASSERT_TRUE(screen.isVisible("cancel_btn"));
    press("cancel_btn");
    ASSERT_TRUE(client.runUntil([&] { return !held() && screen.isVisible("prepare_btn"); }));
    EXPECT_EQ(screen.text("slot_state"), "Empty slot");
    press("prepare_btn");
    ASSERT_TRUE(client.runUntil([&] { return held() && held()->isPreparing(); }));

    journey.sandbox.advanceClock(61);
    ASSERT_TRUE(client.runUntil([&] { return held()->isReady() && screen.isVisible("aim_btn"); }));
    // An aim may be given up from the target bar; the silo, opened again from the city, begins another.
    press("aim_btn");
    ASSERT_TRUE(client.runUntil([&] {
        return screen.isOpen("missile_target_bar.rml") && screen.isVisible("cancel_btn") &&
               MissileAimingMode::IsAiming();
    }));
    press("cancel_btn");
    ASSERT_TRUE(client.runUntil([&] { return !screen.isOpen("missile_target_bar.rml"); }));
    EXPECT_FALSE(MissileAimingMode::IsAiming());
    EXPECT_TRUE(held()->isReady()) << "the missile waits in its slot";
    press("nav_scene");
    ASSERT_TRUE(client.runUntil([] { return SceneManager::GetInstance().getActiveSceneName() == "City"; }));
    CityScene::GetInstance()->moveBuildingIntoScreen(*at(kSilo));
    client.advance(0.5);
    tapCity(kSilo);
    ASSERT_TRUE(reaches("build_missile_silo_upgrade.rml"));
    ASSERT_TRUE(client.runUntil([&] { return screen.isVisible("aim_btn"); }));
    press("aim_btn");
    ASSERT_TRUE(client.runUntil([&] {
        return SceneManager::GetInstance().getActiveSceneName() == "Field" && screen.isOpen("missile_target_bar.rml") &&
               nearestTile(isBotCity);
    }));
    client.advance(1);
    const Ref<WorldMapTile> target = nearestTile(isBotCity);
    const TileLocation home = City::current()->map().value_or(TileLocation{});
    const TileLocation aimed = target->data.location();
    ASSERT_EQ(aimed.province_id, home.province_id);
    ASSERT_LE(MarchMaths::TileDistance(MarchMaths::GridOf(home.chunk_id, home.tile_id, 3, 16, 16),
                                       MarchMaths::GridOf(aimed.chunk_id, aimed.tile_id, 3, 16, 16)),
              held()->getMissile()->range())
        << "the nearest bot is within the missile's reach";
    // A strike missile takes no creature: a creature's tile is refused on the confirmation, which does not confirm.
    tapOnMap(nearestTile(isCreature));
    ASSERT_TRUE(client.runUntil([&] { return screen.isVisible("confirm_panel"); }));
    EXPECT_TRUE(screen.isVisible("target_refused"));
    EXPECT_EQ(screen.text("target_refused"), localize("missile_invalid_target_tile_type"));
    EXPECT_FALSE(screen.isVisible("chat_bar")) << "the chat's last lines make room for the bar";
    screen.shoot("play_missile_refuses_a_creature");
    press("confirm_btn");
    EXPECT_TRUE(screen.isVisible("confirm_panel")) << "nothing is launched";
    press("back_btn");
    ASSERT_TRUE(
        client.runUntil([&] { return screen.isVisible("select_panel") && !screen.isVisible("confirm_panel"); }));
    // Nor does it strike the province's wonder.
    const Ref<Province> province = Province::Get(home.province_id);
    ASSERT_TRUE(province && province->wonder_tile_id() > 0);
    const TileLocation wonder{home.province_id, province->wonder_chunk_id(), province->wonder_tile_id()};
    const Ref<WorldScene> map = WorldScene::GetInstance();
    map->moveMapToTile(wonder.province_id, wonder.chunk_id, wonder.tile_id);
    ASSERT_TRUE(client.runUntil([&] {
        const Ref<WorldMapTile> shown = map->getWorldTileById(wonder.province_id, wonder.chunk_id, wonder.tile_id);
        return shown && shown->data.overlay() == WorldMapTileObject::kObjectWonder;
    }));
    tapOnMap(map->getWorldTileById(wonder.province_id, wonder.chunk_id, wonder.tile_id));
    ASSERT_TRUE(client.runUntil([&] { return screen.isVisible("confirm_panel"); }));
    EXPECT_TRUE(screen.isVisible("target_refused")) << "the wonder's tile";
    screen.shoot("play_missile_refuses_the_wonder");
    press("confirm_btn");
    EXPECT_TRUE(screen.isVisible("confirm_panel")) << "nothing is launched";
    press("back_btn");
    ASSERT_TRUE(
        client.runUntil([&] { return screen.isVisible("select_panel") && !screen.isVisible("confirm_panel"); }));
    tapOnMap(target);
    ASSERT_TRUE(client.runUntil([&] { return screen.isVisible("confirm_panel"); }));
    // Back on the confirmation returns to choosing, and the same tile is chosen again.
    press("back_btn");
    ASSERT_TRUE(
        client.runUntil([&] { return screen.isVisible("select_panel") && !screen.isVisible("confirm_panel"); }));
    tapOnMap(target);
    ASSERT_TRUE(client.runUntil([&] { return screen.isVisible("confirm_panel"); }));
    EXPECT_FALSE(screen.isVisible("target_refused"));
    EXPECT_TRUE(screen.text("flight_time").starts_with("Flight time: "));
    EXPECT_FALSE(screen.isOpen("v_world_tile_popup.rml")) << "a tap while aiming opens nothing else";
    screen.shoot("play_missile_aim");
    press("confirm_btn");
    ASSERT_TRUE(reaches("build_missile_silo_upgrade.rml"));
    ASSERT_TRUE(client.runUntil([&] { return screen.isVisible("launch_btn"); }));
    press("launch_btn");
    ASSERT_TRUE(client.runUntil([&] { return held() && held()->isLaunched() && marching("missile"); }));
    EXPECT_FALSE(screen.isOpen("build_missile_silo_upgrade.rml"));
    EXPECT_TRUE(client.runUntil([&] { return screen.isVisible("chat_bar"); })) << "and come back after the aim";
    EXPECT_GT(held()->getMarchTimeRemaining(), 0);
    const double rest = held()->getMissile()->getCooldownTime(*City::current());

    // While it flies, the empty tile nearest the bot's city offers the silo's aim there: the missile in the air is
    // not aimed at it.
    Ref<WorldMapTile> beside;
    double closest = 0;
    const Vector3f struck = target->getWorldPosition();
    for (const auto& [id, tile] : WorldScene::GetInstance()->getWorldTiles()) {
        const Vector3f place = tile->getWorldPosition();
        const double distance =
            (place.x - struck.x) * (place.x - struck.x) + (place.y - struck.y) * (place.y - struck.y);
        if (isOpenLand(tile->data) && tile->data.location().chunk_id == target->data.location().chunk_id &&
            (!beside || distance < closest)) {
            beside = tile;
            closest = distance;
        }
    }
    ASSERT_TRUE(beside);
    tapOnMap(beside);
    ASSERT_TRUE(reaches("v_world_tile_popup.rml"));
    EXPECT_EQ(screen.text("missile_btn_text"), localize("target_with_missile_btn_text"));
    screen.shoot("play_missile_in_flight_tile");
    leave("v_world_tile_popup.rml");
    ASSERT_TRUE(held() && held()->isLaunched()) << "still in the air";

    // In flight, the silo opened from the city follows the missile, and then, as it lands, the slot's rest.
    press("nav_scene");
    ASSERT_TRUE(client.runUntil([] { return SceneManager::GetInstance().getActiveSceneName() == "City"; }));
    CityScene::GetInstance()->moveBuildingIntoScreen(*at(kSilo));
    client.advance(0.5);
    tapCity(kSilo);
    ASSERT_TRUE(reaches("build_missile_silo_upgrade.rml"));
    ASSERT_TRUE(client.runUntil([&] { return screen.text("slot_state").starts_with("In flight: "); }))
        << screen.text("slot_state");
    EXPECT_FALSE(screen.isVisible("prepare_btn"));
    EXPECT_FALSE(screen.isVisible("aim_btn"));
    EXPECT_FALSE(screen.isVisible("cancel_btn")) << "a missile in flight is not called back";
    screen.shoot("play_silo_missile_in_flight");
    const double arrived = journey.sandbox.advanceClock(held()->getMarchTimeRemaining() + 1);
    ASSERT_TRUE(client.runUntil([&] { return !held() && EmpireMissileCooldown::hasCooldown(kSlot); }))
        << "the missile strikes, and its slot rests";
    ASSERT_TRUE(client.runUntil([&] { return screen.text("slot_state") == "Resting"; })) << screen.text("slot_state");
    EXPECT_TRUE(screen.isVisible("cooldown_bar"));
    leave("build_missile_silo_upgrade.rml");
    enterWorld();
    // The kingdom rests the slot as long as the silo page said, with the silo's bonus.
    const double rests = EmpireMissileCooldown::Get(kSlot)->end_ts() - arrived;
    EXPECT_NEAR(rests, rest, 3);
    EXPECT_GT(EmpireMissileCooldown::Get(kSlot)->getCooldownDuration(), 0);
    EXPECT_FALSE(marching("missile"));
    tapOnMap(nearestTile(isEmpty));
    ASSERT_TRUE(reaches("v_world_tile_popup.rml"));
    ASSERT_TRUE(screen.isVisible("missile_btn"));
    EXPECT_EQ(screen.text("missile_btn_text"), "View missile");
    press("missile_btn");
    ASSERT_TRUE(reaches("build_missile_silo_upgrade.rml"));
    ASSERT_TRUE(client.runUntil([&] { return screen.isVisible("cooldown_bar"); }));
    EXPECT_EQ(screen.text("slot_state"), "Resting");
    EXPECT_FALSE(screen.isVisible("prepare_btn"));
    screen.shoot("play_silo_resting");
    // Once the rest is over, the open page offers to prepare the next missile.
    journey.sandbox.advanceClockPast(EmpireMissileCooldown::Get(kSlot)->end_ts());
    ASSERT_TRUE(client.runUntil([&] {
        client.advance(0.5);
        return screen.isVisible("prepare_btn");
    })) << screen.text("slot_state");
    EXPECT_EQ(screen.text("slot_state"), localize("missile_state_empty"));
    EXPECT_FALSE(screen.isVisible("cooldown_bar"));
    leave("build_missile_silo_upgrade.rml");
    expectSettledOnceAnswered();
}

/// The silo's hunting missile strikes the wolves that the silo has learnt to hunt, and refuses a golem, which no
/// building teaches. The struck wolf loses its health and lies down. The shield breaker is then aimed at a bot's city.
TEST_F(PlayJourney, TheSilosHuntingMissileStrikesAWolfAndRefusesAGolem) {
    constexpr int kSilo = 33;
    constexpr int kSlot = EmpireMissile::DEFAULT_SLOT_ID;
    constexpr int kWolf = 1;
    constexpr int kGolem = 2;
    const auto held = [] { return EmpireMissile::Get(EmpireMissile::DEFAULT_SLOT_ID); };
    const auto choose = [&](std::string_view name) {
        const std::vector<std::string> names = screen.childTexts("missile_list");
        const auto row = std::ranges::find(names, name);
        ASSERT_NE(row, names.end()) << "no missile row " << name;
        screen.tap(screen.find("missile_list")->Children()[row - names.begin()]);
    };
    const auto openSilo = [&] {
        CityScene::GetInstance()->moveBuildingIntoScreen(*at(kSilo));
        client.advance(0.5);
        tapCity(kSilo);
        ASSERT_TRUE(reaches("build_missile_silo_upgrade.rml"));
    };
    const auto creatureOf = [](int object) {
        return [object](const WorldMapTileData& tile) {
            return WorldMapTileData::GetTileType(tile) == WorldMapTileData::Type::Creature &&
                   tile.object_id() == object && !tile.has("death_time"_k);
        };
    };
    ASSERT_TRUE(client.runUntil([] { return at(kSilo) && at(kSilo)->getLevel() >= 1; })) << "the silo is granted";
    ASSERT_TRUE(client.runUntil([] { return City::current()->getBonusValue("unlock_monster_level_3") > 0; }))
        << "the silo hunts creatures of level 3";
    ASSERT_NO_FATAL_FAILURE(openSilo());
    ASSERT_TRUE(client.runUntil([&] { return screen.isVisible("prepare_btn"); }));
    ASSERT_NO_FATAL_FAILURE(choose("Hunting missile"));
    EXPECT_EQ(screen.text("selected_name"), "Hunting missile");
    // The list marks the missile chosen, and no longer the one it opened on.
    const auto marked = [&] {
        std::vector<std::string> names;
        const std::vector<std::string> texts = screen.childTexts("missile_list");
        const std::vector<Ref<rml::Element>> rows = screen.find("missile_list")->Children();
        for (std::size_t i = 0; i < rows.size(); ++i) {
            if (rows[i]->IsClassSet("selected"))
                names.push_back(texts[i]);
        }
        return names;
    };
    EXPECT_EQ(marked(), std::vector<std::string>{"Hunting missile"});
    press("prepare_btn");
    ASSERT_TRUE(client.runUntil([&] { return held() && held()->isPreparing(); }));
    journey.sandbox.advanceClock(31);
    ASSERT_TRUE(client.runUntil([&] { return held()->isReady() && screen.isVisible("aim_btn"); }));
    press("aim_btn");
    ASSERT_TRUE(client.runUntil([&] {
        return SceneManager::GetInstance().getActiveSceneName() == "Field" && screen.isOpen("missile_target_bar.rml") &&
               nearestTile(creatureOf(kWolf)) && nearestTile(creatureOf(kGolem));
    }));
    client.advance(1);

    // A golem stands above what the silo has learnt: the confirmation says so and launches nothing.
    tapOnMap(nearestTile(creatureOf(kGolem)));
    ASSERT_TRUE(client.runUntil([&] { return screen.isVisible("confirm_panel"); }));
    EXPECT_EQ(screen.text("target_refused"), "Research how to fight creatures of this level first.");
    EXPECT_TRUE(screen.hasClass("confirm_btn", "disabled"));
    screen.shoot("play_missile_refuses_a_golem");
    press("back_btn");
    ASSERT_TRUE(client.runUntil([&] { return screen.isVisible("select_panel"); }));

    // A wolf within the missile's reach is taken.
    const Ref<WorldMapTile> wolf = nearestTile(creatureOf(kWolf));
    const TileLocation place = wolf->data.location();
    const TileLocation home = City::current()->map().value_or(TileLocation{});
    ASSERT_EQ(place.province_id, home.province_id);
    ASSERT_LE(MarchMaths::TileDistance(MarchMaths::GridOf(home.chunk_id, home.tile_id, 3, 16, 16),
                                       MarchMaths::GridOf(place.chunk_id, place.tile_id, 3, 16, 16)),
              held()->getMissile()->range())
        << "the nearest wolf is within the hunting missile's reach";
    tapOnMap(wolf);
    ASSERT_TRUE(client.runUntil([&] { return screen.isVisible("confirm_panel"); }));
    EXPECT_FALSE(screen.isVisible("target_refused"));
    screen.shoot("play_missile_aims_at_a_wolf");
    press("confirm_btn");
    ASSERT_TRUE(reaches("build_missile_silo_upgrade.rml"));
    ASSERT_TRUE(client.runUntil([&] { return screen.isVisible("launch_btn"); }));
    // The kingdom's time stands while the missile flies, so that it lands when the journey says.
    const double kingdomTime = journey.sandbox.holdClock();
    press("launch_btn");
    ASSERT_TRUE(client.runUntil([&] { return held() && held()->isLaunched() && marching("missile"); }));
    // A hunting missile fights no player: while it flies, the city may raise a peace shield from its boosts.
    const auto ownCity = [](const WorldMapTileData& tile) {
        return WorldMapTileData::GetTileType(tile) == WorldMapTileData::Type::City &&
               tile.user_id() == User::current()->id();
    };
    press("home_btn");
    ASSERT_TRUE(client.runUntil([&] { return bool(nearestTile(ownCity)); }));
    client.advance(1);
    tapOnMap(nearestTile(ownCity));
    tapRadial("Boosts");
    ASSERT_TRUE(reaches("v_buff_main.rml"));
    ASSERT_TRUE(client.runUntil([&] { return bool(boostRow(localize("buff_truce_name"))); }));
    screen.tap(boostRow(localize("buff_truce_name"))->GetElementById("boost"));
    client.advance(0.5);
    ASSERT_TRUE(reaches("favor_tableview_popup.rml"));
    const double shields = owned("pi_truce_8h");
    ASSERT_GT(shields, 0);
    tapLabelled(localize("btn_use"));
    ASSERT_TRUE(client.runUntil([&] { return owned("pi_truce_8h") < shields; })) << "the kingdom raises the shield";
    EXPECT_FALSE(screen.isOpen("ok_popup.rml"));
    leave("favor_tableview_popup.rml");
    ASSERT_TRUE(client.runUntil([&] {
        const Ref<rml::Element> row = boostRow(localize("buff_truce_name"));
        return row && row->GetElementById("status")->GetInnerText() != localize("buff_main_inactive");
    }));
    leave("v_buff_main.rml");
    ASSERT_TRUE(marching("missile")) << "the missile flies on";
    double lands = 0;
    for (const Ref<Army>& army : Army::GetAll()) {
        if (army->type() == WorldMapArmyGlobals::type::MISSILE)
            lands = army->dest_time();
    }
    journey.sandbox.advanceClock(std::max(0.0, lands - kingdomTime) + 1);
    ASSERT_TRUE(client.runUntil([&] { return !held() && EmpireMissileCooldown::hasCooldown(kSlot); }));
    // Its fire takes more than a wolf's whole health: the wolf lies down where it stood.
    const auto struck = [&] {
        return WorldScene::GetInstance()->getWorldTileById(place.province_id, place.chunk_id, place.tile_id);
    };
    ASSERT_TRUE(client.runUntil([&] {
        const Ref<WorldMapTile> tile = struck();
        return tile && tile->data.has("death_time"_k);
    })) << "the wolf falls to the hunting missile";
    EXPECT_EQ(struck()->data.number("health"_k), 0);
    screen.shoot("play_missile_fells_a_wolf");
    journey.sandbox.holdClock(false);

    // Once the slot has rested, the shield breaker is aimed at a bot's city, which it may strike.
    journey.sandbox.advanceClockPast(EmpireMissileCooldown::Get(kSlot)->end_ts());
    ASSERT_TRUE(client.runUntil([&] {
        client.advance(0.5);
        return !EmpireMissileCooldown::hasCooldown(kSlot);
    }));
    press("nav_scene");
    ASSERT_TRUE(client.runUntil([] { return SceneManager::GetInstance().getActiveSceneName() == "City"; }));
    ASSERT_NO_FATAL_FAILURE(openSilo());
    ASSERT_TRUE(client.runUntil([&] { return screen.isVisible("prepare_btn"); }));
    ASSERT_NO_FATAL_FAILURE(choose("Shield breaker"));
    EXPECT_EQ(screen.text("selected_name"), "Shield breaker");
    press("prepare_btn");
    ASSERT_TRUE(client.runUntil([&] { return held() && held()->isPreparing(); }));
    journey.sandbox.advanceClock(121);
    ASSERT_TRUE(client.runUntil([&] { return held()->isReady() && screen.isVisible("aim_btn"); }));
    press("aim_btn");
    ASSERT_TRUE(client.runUntil([&] {
        return SceneManager::GetInstance().getActiveSceneName() == "Field" && screen.isOpen("missile_target_bar.rml") &&
               nearestTile(isRivalCity);
    }));
    client.advance(1);
    tapOnMap(nearestTile(isRivalCity));
    ASSERT_TRUE(client.runUntil([&] { return screen.isVisible("confirm_panel"); }));
    EXPECT_FALSE(screen.isVisible("target_refused")) << screen.text("target_refused");
    EXPECT_EQ(screen.text("select_state"), localize("missile_area_has_target"));
    screen.shoot("play_missile_shield_breaker_aim");
    press("back_btn");
    ASSERT_TRUE(client.runUntil([&] { return screen.isVisible("select_panel"); }));
    press("cancel_btn");
    ASSERT_TRUE(client.runUntil([&] { return !screen.isOpen("missile_target_bar.rml"); }));
    EXPECT_TRUE(held()->isReady()) << "the shield breaker waits in its slot";
    expectSettledOnceAnswered();
}

/// A free tile takes a lumber camp from the list of the map's buildings that its popup opens; the camp goes up on the
/// map, and once built its tile's menu opens its upgrade, which raises it a level. Another free tile takes an army's
/// camp, which a recall breaks up. A watch fort beside the lumber camp lights it when touched.
TEST_F(PlayJourney, FreeTilesTakeALumberCampThatIsRaisedFromItsTileAndAnArmysCamp) {
    const auto built = [](std::string_view uid) {
        for (const Ref<EmpireTileExpansion>& each : EmpireTileExpansion::GetTileExpansions(true))
            if (each->getUID() == uid)
                return each;
        return Ref<EmpireTileExpansion>();
    };
    const auto camp = [&] { return built("te_lumber_camp"); };
    enterWorld();
    const Ref<WorldMapTile> place = nearestTile(isOpenLand);
    ASSERT_TRUE(place);
    const TileLocation target = place->data.location();
    tapOnMap(place);
    ASSERT_TRUE(reaches("v_world_tile_popup.rml"));
    press("expansion_btn");
    ASSERT_TRUE(reaches("build_list.rml"));
    EXPECT_FALSE(screen.isVisible("tabs"));
    EXPECT_EQ(screen.text("te_lumber_camp/name"), "Lumber Camp");
    EXPECT_EQ(screen.text("te_obelisk/name"), "Obelisk");
    EXPECT_EQ(screen.text("te_watch_fort/detail"), "Guards the tiles around it.");
    screen.shoot("play_expansion_list");
    press("te_lumber_camp");
    ASSERT_TRUE(reaches("build_new_building_page.rml"));
    tapWhenShown("upgrade_btn");
    ASSERT_TRUE(client.runUntil([&] { return camp() && camp()->inBuildAction(); })) << "the sandbox starts the camp";
    EXPECT_EQ((TileLocation{camp()->province_id(), camp()->chunk_id(), camp()->tile_id()}), target);
    const auto tileAt = [](const TileLocation& place) {
        return WorldScene::GetInstance()->getWorldTileById(place.province_id, place.chunk_id, place.tile_id);
    };
    const auto drawn = [&] {
        const Ref<WorldMapTile> tile =
            WorldScene::GetInstance()->getWorldTileById(target.province_id, target.chunk_id, target.tile_id);
        return tile && tile->objects.contains("expansion.renderBuilding") ? tile : Ref<WorldMapTile>();
    };
    // The build closes its pages, and the map shows the camp going up.
    const auto backOnTheMap = [&] {
        ASSERT_TRUE(client.runUntil([&] {
            return !screen.isOpen("build_new_building_page.rml") && !screen.isOpen("build_upgrade_page.rml");
        })) << strings::join(screen.documents(), ", ");
        if (SceneManager::GetInstance().getActiveSceneName() != "Field")
            press("nav_scene");
        ASSERT_TRUE(client.runUntil([&] {
            return SceneManager::GetInstance().getActiveSceneName() == "Field" && bool(drawn());
        })) << "the map draws the camp on its tile";
    };
    backOnTheMap();
    screen.shoot("play_expansion_building");

    journey.sandbox.advanceClockPast(camp()->ends().value_or(0));
    ASSERT_TRUE(client.runUntil([&] { return camp()->getLevel() == 1 && !camp()->inProgress(); }));
    tapOnMap(drawn());
    tapRadial("Upgrade");
    ASSERT_TRUE(reaches("build_upgrade_page.rml"));
    tapWhenShown("upgrade_btn");
    ASSERT_TRUE(client.runUntil([&] { return camp()->isUpgrade(); })) << "the camp's second level is under way";
    backOnTheMap();
    // Its forty seconds are within the free time, so the camp's page at work finishes them for nothing.
    const auto openAtWork = [&](const Ref<WorldMapTile>& tile, std::string_view button = "building_finish_free") {
        tapOnMap(tile);
        tapRadial("Upgrade");
        ASSERT_TRUE(reaches("build_upgrade_page.rml"));
        ASSERT_TRUE(client.runUntil([&] {
            return screen.isVisible("work") && screen.text("speedup_btn") == localize(std::string(button));
        })) << screen.text("speedup_btn");
    };
    ASSERT_NO_FATAL_FAILURE(openAtWork(drawn()));
    screen.shoot("play_expansion_at_work");
    press("speedup_btn");
    ASSERT_TRUE(client.runUntil([&] { return camp()->getLevel() == 2 && !camp()->inProgress(); }));
    EXPECT_EQ(asked("speedup_inventory/use_free_tile_expansion_speedup"), 1);
    leave("build_upgrade_page.rml");
    backOnTheMap();
    client.advance(1);
    screen.shoot("play_expansion_raised");

    // The third level takes a stone column, which its page lists among its costs and the work uses up, and a quarter
    // of an hour, past the free time: the page at work offers the speed-ups that fit an expansion, and an hour's
    // speed-up finishes it.
    const FavorItem* column = FavorItem::GetByUID("pi_stone_column");
    ASSERT_TRUE(column);
    const std::string columnId = std::to_string(column->id());
    journey.sandbox.setRecords(User::current()->id(),
                               {{"EmpireInventory", {{columnId, {{"item_id", column->id()}, {"item_count", 1}}}}}});
    ASSERT_TRUE(client.runUntil([&] { return column->getCount() == 1; }));
    tapOnMap(drawn());
    tapRadial("Upgrade");
    ASSERT_TRUE(reaches("build_upgrade_page.rml"));
    ASSERT_TRUE(client.runUntil([&] { return screen.isVisible("right_" + columnId); }));
    EXPECT_EQ(screen.text("right_" + columnId), "1") << "the column that the level takes";
    tapWhenShown("upgrade_btn");
    ASSERT_TRUE(client.runUntil([&] { return camp()->isUpgrade(); })) << "the camp's third level is under way";
    EXPECT_TRUE(client.runUntil([&] { return column->getCount() == 0; })) << "the work uses up the column";
    backOnTheMap();
    ASSERT_NO_FATAL_FAILURE(openAtWork(drawn(), "building_speed_up"));
    const double hours = owned("pi_speedup_60m");
    ASSERT_GT(hours, 0);
    press("speedup_btn");
    ASSERT_TRUE(reaches("favor_tableview_popup.rml"));
    screen.shoot("play_expansion_speedups");
    tapWhenShown("use_btn_pi_speedup_60m");
    ASSERT_TRUE(client.runUntil([&] { return camp()->getLevel() == 3 && !camp()->inProgress(); }));
    EXPECT_EQ(owned("pi_speedup_60m"), hours - 1);
    leave("favor_tableview_popup.rml");
    leave("build_upgrade_page.rml");
    backOnTheMap();

    // The camp's wood piles up. Its menu offers no gathering until the pile reaches the level's threshold; then an
    // army sent from it carries the wood home, and the camp starts to fill again from what the army left.
    const auto stock = [&] { return TileExpansionUtils::GetResourceAmountFromTile(drawn()->data).value_or(-1); };
    const auto offers = [&](std::string_view text) {
        const std::vector<RadialMenuItem> items = WorldRadialMenu::ItemsForTile(drawn());
        return std::ranges::any_of(items, [&](const RadialMenuItem& item) { return item.text == text; });
    };
    EXPECT_EQ(offers("radial_gather"), TileExpansionUtils::IsResourceTileExpansionGatherable(drawn()->data)) << stock();
    journey.sandbox.advanceClock(600);
    ASSERT_TRUE(client.runUntil([&] { return TileExpansionUtils::IsResourceTileExpansionGatherable(drawn()->data); }))
        << stock();
    EXPECT_TRUE(offers("radial_gather"));
    const double wood = City::current()->getResourceByUID("cur_wood");
    tapOnMap(drawn());
    tapRadial("Gather");
    ASSERT_TRUE(reaches("march_v2.rml"));
    press("max_btn");
    sendMarch();
    const auto gathering = [] {
        for (const Ref<Army>& march : Army::GetAll())
            if (march->type() == "gather")
                return march;
        return Ref<Army>();
    };
    ASSERT_TRUE(client.runUntil([&] { return bool(gathering()); })) << "the army sets out for the camp";
    journey.sandbox.advanceClockPast(gathering()->dest_time());
    ASSERT_TRUE(client.runUntil([&] {
        return drawn() && drawn()->data.integer("army_id"_k) == gathering()->id() &&
               TileExpansionUtils::GetExpansionTileState(drawn()->data) ==
                   TileExpansionUtils::TILE_RESOURCE_STATE::GATHER;
    })) << "the army gathers at the camp";
    const double pile = drawn()->data.number("r_amount"_k);
    EXPECT_FALSE(offers("radial_gather")) << "an army already gathers there";
    EXPECT_TRUE(offers("radial_recall"));
    screen.shoot("play_expansion_gathered");
    journey.sandbox.advanceClock(60);
    ASSERT_TRUE(client.runUntil([&] { return gathering() && gathering()->isReturning(); }));
    ASSERT_TRUE(client.runUntil([&] {
        return TileExpansionUtils::GetExpansionTileState(drawn()->data) ==
               TileExpansionUtils::TILE_RESOURCE_STATE::REGEN;
    })) << "the camp fills again";
    EXPECT_LT(drawn()->data.number("r_amount"_k), pile) << "the army carried part of the pile off";
    journey.sandbox.advanceClockPast(gathering()->dest_time());
    ASSERT_TRUE(client.runUntil([&] { return !gathering(); })) << "the army is home";
    EXPECT_GT(City::current()->getResourceByUID("cur_wood"), wood) << "with the camp's wood";
    // The gatherers' report names the camp at its level, and Go there leads back to it.
    readNewestReport("resource_gather_report.rml", "play_expansion_gather");
    EXPECT_EQ(screen.text("tile_name"), localize("te_lumber_camp_name"));
    EXPECT_EQ(screen.text("tile_level"), localize("gatherreport_level", {{"level", 3}}));
    EXPECT_NE(screen.text("gathered").find(localize("cur_wood_name")), std::string::npos) << screen.text("gathered");
    press("tile_goto");
    ASSERT_TRUE(client.runUntil([] { return SceneManager::GetInstance().getActiveSceneName() == "Field"; }));
    ASSERT_TRUE(client.runUntil([&] { return !screen.isOpen("resource_gather_report.rml") && bool(drawn()); }));

    // Another free tile of open land takes an army's camp. While the army camps there the map shows the tile held,
    // and the tile's menu calls the army back.
    const Ref<WorldMapTile> ground = nearestTile([](const WorldMapTileData& tile) {
        const TileLocation place = tile.location();
        const int land =
            WorldScene::GetInstance()
                ->controller
                ->getTileTerrain(WorldMapLocation::IdFromParts(place.province_id, place.chunk_id, place.tile_id))
                .kind;
        return isEmpty(tile) && land != WorldMapTile::kWater && land != WorldMapTile::kBlock;
    });
    ASSERT_TRUE(ground);
    const TileLocation campsite = ground->data.location();
    tapOnMap(ground);
    ASSERT_TRUE(reaches("v_world_tile_popup.rml"));
    screen.shoot("play_tile_encamp");
    press("encamp_btn");
    ASSERT_TRUE(reaches("march_v2.rml"));
    // Clear takes back what Max gave, before Max fills the march again.
    const auto formation = [&] {
        return DocumentController::Of<FormationDocument>(screen.document(FormationScene::kDocument));
    };
    press("max_btn");
    ASSERT_TRUE(formation());
    ASSERT_GT(formation()->allocated(kSwordsman), 0);
    press("clear_btn");
    EXPECT_EQ(formation()->allocated(kSwordsman), 0);
    // A count typed in a kind's box sets how many of it go and moves its slider; the slider sets the box; and no
    // more go than the city has.
    const std::string count = "count_" + std::to_string(kSwordsman);
    const std::string slider = "slider_" + std::to_string(kSwordsman);
    const auto change = [&](const std::string& id, const std::string& value) {
        screen.find(id)->SetValue(value);
        screen.find(id)->DispatchEvent("change");
        client.frame();
    };
    change(count, "3");
    EXPECT_EQ(formation()->allocated(kSwordsman), 3);
    EXPECT_EQ(screen.find(slider)->GetValue(), "3");
    change(slider, "2");
    EXPECT_EQ(formation()->allocated(kSwordsman), 2);
    EXPECT_EQ(screen.find(count)->GetValue(), "2");
    const double idle = City::current()->countForUnit(kSwordsman);
    change(count, std::to_string(static_cast<int>(idle) + 100));
    EXPECT_LE(formation()->allocated(kSwordsman), idle);
    EXPECT_GT(formation()->allocated(kSwordsman), 2);
    press("max_btn");
    // The kingdom's time stands while the march is followed on its way.
    journey.sandbox.holdClock();
    sendMarch();
    const auto encampment = [] {
        for (const Ref<Army>& march : Army::GetAll())
            if (march->type() == WorldMapArmyGlobals::type::ENCAMP)
                return march;
        return Ref<Army>();
    };
    ASSERT_TRUE(client.runUntil([&] { return bool(encampment()); })) << "the army sets out to camp";

    // On its way the march stands in the city's timer bar, whose button offers the march's speed-ups.
    press("nav_scene");
    ASSERT_TRUE(client.runUntil([] { return SceneManager::GetInstance().getActiveSceneName() == "City"; }));
    const auto marchTimer = [&] {
        for (int row = 1; row <= 12; ++row) {
            const Ref<rml::Element> entry = screen.find("timer_" + std::to_string(row));
            const Ref<rml::Element> icon = entry ? entry->GetElementById("timer_icon") : nullptr;
            if (icon && icon->GetAttribute("src") == "march_icon.png")
                return "timer_button_" + std::to_string(row);
        }
        return std::string();
    };
    ASSERT_TRUE(client.runUntil([&] { return !marchTimer().empty() && screen.isVisible(marchTimer()); }))
        << "the march's entry in the timer bar";
    press(marchTimer());
    ASSERT_TRUE(reaches("favor_tableview_popup.rml"));
    EXPECT_TRUE(screen.isVisible("use_btn_pi_march_speedup_half")) << "the march's own speed-ups";
    screen.shoot("play_encamp_timer");
    leave("favor_tableview_popup.rml");

    // The realm overview's march button lists the march, and its row takes the map to where the army camps.
    press("nav_scene");
    ASSERT_TRUE(client.runUntil([&] { return screen.isVisible("realm_btn"); }));
    press("realm_btn");
    ASSERT_TRUE(client.runUntil([&] {
        const Ref<ProvinceScene> realm = ProvinceScene::GetInstance();
        return SceneManager::GetInstance().getActiveSceneName() == "Province" && realm &&
               !realm->provinceEntries().empty() && screen.isVisible("armies_btn");
    })) << "the march button over the realm";
    EXPECT_EQ(screen.text("armies_count"), "1");
    press("armies_btn");
    ASSERT_TRUE(client.runUntil([&] { return screen.isVisible("army_list"); }));
    client.advance(1);
    const Ref<rml::Element> row = screen.find("army_list")->GetChild(0);
    ASSERT_TRUE(row);
    EXPECT_NE(row->GetInnerText().find(localize("armies_type_marching")), std::string::npos) << row->GetInnerText();
    screen.shoot("play_encamp_hot_key");
    EXPECT_LE(row->GetScrollWidth(), row->GetClientWidth() + 0.5) << "the march's row reads on one line";
    screen.tap(row);
    const std::string marchKey = WorldMapArmy::generateKey(Empire::current()->user_id(), Empire::current()->id(),
                                                           encampment()->city_id(), encampment()->id());
    ASSERT_TRUE(client.runUntil([&] {
        const Ref<WorldScene> world = WorldScene::GetInstance();
        return SceneManager::GetInstance().getActiveSceneName() == "Field" && world &&
               world->follow_army_key == marchKey;
    })) << "the map opens on the march and follows it";

    // The kingdom's clock stood meanwhile: it moves on to the army's arrival.
    const double standing = journey.sandbox.advanceClock(0);
    journey.sandbox.advanceClock(std::max(0.0, encampment()->dest_time() - standing) + 1);
    const auto held = [&] {
        const Ref<WorldMapTile> tile =
            WorldScene::GetInstance()->getWorldTileById(campsite.province_id, campsite.chunk_id, campsite.tile_id);
        return tile && tile->data.overlay() == WorldMapTileObject::kObjectArmy ? tile : Ref<WorldMapTile>();
    };
    ASSERT_TRUE(client.runUntil([&] { return encampment()->isEncampment() && held(); }))
        << "the camp holds its tile on the map";
    if (SceneManager::GetInstance().getActiveSceneName() != "Field")
        press("nav_scene");
    client.advance(1);
    screen.shoot("play_encamped");
    // The march list's state reads whole beside the camp's place.
    for (const Ref<rml::Element>& state : screen.find("march_list")->GetElementsByClassName("march_time"))
        EXPECT_LE(state->GetScrollWidth(), state->GetClientWidth() + 0.5) << state->GetInnerRML().str();
    const double recalls = owned("pi_march_recall");
    tapOnMap(held());
    tapRadial("Recall");
    ASSERT_TRUE(reaches("v_single_item_popup.rml"));
    press("accept");
    ASSERT_TRUE(client.runUntil([&] { return encampment()->isReturning() && !held(); }))
        << "the recall breaks the camp and frees its tile";
    EXPECT_EQ(owned("pi_march_recall"), recalls - 1);
    journey.sandbox.holdClock(false);

    // A watch fort beside the camp: its first build is called off for half of its stone, then built again. The
    // popups of water, mountains and impassable ground offer no building, so the fort goes on the nearest open land
    // that the kingdom takes.
    WorldScene::GetInstance()->moveMapToTile(target.province_id, target.chunk_id, target.tile_id);
    ASSERT_TRUE(client.runUntil([&] { return bool(drawn()); }));
    client.advance(1);
    std::vector<TileLocation> candidates;
    for (const auto& [id, tile] : WorldScene::GetInstance()->getWorldTiles())
        if (isOpenLand(tile->data))
            candidates.push_back(tile->data.location());
    const auto apart = [&](const TileLocation& place) {
        const Vector3f from = drawn()->getWorldPosition();
        const Vector3f to = tileAt(place) ? tileAt(place)->getWorldPosition() : Vector3f{1e9, 1e9, 0};
        return (to.x - from.x) * (to.x - from.x) + (to.y - from.y) * (to.y - from.y);
    };
    std::ranges::sort(candidates, {}, apart);
    const std::vector<TileLocation> nearby = candidates;
    TileLocation fortPlace{};
    const auto fort = [&] { return built("te_watch_fort"); };
    const auto fortTile = [&] {
        const Ref<WorldMapTile> tile = tileAt(fortPlace);
        return tile && tile->objects.contains("expansion.renderBuilding") ? tile : Ref<WorldMapTile>();
    };
    const auto tryBuild = [&](const std::string& uid, const TileLocation& place, bool& taken) {
        tapOnMap(tileAt(place));
        ASSERT_TRUE(reaches("v_world_tile_popup.rml"));
        press("expansion_btn");
        ASSERT_TRUE(reaches("build_list.rml"));
        press(uid);
        ASSERT_TRUE(reaches("build_new_building_page.rml"));
        tapWhenShown("upgrade_btn");
        ASSERT_TRUE(client.runUntil([&] { return built(uid) || screen.isOpen("error_popup.rml"); }));
        taken = bool(built(uid));
        if (!taken) {
            leave("error_popup.rml");
            for (const char* page : {"build_new_building_page.rml", "build_list.rml"})
                leave(page);
        }
        ASSERT_TRUE(client.runUntil([&] { return !screen.isOpen("build_new_building_page.rml"); }));
        if (SceneManager::GetInstance().getActiveSceneName() != "Field")
            press("nav_scene");
        ASSERT_TRUE(client.runUntil([] { return SceneManager::GetInstance().getActiveSceneName() == "Field"; }));
    };
    const auto buildFort = [&] {
        for (std::size_t i = 0; i < std::min<std::size_t>(candidates.size(), 8); ++i) {
            bool taken = false;
            ASSERT_NO_FATAL_FAILURE(tryBuild("te_watch_fort", candidates[i], taken));
            if (!taken)
                continue;
            fortPlace = candidates[i];
            // The second build goes where the first stood.
            candidates = {fortPlace};
            ASSERT_TRUE(client.runUntil([&] { return fort()->inBuildAction() && fortTile(); }))
                << "the map draws the fort going up";
            return;
        }
        FAIL() << "no free tile near the camp took the fort";
    };
    ASSERT_NO_FATAL_FAILURE(buildFort());
    const double stone = City::current()->getResourceByUID("cur_stone");
    ASSERT_NO_FATAL_FAILURE(openAtWork(fortTile()));
    EXPECT_TRUE(screen.isVisible("cancel_btn"));
    press("cancel_btn");
    ASSERT_TRUE(client.runUntil([&] { return screen.isOpen("build_twobtn_popup.rml"); }));
    press("ok");
    ASSERT_TRUE(client.runUntil([&] { return !fort() && !fortTile(); })) << "the fort leaves its tile";
    EXPECT_TRUE(client.runUntil([&] { return !screen.isOpen("build_upgrade_page.rml"); }))
        << "the page of a fort that is gone closes";
    EXPECT_TRUE(client.runUntil([&] { return City::current()->getResourceByUID("cur_stone") >= stone + 150; }))
        << City::current()->getResourceByUID("cur_stone") << " after " << stone;
    ASSERT_NO_FATAL_FAILURE(buildFort());
    ASSERT_NO_FATAL_FAILURE(openAtWork(fortTile()));
    press("speedup_btn");
    ASSERT_TRUE(client.runUntil([&] { return fort()->getLevel() == 1 && !fort()->inProgress(); }));
    leave("build_upgrade_page.rml");

    // A touch on the standing fort lights the player's own tiles that it guards, until the next touch.
    ASSERT_TRUE(client.runUntil([&] { return bool(fortTile()); }));
    // The taps on the fort while it went up lit the camp too, until the map is touched again; a second tap closes the
    // camp's own menu.
    tapOnMap(drawn());
    tapOnMap(drawn());
    ASSERT_FALSE(WorldRadialMenu::IsMenuOpen());
    const std::optional<ColorB> campTint = drawn()->tint;
    ASSERT_NE(campTint, TileConstants::kColorGold);
    tapOnMap(fortTile());
    ASSERT_TRUE(client.runUntil([&] { return drawn() && drawn()->tint == TileConstants::kColorGold; }))
        << "the camp beside the fort is guarded";
    screen.shoot("play_expansion_guarded");
    tapOnMap(drawn());
    EXPECT_EQ(drawn()->tint, campTint);

    // An obelisk stands on two by two tiles, and the map draws it from the tile that it was built on.
    ASSERT_FALSE(WorldRadialMenu::IsMenuOpen()) << "the touch that ended the light closed the fort's menu";
    std::optional<TileLocation> obeliskPlace;
    for (const TileLocation& place : nearby) {
        if (obeliskPlace || place == fortPlace || !tileAt(place) || !isOpenLand(tileAt(place)->data))
            continue;
        bool taken = false;
        ASSERT_NO_FATAL_FAILURE(tryBuild("te_obelisk", place, taken));
        if (taken)
            obeliskPlace = place;
    }
    ASSERT_TRUE(obeliskPlace) << "no free tile near the camp took the obelisk";
    const auto obeliskTile = [&] {
        const Ref<WorldMapTile> tile = tileAt(*obeliskPlace);
        return tile && tile->objects.contains("expansion.renderBuilding") ? tile : Ref<WorldMapTile>();
    };
    ASSERT_TRUE(client.runUntil([&] { return bool(obeliskTile()); })) << "the map draws the obelisk going up";
    EXPECT_EQ(obeliskTile()->delegate, &MonumentTileExpansionDelegate::GetInstance());
    ASSERT_NO_FATAL_FAILURE(openAtWork(obeliskTile()));
    press("speedup_btn");
    ASSERT_TRUE(
        client.runUntil([&] { return built("te_obelisk")->getLevel() == 1 && !built("te_obelisk")->inProgress(); }));
    leave("build_upgrade_page.rml");
    ASSERT_TRUE(client.runUntil([&] { return bool(obeliskTile()); }));
    client.advance(1);
    screen.shoot("play_expansion_obelisk");
    expectSettledOnceAnswered();
}

/// With the stronghold raised, a player builds a barracks and a hospital, trains troops, loses some in a raid on a bot
/// and heals the wounded in the hospital.
TEST_F(PlayJourney, TroopsTrainFallInARaidAndHealInTheHospital) {
    buyStrongholdLevel(2);
    buildForPremium(kPlot, "building_c_urban_barracks");
    buildForPremium(kEmptyPlot, "building_c_urban_hospital");

    // A unit that the barracks' level does not yet allow shows its lock and what it needs, and cannot be trained.
    openBuilding(kPlot, "train_btn");
    screen.shoot("play_barracks");
    press("unit_pikeman");
    EXPECT_TRUE(screen.isVisible("unit_status1_4")) << "the pikeman's lock";
    EXPECT_EQ(screen.text("chosen_name"), "Pikeman");
    EXPECT_EQ(screen.text("train_locked_text"), "Needs Barracks level 2");
    EXPECT_FALSE(screen.isVisible("train_btn"));
    screen.find("barrack_bottom_sect")->ScrollIntoView();
    screen.shoot("play_barracks_pikeman");

    press("unit_swordsman");
    EXPECT_FALSE(screen.isVisible("train_locked"));
    const double idle = City::current()->countForUnit(kSwordsman);
    press("train_btn");
    ASSERT_TRUE(client.runUntil([&] { return screen.isVisible("train_unit_timer"); })) << "the order's time bar";
    screen.shoot("play_barracks_training");
    const double trained = City::current()->getTrainInProgress().front()->count();
    EXPECT_GT(trained, 0);
    leave("build_barracks_upgrade.rml");

    // The training's own timer in the bar leads to its speed-ups, and an hour's speed-up ends it.
    std::string timer;
    ASSERT_TRUE(client.runUntil([&] {
        timer = TutorialGetElementHelper::GetFirstSpeedUpButtonId("training");
        return !timer.empty();
    })) << "the training's timer";
    const double speedups = owned("pi_speedup_60m");
    press(timer);
    ASSERT_TRUE(reaches("favor_tableview_popup.rml"));
    screen.shoot("play_training_speedups");
    tapWhenShown("use_btn_pi_speedup_60m");
    ASSERT_TRUE(client.runUntil([&] { return City::current()->countForUnit(kSwordsman) == idle + trained; }))
        << "over " << strings::join(screen.documents(), ", ");
    EXPECT_EQ(owned("pi_speedup_60m"), speedups - 1);
    EXPECT_FALSE(screen.isVisible("train_unit_timer"));
    closeNews();
    leave("favor_tableview_popup.rml");

    // A raid on a bot costs troops; the fallen come home wounded.
    const double wounded = City::current()->countForInjuredUnit(kSwordsman);
    enterWorld();
    tapOnMap(nearestTile(isBotCity));
    tapRadial("Attack");
    ASSERT_TRUE(reaches("march_v2.rml"));
    press("max_btn");
    screen.shoot("play_raid_formation");
    sendMarch();
    ASSERT_TRUE(client.runUntil([] { return marching("attack"); }));
    ASSERT_TRUE(client.runUntil([&] {
        journey.sandbox.advanceClock(60);
        return !marching("attack");
    })) << "the raiders come home";
    ASSERT_TRUE(client.runUntil([&] { return City::current()->countForInjuredUnit(kSwordsman) > wounded; }));
    // A tap that the prizes' popup took is made again, once the popup is gone and the world has had time to leave.
    press("nav_scene");
    double tapped = serverTime();
    ASSERT_TRUE(client.runUntil([&] {
        dismissPrizes();
        if (SceneManager::GetInstance().getActiveSceneName() == "City")
            return true;
        if (serverTime() - tapped > 5 && NetController::GetInstance().pendingCount() == 0 &&
            SceneManager::GetInstance().getActiveSceneName() == "Field" && screen.isVisible("nav_scene")) {
            screen.tap("nav_scene");
            tapped = serverTime();
        }
        return false;
    }));
    client.advance(1);

    // The hospital heals them.
    openBuilding(kEmptyPlot, "heal_btn");
    const double injured = City::current()->countForInjuredUnit(kSwordsman);
    EXPECT_EQ(screen.text("heal_injured_1"), fmt::format("{} wounded", injured));
    screen.shoot("play_hospital");
    screen.type("heal_count_1", std::to_string(static_cast<int>(injured)));
    client.advance(0.5);
    EXPECT_EQ(screen.text("total_heal_text"), fmt::format("Chosen: {}", injured));
    const double standing = City::current()->countForUnit(kSwordsman);
    press("heal_btn");
    ASSERT_TRUE(client.runUntil([&] { return screen.isVisible("heal_troop_timer"); })) << "the healing's time bar";
    screen.shoot("play_hospital_healing");
    // So does the healing's, with the hospital's own speed-ups among them.
    leave("build_hospital_upgrade_v2.rml");
    ASSERT_TRUE(client.runUntil([&] {
        timer = TutorialGetElementHelper::GetFirstSpeedUpButtonId("healing");
        return !timer.empty();
    })) << "the healing's timer";
    const double healSpeedups = owned("pi_heal_speedup_10m");
    const double healEnds = City::current()->getHealInProgress()->ends().value_or(0);
    press(timer);
    ASSERT_TRUE(reaches("favor_tableview_popup.rml"));
    tapWhenShown("use_btn_pi_heal_speedup_10m");
    ASSERT_TRUE(client.runUntil([&] { return owned("pi_heal_speedup_10m") == healSpeedups - 1; }));
    EXPECT_TRUE(client.runUntil([&] {
        const Ref<SyncedHealing> healing = City::current()->getHealInProgress();
        return !healing || healing->ends().value_or(0) <= healEnds - 600;
    })) << "ten minutes sooner";
    journey.sandbox.advanceClock(3600);
    ASSERT_TRUE(client.runUntil([&] { return City::current()->countForUnit(kSwordsman) == standing + injured; }));
    leave("favor_tableview_popup.rml");
    // The hour may also end the solo event, whose prizes then come in a popup of their own over the city.
    ASSERT_TRUE(client.settle());
    if (screen.isOpen("gameeventsv2_prizes_popup.rml"))
        press("ok");
    openBuilding(kEmptyPlot, "heal_btn");
    ASSERT_TRUE(client.runUntil([&] { return !screen.isVisible("heal_row_1"); })) << "no swordsman lies wounded";
    screen.shoot("play_hospital_healed");
    leave("build_hospital_upgrade_v2.rml");
    expectSettledOnceAnswered();
}

/// The academy's tree studies a research, whose end the tree shows, and the hero learns a skill from its tree.
TEST_F(PlayJourney, TheAcademyStudiesAResearchAndTheHeroLearnsASkill) {
    buyStrongholdLevel(2);
    buildForPremium(kPlot, "building_c_urban_academy");
    // The story quests before it behind, the bar offers the forestry study; with the kingdom's guidance on, its way
    // leads to the academy, whose page lights the tree that holds the study and points a hand at it.
    Value claimed = Value::map();
    for (int id = 1001; id <= 1009; ++id)
        claimed.set(std::to_string(id), Value{{"status", 2}, {"claimed", 1}});
    journey.sandbox.setRecords(User::current()->id(),
                               {{"empire_quest", claimed},
                                {"GameFeatureCohort", {{"Global", {{"RecommendedQuestFeature", serverTime() - 1}}}}}});
    ASSERT_TRUE(client.runUntil([&] {
        return GameFeatureProvince::isActive("RecommendedQuestFeature") &&
               screen.text("quest_name") == localize("quest_research_forestry");
    }));
    EXPECT_EQ(screen.text("quest_state"), localize("quests_go"));
    press("quest_bar");
    client.advance(1.5);
    tapCityUntil(kPlot, [&] { return screen.isVisible("research_technology"); }, true);
    ASSERT_TRUE(client.runUntil([&] {
        return hasFlickerOnElement(screen.document("build_academy_upgrade.rml"), "research_technology") &&
               screen.find(TapSliceHandler::kHandId);
    })) << "the tree of the quest's study is not lit on the academy's page";
    screen.shoot("play_quest_guided_academy");
    // Above the trees, each group that holds one of them tells how many of its levels the player has studied, the
    // groups in their order, and a group of several trees how far in each. The city's group is new to this player; the
    // military's waits for a second academy level.
    EXPECT_EQ(screen.text("academy_group_research_group_city"), "City StudiesNew0 of 19 levels studied");
    EXPECT_EQ(screen.text("academy_group_research_group_military"),
              "Military StudiesLocked0 of 31 levels studiedCombat: 0 of 22Gear: 0 of 2March: 0 of 7");
    EXPECT_EQ(screen.childTexts("academy_groups"),
              (std::vector<std::string>{
                  "City StudiesNew0 of 19 levels studied",
                  "Military StudiesLocked0 of 31 levels studiedCombat: 0 of 22Gear: 0 of 2March: 0 of 7"}));
    // The lit tree opens on the study itself, lit in its turn once the tree's labels are in, the hand beside it. The
    // guidance says when it looks before the labels are there, and, its last step shown, at each later page.
    client.allowLog("No parement elem for research_t_forestry");
    client.allowLog("Document is not ready for {\"doc\":\"research_scene_anchored.rml\"");
    client.allowLog("No next step for quest_research_forestry");
    press("research_technology");
    ASSERT_TRUE(client.runUntil([&] {
        const Ref<ResearchSceneController> tree = researchScene();
        return tree && tree->getState() == NodeProgressionSceneController::STATE::OPENED &&
               screen.isVisible("research_t_forestry");
    }));
    ASSERT_TRUE(client.runUntil([&] {
        const Ref<UIDocument> tree = screen.document("research_scene_anchored.rml");
        return hasFlickerOnElement(tree, "research_t_forestry") && tree->GetElementById(TapSliceHandler::kHandId);
    })) << "the quest's study is not lit in the tree";
    EXPECT_FALSE(hasFlickerOnElement(screen.document("build_academy_upgrade.rml"), "research_technology"))
        << "the tap on the lit tree put its light out";
    client.advance(1);
    expectNoShortcuts("the research tree");
    screen.shoot("play_research_tree");
    press("research_t_forestry");
    ASSERT_TRUE(reaches("v_research_popup_v3.rml"));
    EXPECT_FALSE(hasFlickerOnElement(screen.document("research_scene_anchored.rml"), "research_t_forestry"));
    screen.shoot("play_research_popup");
    press("details_btn");
    ASSERT_TRUE(reaches("research_details.rml"));
    screen.shoot("play_research_details");
    press("research_btn");
    ASSERT_TRUE(client.runUntil([&] { return !screen.hasClass("research_timer_1", "hide"); })) << "the study's bar";
    EXPECT_EQ(EmpireResearch::GetLevel("research_t_forestry"), 0) << "the level comes at the study's end";
    ASSERT_TRUE(client.settle());
    screen.shoot("play_research_running");
    // The bar's speed-up offers the research speed-ups, and one ends the study.
    press("research_timer_1/timebar_speedup_btn");
    ASSERT_TRUE(reaches("favor_tableview_popup.rml"));
    tapWhenShown("use_btn_pi_research_speedup_5m");
    ASSERT_TRUE(client.runUntil([] { return EmpireResearch::GetLevel("research_t_forestry") == 1; }));
    leave("favor_tableview_popup.rml");
    ASSERT_TRUE(client.runUntil([&] { return screen.hasClass("research_timer_1", "hide"); }));
    client.advance(1);
    EXPECT_EQ(screen.text("research_t_forestry/point_ratio"), "Level 1") << "the tree shows the new level";
    screen.shoot("play_research_done");
    // Scholarship asks for agriculture first: the row of that need leads back to agriculture in the tree and points
    // at it.
    press("research_t_scholarship");
    ASSERT_TRUE(reaches("v_research_popup_v3.rml"));
    press("details_btn");
    ASSERT_TRUE(reaches("research_details.rml"));
    ASSERT_TRUE(client.runUntil([&] { return screen.hasClass("req_research_t_agriculture", "unmet"); }));
    press("req_research_t_agriculture");
    ASSERT_TRUE(client.runUntil([&] {
        return !screen.isOpen("research_details.rml") &&
               hasFlickerOnElement(screen.document("research_scene_anchored.rml"), "research_t_agriculture");
    })) << strings::join(screen.documents(), ", ");
    client.advance(1);
    screen.shoot("play_research_led_to_agriculture");
    press("research_t_agriculture");
    ASSERT_TRUE(reaches("v_research_popup_v3.rml"));
    EXPECT_FALSE(hasFlickerOnElement(screen.document("research_scene_anchored.rml"), "research_t_agriculture"));
    Popup::CloseAll();
    press("nav_back_btn");
    ASSERT_TRUE(reaches("build_academy_upgrade.rml")) << "back leads from the tree to the academy";
    EXPECT_EQ(screen.text("academy_group_research_group_city"), "City StudiesNew1 of 19 levels studied");
    EXPECT_EQ(screen.text("academy_group_research_group_military"),
              "Military StudiesLocked0 of 31 levels studiedCombat: 0 of 22Gear: 0 of 2March: 0 of 7")
        << "the forestry study is of the city's group alone";
    // A locked group opens nothing; the city's group opens on its tree.
    press("academy_group_research_group_military");
    client.frames(5);
    EXPECT_FALSE(researchScene()) << "the military studies are locked";
    press("academy_group_research_group_city");
    ASSERT_TRUE(client.runUntil([&] {
        const Ref<ResearchSceneController> tree = researchScene();
        return tree && tree->getState() == NodeProgressionSceneController::STATE::OPENED &&
               screen.isVisible("research_t_forestry");
    }));
    press("nav_back_btn");
    ASSERT_TRUE(reaches("build_academy_upgrade.rml"));
    leave("build_academy_upgrade.rml");
    // Seen once, the group is no longer new when the academy opens again.
    tapCityUntil(kPlot, [&] { return screen.isVisible("academy_group_research_group_city"); }, true);
    EXPECT_EQ(screen.text("academy_group_mark_research_group_city"), "");
    EXPECT_EQ(screen.text("academy_group_mark_research_group_military"), "Locked");
    leave("build_academy_upgrade.rml");

    // The explorer's training is linear research: its page lists the chain's rank, and a level is bought from its
    // details at the level's costs.
    openBuilding(kExplorerDungeon, "training_btn");
    press("training_btn");
    ASSERT_TRUE(reaches("linear_research_page.rml"));
    ASSERT_TRUE(screen.find("lr_lr_eda_training"));
    EXPECT_EQ(screen.text("top_title"), "Training");
    EXPECT_EQ(screen.text("lr_lr_eda_training/title"), "Learn to cast Fire Bolt");
    EXPECT_EQ(screen.text("lr_lr_eda_training/level_progress"), "0/3");
    EXPECT_TRUE(screen.isVisible("lr_lr_eda_training/level_up_btn"));
    EXPECT_EQ(screen.text("lr_lr_eda_training/level_up_currency_count"), "100");
    client.advance(1);
    screen.shoot("play_linear_research");
    // The balance of what the ranks cost opens the store of that currency.
    EXPECT_EQ(screen.text("currency_balance"), "5,000");
    press("currency_balance");
    ASSERT_TRUE(reaches("favor_tableview_popup.rml"));
    EXPECT_EQ(screen.text("top_title"), "Currencies");
    leave("favor_tableview_popup.rml");
    press("lr_lr_eda_training/level_up_btn");
    ASSERT_TRUE(reaches("explorer_dungeon_store_details.rml"));
    EXPECT_EQ(screen.text("rank_research"), "Fire Bolt: level 0 of 3");
    EXPECT_EQ(screen.text("next_title"), "Next: Fire Bolt, level 1");
    ASSERT_TRUE(client.runUntil([&] { return !screen.hasClass("buy_level_btn", "disabled"); }));
    client.advance(1);
    screen.shoot("play_linear_research_details");
    press("buy_level_btn");
    ASSERT_TRUE(client.runUntil([] { return EmpireResearch::GetLevel("research_edr_eda_fire_bolt") == 1; }));
    EXPECT_EQ(asked("city/buy_linear_research_level"), 1);
    EXPECT_TRUE(client.runUntil([&] { return screen.text("req_cur_coin/detail") == "4,900 / 200"; }))
        << "the level's silver is paid, and the next level's asked: " << screen.text("req_cur_coin/detail");
    ASSERT_TRUE(client.runUntil([&] { return screen.text("level_progress") == "Level 1 of 6"; }));
    // The next level asks for a hero of level 3, which the new hero is not, and its row says so.
    EXPECT_TRUE(screen.hasClass("buy_level_btn", "disabled"));
    EXPECT_TRUE(client.runUntil([&] { return screen.text("req_hero_level/name") == "Hero level 3"; }))
        << screen.text("req_hero_level/name");
    EXPECT_TRUE(screen.hasClass("req_hero_level", "unmet"));
    press("close");
    ASSERT_TRUE(client.runUntil([&] { return !screen.isOpen("explorer_dungeon_store_details.rml"); }));
    EXPECT_EQ(screen.text("lr_lr_eda_training/level_progress"), "1/3") << "the list follows the purchase";
    EXPECT_EQ(screen.text("lr_lr_eda_training/title"), "Fire Bolt burns harder");
    leave("linear_research_page.rml");
    leave("explorer_dungeon_root.rml");

    press("nav_more");
    press("more_hero");
    ASSERT_TRUE(reaches("hero_equipment_V3.rml"));
    tapWhenShown("hero_skills_btn");
    ASSERT_TRUE(client.runUntil([&] {
        const Ref<HeroSkillSceneController> skills = HeroSkillHeader::page_controller();
        return skills && skills->getState() == NodeProgressionSceneController::STATE::OPENED &&
               screen.isVisible("hskill_vigor");
    }));
    client.advance(1);
    expectNoShortcuts("the hero's skills");
    screen.shoot("play_hero_skills_new");
    // A new hero comes with the points of its first level.
    EXPECT_GT(Hero::current()->availableHeroSkillPoints(), 0);
    press("hskill_vigor");
    ASSERT_TRUE(reaches("v_hero_skill_purchase_popup.rml"));
    screen.shoot("play_hero_skill_popup");
    press("learn_button");
    ASSERT_TRUE(client.runUntil([] { return BoundHeroSkill::GetLevel("hskill_vigor", Hero::current()->id()) == 1; }));
    ASSERT_TRUE(client.runUntil([&] { return asked("hero/learn_skill") == 1 && client.isQuiet(); }));
    client.advance(1);
    screen.shoot("play_hero_skill_learned");
    press("close_button");
    ASSERT_TRUE(client.runUntil([&] { return !screen.isOpen("v_hero_skill_purchase_popup.rml"); }));

    // The header's experience button levels the hero with an experience item, and the level brings more points.
    const int level = Hero::current()->level();
    const double points = Hero::current()->availableHeroSkillPoints();
    press("xp_button");
    tapWhenShown("use_btn_pi_hero_xp_500");
    ASSERT_TRUE(client.runUntil([&] { return Hero::current()->level() > level; }));
    ASSERT_TRUE(reaches("hero_levelup_popup.rml"));
    client.advance(1);
    screen.shoot("play_hero_levelled");
    press("ok");
    leave("favor_tableview_popup.rml");
    EXPECT_GT(Hero::current()->availableHeroSkillPoints(), points);
}

/// A player joins an alliance by its tag, opens the gifts that its members send, asks it for help and talks in its
/// chat.
TEST_F(PlayJourney, ThePlayerJoinsAnAllianceByItsTagOpensItsGiftsAsksForHelpAndChats) {
    joinIronWardens();
    for (const char* tab : {"tab_members", "tab_helps", "tab_wars"}) {
        press(tab);
        client.advance(1);
        screen.shoot(std::string("play_alliance_") + tab);
        EXPECT_FALSE(showsPlaceholder()) << tab;
    }
    // The members' gifts come as they play on.
    press("tab_gifts");
    ASSERT_TRUE(client.runUntil([&] {
        journey.sandbox.advanceClock(600);
        return screen.childTexts("gift_list").size() >= 2;
    })) << "gifts held "
        << EmpireAllianceGift::GetAllNonInactive().size() << ", shown " << screen.childTexts("gift_list").size()
        << ", gifts tab chosen " << screen.hasClass("tab_gifts", "selected") << ", over "
        << strings::join(screen.documents(), ", ");
    client.advance(1);
    screen.shoot("play_alliance_gifts");
    // One gift opened shows what it held; the rest open in batches.
    const Ref<EmpireGift> gift = EmpireAllianceGift::GetAllNonInactive().begin()->second;
    press(fmt::format("gift_{}_{}/open", gift->getGroupId().text(), gift->getAwardedGiftId().text()));
    ASSERT_TRUE(reaches("random_chest_popup.rml"));
    EXPECT_FALSE(screen.childTexts("rows").empty()) << "the opened gift shows nothing received";
    screen.shoot("play_alliance_gift_opened");
    press("ok");
    // Another is discarded unopened, and its row goes.
    ASSERT_FALSE(EmpireAllianceGift::GetAllNonInactive().empty());
    {
        const Ref<EmpireGift> discarded = EmpireAllianceGift::GetAllNonInactive().begin()->second;
        const std::string row =
            fmt::format("gift_{}_{}", discarded->getGroupId().text(), discarded->getAwardedGiftId().text());
        // A discard that the server fails keeps the gift and its row, for another try.
        journey.sandbox.fail({.match = "gift/clear_alliance_gift", .count = 1});
        press(row + "/clear");
        ASSERT_TRUE(reaches("error_popup.rml"));
        Popup::Close("error_popup.rml");
        ASSERT_TRUE(client.runUntil([&] { return !screen.isOpen("error_popup.rml"); }));
        EXPECT_TRUE(EmpireAllianceGift::GetAllNonInactive().contains(discarded->key()));
        ASSERT_TRUE(client.runUntil([&] { return screen.isUncovered(row + "/clear"); }));
        press(row + "/clear");
        ASSERT_TRUE(client.runUntil([&] { return screen.find(row) == nullptr; }));
        EXPECT_EQ(asked("gift/clear_alliance_gift"), 2);
    }
    if (!screen.isVisible("gifts_empty")) {
        press("gifts_open_all");
        ASSERT_TRUE(client.runUntil([&] { return screen.isVisible("gifts_empty"); }));
        EXPECT_GE(asked("gift/open_all_alliance_gifts"), 1) << "the gifts open in batches";
    }
    leave("alliance.rml");

    // A member's building work asks the alliance for help from the timer bar.
    startBarracks();
    ASSERT_TRUE(client.runUntil([] { return at(kPlot) && at(kPlot)->isInProgress() && isIdle(kPlot); }));
    lengthenWork(kPlot, 3600);
    ASSERT_EQ(screen.text("timer_button_1"), localize("timer_help_button"));
    ASSERT_TRUE(screen.hasClass("timer_button_1", "gold_btn"));
    press("timer_button_1");
    // Once asked, the button speeds the work up instead.
    ASSERT_TRUE(client.runUntil([&] { return !screen.hasClass("timer_button_1", "gold_btn"); }));
    EXPECT_EQ(asked("alliance/help_request"), 1);
    screen.shoot("play_help_asked");

    press("chat_bar");
    ASSERT_TRUE(client.runUntil([] { return SceneManager::GetInstance().getActiveSceneName() == "Chat"; }));
    // A tab's count of unread messages stands clear of its name.
    if (screen.isVisible("badge_alliance"))
        EXPECT_FALSE(screen.overlap("badge_alliance", "tab_label_alliance"));
    press("tab_alliance");
    client.advance(1);
    screen.type("input", "Hello, wardens");
    press("send_button");
    ASSERT_TRUE(client.runUntil([&] { return screen.text("chat_msgs").find("Hello, wardens") != std::string::npos; }));
    screen.shoot("play_chat");
}

/// A member leads a rally of its alliance on a rival's city: the rally forms at the player's city, stands among the
/// alliance's wars, sets out once its time is up, fights and reports its battle.
TEST_F(PlayJourney, ThePlayerLeadsARallyOnARivalCityAndReadsItsReport) {
    joinIronWardens();
    leave("alliance.rml");
    enterWorld();
    // The back key leaves the rally's formation for the map without declaring anything.
    tapOnMap(nearestTile(isRivalCity));
    tapRadial("Rally");
    ASSERT_TRUE(reaches("march_v2.rml"));
    leave("march_v2.rml");
    ASSERT_TRUE(client.runUntil([] { return SceneManager::GetInstance().getActiveSceneName() == "Field"; }));
    EXPECT_FALSE(marching("war"));
    client.advance(0.5);
    tapOnMap(nearestTile(isRivalCity));
    tapRadial("Rally");
    ASSERT_TRUE(reaches("march_v2.rml"));
    press("max_btn");
    screen.shoot("play_rally_formation");
    // The rally's time is chosen among the options, the last tab, the first one that the player may take to begin
    // with.
    press("tab_" + std::to_string(MarchDeploy::Tabs().size()));
    EXPECT_TRUE(screen.isVisible("rally_time_block"));
    EXPECT_TRUE(screen.hasClass("rally_time_1", "selected"));
    // A tap on another time moves the choice there, and one on the first brings it back.
    press("rally_time_2");
    EXPECT_TRUE(screen.hasClass("rally_time_2", "selected"));
    EXPECT_FALSE(screen.hasClass("rally_time_1", "selected"));
    press("rally_time_1");
    EXPECT_TRUE(screen.hasClass("rally_time_1", "selected"));
    EXPECT_FALSE(screen.hasClass("rally_time_2", "selected"));
    screen.shoot("play_rally_time");
    sendMarch();
    ASSERT_TRUE(client.runUntil([&] { return marching("war") && !screen.isOpen("march_v2.rml"); }))
        << "the formation closes on the news of the leader's march";
    EXPECT_FALSE(screen.isOpen("error_popup.rml"));
    client.advance(1);
    screen.shoot("play_rally_forming");

    // The rally's march is the city's war on a rival city, not on a creature's city or a tile's expansion: while it
    // gathers, a peace shield from the bag says why it can't be raised, stays in the bag and asks nothing of the
    // kingdom.
    {
        const double shields = owned("pi_truce_8h");
        ASSERT_GE(shields, 1);
        press("nav_items");
        press("my_items_tab");
        press("combat_tab");
        for (int drag = 0; drag < 20 && !screen.find("use_btn_pi_truce_8h"); ++drag) {
            screen.drag("store_table", {0, drag < 5 ? 300.0f : -300.0f});
            client.advance(0.5);
        }
        press("use_btn_pi_truce_8h");
        ASSERT_TRUE(reaches("ok_popup.rml"));
        EXPECT_EQ(screen.text("description"), localize("buff_offensive_armies_out"));
        screen.shoot("play_shield_refused_during_rally");
        press("ok");
        ASSERT_TRUE(client.settle());
        EXPECT_EQ(owned("pi_truce_8h"), shields);
        EXPECT_EQ(asked("inventory/use_buff_item"), 0);
        EXPECT_TRUE(marching("war")) << "the rally still gathers";
        leave("item_store2.rml");
    }

    press("nav_alliance");
    ASSERT_TRUE(reaches("alliance.rml"));
    // The wars tab counts the rally as the server does.
    EXPECT_TRUE(client.runUntil([&] { return screen.isVisible("wars_badge") && screen.text("wars_badge") == "1"; }))
        << screen.text("wars_badge");
    press("tab_wars");
    ASSERT_TRUE(client.runUntil([&] { return ledRally() != nullptr; }));
    const std::string row = fmt::format("war_{}_{}", ledRally()->getAllianceId(), ledRally()->war_id());
    // The list is fetched again behind its spinner.
    ASSERT_TRUE(client.runUntil([&] { return screen.isUncovered(row); }));
    client.advance(0.5);
    screen.shoot("play_alliance_rallies");
    press(row);
    ASSERT_TRUE(reaches("alliance_war.rml"));
    client.advance(1);
    screen.shoot("play_rally");
    EXPECT_TRUE(screen.isVisible("attack_now"));
    EXPECT_FALSE(screen.isVisible("join_rally")) << "the leader is in its own rally";
    EXPECT_EQ(screen.text("war_places"), localize("alliance_war_places", {{"count", 1}, {"open", 1}}));
    // The next place of the rally opens for the commission that the player holds from the start.
    const FavorItem* commission = FavorItem::GetByUID("pi_rally_commission");
    ASSERT_NE(commission, nullptr);
    EXPECT_EQ(screen.text("war_next_place"),
              localize("alliance_war_next_place",
                       {{"count", 1}, {"item", localize(commission->getName())}, {"held", commission->getCount()}}));
    // Without a bonus that shortens the gathering, attack-now waits for the rally's time, as the page says; the tap
    // sends nothing, and tells of the march research that would shorten it, whose button leads to the academy, which
    // this city has yet to build.
    {
        // The page counts down once a second, so it may be a second behind the war.
        const double wait = ledRally()->attackNowAvailableIn();
        const auto says = [&](double seconds) {
            return screen.text("war_attack_wait") ==
                   localize("alliance_war_attack_now_in", {{"time", NumberFormatter::formatTimer(seconds)}});
        };
        EXPECT_TRUE(wait > 0 && (says(wait) || says(wait + 1))) << screen.text("war_attack_wait");
    }
    press("attack_now");
    ASSERT_TRUE(reaches("confirm_popup.rml"));
    EXPECT_EQ(screen.text("description"),
              localize("alliancewar_attack_now_need_research",
                       {{"research_name", localize("research_c_rallytimereduction_research_name")}}));
    EXPECT_EQ(screen.text("ok"), localize("go_research_btn"));
    client.advance(0.5);
    screen.shoot("play_rally_attack_now_research");
    press("ok");
    ASSERT_TRUE(reaches("error_popup.rml"));
    EXPECT_EQ(screen.text("title"), localize("more_requirement_academy_title"));
    leave("error_popup.rml");
    EXPECT_EQ(asked("alliance_war/attack_now"), 0);
    EXPECT_TRUE(screen.isOpen("alliance_war.rml"));

    // Once its time is up it sets out, and the page follows it to the battle, after which the page closes.
    journey.sandbox.advanceClock(ledRally()->getRemainingTime() + 1);
    ASSERT_TRUE(client.runUntil([&] { return screen.text("war_status") == localize("rallypoint_marching"); }));
    EXPECT_FALSE(screen.isVisible("attack_now"));
    client.advance(1);
    screen.shoot("play_rally_marching");
    journey.sandbox.advanceClock(ledRally()->getRemainingTime() + 1);
    ASSERT_TRUE(client.runUntil([&] { return !screen.isOpen("alliance_war.rml"); }));
    ASSERT_TRUE(client.runUntil([] {
        return std::ranges::any_of(Army::GetAll(), [](const Ref<Army>& march) {
            return march->isWarType() && march->isReturning() && Army::IsBattleOutcome(march->text("outcome"_k));
        });
    })) << "the rally fought and turns home";
    leave("alliance.rml");

    readNewestReport("battle_report.rml", "play_rally");
    EXPECT_FALSE(screen.text("attacker_troops").empty());
    leave("battle_report.rml");
    expectSettledOnceAnswered();
}

/// The leader calls off a rally from its page while it gathers: the page asks first and closes once the kingdom has
/// ended the rally, whose troops are home again.
TEST_F(PlayJourney, TheLeaderCallsOffARallyFromItsPageWhileItGathers) {
    joinIronWardens();
    leave("alliance.rml");
    ASSERT_NO_FATAL_FAILURE(sendRallyAndOpenItsPage());
    tapWhenShown("cancel_rally");
    ASSERT_TRUE(reaches("confirm_popup.rml"));
    EXPECT_EQ(screen.text("description"), localize("armies_cancel_popup_description"));
    client.advance(0.5);
    screen.shoot("play_rally_call_off");
    press("ok");
    ASSERT_TRUE(client.runUntil([&] { return !screen.isOpen("alliance_war.rml") && !ledRally() && !marching("war"); }))
        << "the page closes with the rally";
    EXPECT_EQ(asked("alliancewar/cancel_war"), 1);
    EXPECT_FALSE(screen.isVisible("wars_badge")) << "no rally is left to count";
    leave("alliance.rml");
    expectSettledOnceAnswered();
}

/// Once the player's research shortens the gathering of its rallies, the leader sends a rally before its time is up:
/// attack-now opens when the shortened time has passed, asks first, and the rally sets out.
TEST_F(PlayJourney, TheLeaderSendsARallyEarlyOnceItsResearchShortensTheGathering) {
    joinIronWardens();
    leave("alliance.rml");
    // The research that halves the gathering ends.
    journey.sandbox.setRecords(User::current()->id(),
                               {{"research", {{"2008", {{"level", 1}, {"starts", 1}, {"ends", 2}}}}}});
    ASSERT_TRUE(client.runUntil([] { return EmpireResearch::GetLevel("research_c_rallytimereduction") == 1; }));
    ASSERT_TRUE(client.runUntil([] { return City::current()->getCityBonus("time_reduction_rally") == 0.5; }));
    ASSERT_NO_FATAL_FAILURE(sendRallyAndOpenItsPage());
    const std::string row = fmt::format("war_{}_{}", ledRally()->getAllianceId(), ledRally()->war_id());
    // The page counts down to half the gathering.
    const double length = ledRally()->timer_end() - ledRally()->timer_start();
    ASSERT_GT(length, 0);
    EXPECT_NEAR(ledRally()->attackNowAvailableIn(), ledRally()->getRemainingTime() - length / 2, 1);
    ASSERT_TRUE(client.runUntil([&] { return screen.isVisible("war_attack_wait"); }));
    // Once half of it has passed the wait is over, though the rally still gathers.
    {
        const double wait = ledRally()->attackNowAvailableIn() + 1;
        journey.sandbox.advanceClock(wait);
    }
    // The client learns the kingdom's time from its next answer: the page, opened again, asks for the rally.
    leave("alliance_war.rml");
    ASSERT_TRUE(client.runUntil([&] { return screen.isUncovered(row); }));
    press(row);
    ASSERT_TRUE(reaches("alliance_war.rml"));
    ASSERT_TRUE(client.runUntil([&] { return !screen.isVisible("war_attack_wait"); }, 10))
        << screen.text("war_attack_wait") << " in " << ledRally()->attackNowAvailableIn() << " of "
        << ledRally()->getRemainingTime() << " s left, bonus " << ledRally()->attackNowBonus();
    ASSERT_TRUE(ledRally()->inRallyState());
    EXPECT_GT(ledRally()->getRemainingTime(), 0);
    tapWhenShown("attack_now");
    ASSERT_TRUE(reaches("confirm_popup.rml"));
    EXPECT_EQ(screen.text("description"), localize("alliancewar_attack_now_confirm"));
    EXPECT_EQ(asked("alliance_war/attack_now"), 0) << "nothing is sent before the player confirms";
    client.advance(0.5);
    screen.shoot("play_rally_attack_now");
    press("ok");
    ASSERT_TRUE(client.runUntil([&] { return screen.text("war_status") == localize("rallypoint_marching"); }));
    EXPECT_EQ(asked("alliance_war/attack_now"), 1);
    EXPECT_FALSE(screen.isVisible("attack_now"));
    EXPECT_FALSE(screen.isOpen("error_popup.rml"));
    journey.sandbox.advanceClock(ledRally()->getRemainingTime() + 1);
    ASSERT_TRUE(client.runUntil([&] { return !screen.isOpen("alliance_war.rml"); }));
    leave("alliance.rml");
    expectSettledOnceAnswered();
}

/// Without an alliance, the hero's attack on a creature asks the player to find one first, and the question leads to
/// the alliance pages.
TEST_F(PlayJourney, WithoutAnAllianceTheHerosAttackOnACreatureAsksThePlayerToFindOne) {
    enterWorld();
    tapOnMap(nearestTile(isCreature));
    tapRadial("Hero");
    ASSERT_TRUE(reaches("hero_pve_popup.rml"));
    tapWhenShown("btn_attack");
    ASSERT_TRUE(reaches("alliance_joinalliance_popup.rml"));
    EXPECT_EQ(screen.text("title"), localize("alliance_joinalliance_title"));
    EXPECT_EQ(screen.text("description"), localize("alliance_joinalliance_body_creature"));
    EXPECT_EQ(asked("march/attack_creature"), 0) << "no attack goes without an alliance";
    client.advance(0.5);
    screen.shoot("play_creature_find_alliance");
    press("find");
    ASSERT_TRUE(reaches("alliance_noalliance.rml"));
    EXPECT_TRUE(client.runUntil([&] { return screen.isVisible("create_btn"); }));
    leave("alliance_noalliance.rml");
    leave("hero_pve_popup.rml");

    // An army hunts the beast without an alliance: the menu's Attack sends it, and the hunters read of the hunt.
    const Ref<WorldMapTile> beast = nearestTile(isCreature);
    ASSERT_TRUE(beast);
    tapOnMap(beast);
    tapRadial("Attack");
    ASSERT_TRUE(reaches("march_v2.rml"));
    press("max_btn");
    const double sentAt = journey.sandbox.holdClock();
    sendMarch();
    const auto hunt = [] {
        for (const Ref<Army>& march : Army::GetAll())
            if (march->type() == "attack")
                return march;
        return Ref<Army>();
    };
    ASSERT_TRUE(client.runUntil([&] { return bool(hunt()); })) << "the hunt sets out";
    journey.sandbox.advanceClock(std::max(0.0, hunt()->dest_time() - sentAt) + 1);
    ASSERT_TRUE(client.runUntil([&] { return hunt() && hunt()->isReturning(); })) << "the hunters struck and turn home";
    journey.sandbox.holdClock(false);
    readNewestReport("battle_report.rml", "play_creature_army_hunt");
    EXPECT_EQ(screen.text("defender_name"),
              localize(WorldMapObjects::Get(beast->data.integer("object_id"_k))->display_name()));
    leave("battle_report.rml");
    expectSettledOnceAnswered();
}

/// With an alliance behind it, the hero fights a creature from the creature's tile.
TEST_F(PlayJourney, TheHeroFightsACreatureForItsAlliance) {
    joinIronWardens();
    leave("alliance.rml");
    enterWorld();
    tapOnMap(nearestTile(isCreature));
    tapRadial("Hero");
    ASSERT_TRUE(reaches("hero_pve_popup.rml"));
    client.advance(1);
    EXPECT_TRUE(screen.isVisible("image_rtt")) << "the creature's picture is the placeholder";
    screen.shoot("play_creature_hero");
    const double energy = Hero::current()->getCurrentEnergy();
    const double experience = Hero::current()->experience();
    tapWhenShown("btn_attack");
    ASSERT_TRUE(client.runUntil([&] { return Hero::current()->getCurrentEnergy() < energy; }))
        << "the attack costs the hero's energy";
    EXPECT_EQ(asked("march/attack_creature"), 1);
    client.advance(1);
    screen.shoot("play_creature_attacked");
    leave("hero_pve_popup.rml");

    // The creature's popup also calls the alliance to a rally on it: the rally's formation opens from there, and the
    // troops set out to gather at the city.
    tapOnMap(nearestTile(isCreature));
    tapRadial("Hero");
    ASSERT_TRUE(reaches("hero_pve_popup.rml"));
    tapWhenShown("btn_rally");
    ASSERT_TRUE(reaches("march_v2.rml"));
    press("max_btn");
    sendMarch();
    ASSERT_TRUE(client.runUntil([&] { return marching("war") && !screen.isOpen("march_v2.rml"); }))
        << "the rally forms";
    EXPECT_FALSE(screen.isOpen("error_popup.rml"));

    // All of the hero's energy fells the guard of the realm's black market and takes the hero in, where its store
    // sells for market credits; then the hero leaves.
    const Ref<WorldMapTile> market = blackMarketTile();
    tapOnMap(market);
    screen.shoot("play_black_market_tile");
    tapRadial("Hero");
    ASSERT_TRUE(reaches("hero_pve_popup.rml"));
    EXPECT_EQ(screen.text("creature_name"), "Black Market");
    tapWhenShown("btn_attack_max");
    ASSERT_TRUE(client.runUntil([] { return marching("hero_market"); }));
    EXPECT_EQ(asked("march/go_to_market"), 1);
    for (const Ref<Army>& march : Army::GetAll())
        if (march->type() == "hero_market")
            journey.sandbox.advanceClockPast(march->dest_time());
    ASSERT_TRUE(client.runUntil([&] { return MarketController::getInstance().isHeroOnTile(market->data); }));
    tapOnMap(market);
    screen.shoot("play_black_market_inside");
    tapRadial("Market");
    ASSERT_TRUE(reaches("market_store.rml"));
    const FavorItem& speedup = *FavorItem::GetByUID("pi_speedup_15m");
    const double owned = speedup.getCount();
    const double credits = EmpireMarket::Get()->credit();
    tapWhenShown("button_pi_speedup_15m");
    tapWhenShown("ok");
    ASSERT_TRUE(client.runUntil([&] { return speedup.getCount() == owned + 1; }));
    EXPECT_TRUE(client.runUntil([&] { return EmpireMarket::Get()->credit() == credits - 60; }));
    EXPECT_EQ(asked("market/purchase_item"), 1);
    EXPECT_TRUE(client.runUntil([&] { return screen.text("owned") == localize("market_remaining", {{"count", 9}}); }))
        << "the stock left";
    client.advance(1);
    screen.shoot("play_black_market");
    // The balance opens the market's currencies, with the credits left.
    press("balance");
    ASSERT_TRUE(reaches("v_multi_currency_confirm_popup.rml"));
    EXPECT_NE(screen.text("rows").find(comma_format(credits - 60)), std::string::npos) << screen.text("rows");
    screen.shoot("play_market_balance");
    press("close");
    ASSERT_TRUE(client.runUntil([&] { return !screen.isOpen("v_multi_currency_confirm_popup.rml"); }));
    // Its history lists what the hero bought there and for how much.
    press("history_btn");
    ASSERT_TRUE(reaches(CommonPopups::kOkPopup));
    EXPECT_EQ(asked("market/get_purchase_history"), 1);
    EXPECT_NE(screen.text("description").find("1 × " + speedup.localizedName() + ": 60"), std::string::npos)
        << screen.text("description");
    screen.shoot("play_market_history");
    press("ok");
    ASSERT_TRUE(client.runUntil([&] { return !screen.isOpen(CommonPopups::kOkPopup); }));
    leave("market_store.rml");
    tapOnMap(market);
    tapRadial("Leave");
    ASSERT_TRUE(client.runUntil([] { return !MarketController::getInstance().isHeroInsideMarket(); }));

    // Out of energy, the hero's attack opens the store of energy items instead, and one of them gives it back. The
    // kingdom's time stands still meanwhile, so that the energy does not come back by itself.
    const double heldAt = journey.sandbox.holdClock();
    journey.sandbox.setRecords(
        User::current()->id(),
        {{"hero", {{std::to_string(Hero::current()->id()), {{"energy_x_3600", 0}, {"energy_updated_ts", heldAt}}}}}});
    ASSERT_TRUE(client.runUntil([] { return Hero::current()->getCurrentEnergy() < 1; }));
    const auto attacks = asked("march/attack_creature");
    tapOnMap(nearestTile(isCreature));
    tapRadial("Hero");
    ASSERT_TRUE(reaches("hero_pve_popup.rml"));
    tapWhenShown("btn_attack");
    ASSERT_TRUE(reaches("favor_tableview_popup.rml")) << "the hero's energy items";
    EXPECT_EQ(asked("march/attack_creature"), attacks) << "no attack without the energy";
    screen.shoot("play_hero_energy_store");
    tapWhenShown("use_btn_pi_hero_energy_50");
    ASSERT_TRUE(client.runUntil([] { return Hero::current()->getCurrentEnergy() >= 50; }));
    leave("favor_tableview_popup.rml");
    leave("hero_pve_popup.rml");

    // A golem counts the hero's attacks: with none left, the attack offers the refill, whose use gives them back.
    journey.sandbox.setRecords(User::current()->id(),
                               {{"UserAttackDataLimit", {{"solo_limit_elite", {{"attacks_remaining", 0}}}}}});
    const auto attacksLeft = [] {
        const Ref<UserAttackDataLimit> limit = UserAttackDataLimit::Get("solo_limit_elite");
        return limit ? limit->attacks_remaining() : -1;
    };
    ASSERT_TRUE(client.runUntil([&] { return attacksLeft() == 0; }));
    const FavorItem& refill = *FavorItem::GetByUID("pi_attack_refill");
    const double refills = refill.getCount();
    ASSERT_GE(refills, 1);
    tapOnMap(nearestTile([](const WorldMapTileData& tile) {
        return WorldMapTileData::GetTileType(tile) == WorldMapTileData::Type::Creature && tile.object_id() == kGolem;
    }));
    tapRadial("Hero");
    ASSERT_TRUE(reaches("hero_pve_popup.rml"));
    tapWhenShown("btn_attack");
    ASSERT_TRUE(reaches("v_single_item_popup.rml")) << "the refill";
    EXPECT_EQ(screen.text("title"), "No Attacks Left");
    EXPECT_EQ(asked("march/attack_creature"), attacks);
    screen.shoot("play_attack_refill");
    tapWhenShown("accept");
    ASSERT_TRUE(client.runUntil([&] { return attacksLeft() > 0 && refill.getCount() == refills - 1; }));
    leave("v_single_item_popup.rml");
    // One attack spent, the golem's popup counts down to the next coming back; at the end of the countdown the
    // block is set up again from what the player holds, and, the due time being past, no further countdown runs.
    {
        const int full = UserAttackDataLimit::Get("solo_limit_elite")->max_attacks();
        ASSERT_GT(full, 1);
        if (!screen.isOpen("hero_pve_popup.rml")) {
            tapOnMap(nearestTile([](const WorldMapTileData& tile) {
                return WorldMapTileData::GetTileType(tile) == WorldMapTileData::Type::Creature &&
                       tile.object_id() == kGolem;
            }));
            tapRadial("Hero");
            ASSERT_TRUE(reaches("hero_pve_popup.rml"));
        }
        journey.sandbox.setRecords(
            User::current()->id(),
            {{"UserAttackDataLimit",
              {{"solo_limit_elite", {{"attacks_remaining", full - 1}, {"refill_ts", serverTime() + 2}}}}}});
        const auto countdown = [&] {
            const Ref<rml::Document> popup = screen.document("hero_pve_popup.rml");
            return popup && popup->GetScope()["_attack_limit_countdown"_k].isPresent();
        };
        ASSERT_TRUE(client.runUntil([&] { return attacksLeft() == full - 1 && countdown(); }));
        EXPECT_TRUE(screen.isVisible("countdown_timer"));
        EXPECT_EQ(screen.text("remain_num"), localize("count_of_total", {{"count", full - 1}, {"total", full}}));
        const std::string atFirst = screen.text("countdown_timer");
        EXPECT_FALSE(atFirst.empty());
        ASSERT_TRUE(client.runUntil([&] { return !countdown(); }, 10)) << "the countdown reaches its end";
        EXPECT_TRUE(screen.isOpen("hero_pve_popup.rml"));
        EXPECT_EQ(screen.text("remain_num"), localize("count_of_total", {{"count", full - 1}, {"total", full}}))
            << "the block is set up again";
        client.advance(1);
        EXPECT_FALSE(countdown()) << "a countdown of nothing is not started again";
        journey.sandbox.setRecords(
            User::current()->id(),
            {{"UserAttackDataLimit", {{"solo_limit_elite", {{"attacks_remaining", full}, {"refill_ts", false}}}}}});
        ASSERT_TRUE(client.runUntil([&] { return attacksLeft() == full; }));
        EXPECT_FALSE(screen.isVisible("countdown_timer")) << "a full limit counts nothing down";
    }
    // With no refill left, the popup offers to get more in the place of its use: the store opens.
    const double left = attacksLeft();
    const std::string refillId = std::to_string(refill.id());
    journey.sandbox.setRecords(User::current()->id(),
                               {{"UserAttackDataLimit", {{"solo_limit_elite", {{"attacks_remaining", 0}}}}},
                                {"EmpireInventory", {{refillId, {{"item_id", refill.id()}, {"item_count", 0}}}}}});
    ASSERT_TRUE(client.runUntil([&] { return attacksLeft() == 0 && refill.getCount() == 0; }));
    if (!screen.isOpen("hero_pve_popup.rml")) {
        tapOnMap(nearestTile([](const WorldMapTileData& tile) {
            return WorldMapTileData::GetTileType(tile) == WorldMapTileData::Type::Creature &&
                   tile.object_id() == kGolem;
        }));
        tapRadial("Hero");
        ASSERT_TRUE(reaches("hero_pve_popup.rml"));
    }
    tapWhenShown("btn_attack");
    ASSERT_TRUE(reaches("v_single_item_popup.rml")) << "the refill, none held";
    EXPECT_FALSE(screen.isVisible("accept"));
    EXPECT_EQ(screen.text("gold_btn"), localize("favorpopup_get_more"));
    tapWhenShown("gold_btn");
    ASSERT_TRUE(reaches("gold_store_page.rml"));
    EXPECT_FALSE(screen.isOpen("v_single_item_popup.rml"));
    EXPECT_EQ(asked("march/attack_creature"), attacks);
    leave("gold_store_page.rml");
    journey.sandbox.setRecords(User::current()->id(),
                               {{"UserAttackDataLimit", {{"solo_limit_elite", {{"attacks_remaining", left}}}}}});
    ASSERT_TRUE(client.runUntil([&] { return attacksLeft() == left; }));
    // An attack that the kingdom fails to take frees the hero for the next and costs nothing.
    journey.sandbox.fail({.match = "march/attack_creature", .status = 500, .count = 1});
    const double before = Hero::current()->getCurrentEnergy();
    if (!screen.isOpen("hero_pve_popup.rml")) {
        tapOnMap(nearestTile([](const WorldMapTileData& tile) {
            return WorldMapTileData::GetTileType(tile) == WorldMapTileData::Type::Creature &&
                   tile.object_id() == kGolem;
        }));
        tapRadial("Hero");
        ASSERT_TRUE(reaches("hero_pve_popup.rml"));
    }
    tapWhenShown("btn_attack");
    ASSERT_TRUE(client.runUntil([&] { return asked("march/attack_creature") == attacks + 1 && !Hero::isPending(); }))
        << "the failed attack lets the hero go";
    EXPECT_GE(Hero::current()->getCurrentEnergy(), before) << "no energy spent";
    for (const std::string_view popup : {"error_popup.rml", "msg_popup.rml", "hero_pve_popup.rml"})
        leave(popup);
    journey.sandbox.holdClock(false);

    // The hunt's report tells what the blow did and what the hero learnt from it.
    ASSERT_TRUE(client.runUntil([&] { return Hero::current()->experience() > experience; }));
    readNewestReport("hero_pve_report.rml", "play_creature");
    EXPECT_FALSE(screen.text("foe_name").empty());
    EXPECT_EQ(screen.text("hero_experience"),
              localize("heropvereport_experience", {{"experience", Hero::current()->experience() - experience}}));
    EXPECT_NE(screen.text("damage"), "");
    leave("hero_pve_report.rml");
    expectSettledOnceAnswered();
}

/// A wolf slain by the hero leaves iron and leather, from which the enchanters hall forges a first helm that the hero
/// then wears.
TEST_F(PlayJourney, TheSpoilsOfAWolfForgeTheHerosFirstHelm) {
    constexpr int kWolf = 1;
    const std::optional<Value> wolf = serverTile(kCreatureOverlay, kWolf);
    ASSERT_TRUE(wolf);
    // All of a new hero's energy is more than a wolf can take.
    NetController::GetInstance().netRequest({.controller = "march",
                                             .action = "attack_creature",
                                             .params = {{"province_id", (*wolf)["province_id"_k]},
                                                        {"chunk_id", (*wolf)["chunk_id"_k]},
                                                        {"tile_id", (*wolf)["tile_id"_k]},
                                                        {"full_energy", true}}});
    const auto stock = [](int id) {
        const Ref<EmpireCraftResource> held = EmpireCraftResource::Get(id);
        return held ? held->item_count() : 0;
    };
    constexpr int kIron = 1;
    constexpr int kLeather = 7;
    ASSERT_TRUE(client.runUntil([&] { return stock(kIron) == 2 && stock(kLeather) == 2; }));
    // The hunt raised the hero a level, which it hears of first.
    ASSERT_TRUE(client.runUntil([&] { return screen.isOpen("hero_levelup_popup.rml"); }));
    EXPECT_GE(Hero::current()->level(), 2);
    screen.shoot("play_hero_level_up");
    tapWhenShown("ok");

    buildForPremium(kEmptyPlot, "building_c_urban_enchantershall");
    openBuilding(kEmptyPlot, "craft_gear");
    // The hall's first level opens the improving of gear; each other way in shows its lock, whose button leads to
    // the hall's next level.
    EXPECT_TRUE(client.runUntil([&] { return !screen.isVisible("improvement_lock_text"); }));
    press("improve_gear_quality");
    ASSERT_TRUE(reaches("crafting_equipment.rml"));
    leave("crafting_equipment.rml");
    for (const auto& [row, lock, title] :
         {std::tuple{"engineer_gear", "engineer_lock_text", "enchanters_hall_gear_improvement_locked_title"},
          std::tuple{"enchant_gear", "enchant_gear_lock_text", "enchanters_hall_enchant_gear_locked_title"},
          std::tuple{"research_gear_enchant", "research_enchant_lock_text",
                     "enchanters_hall_research_enchant_locked_title"},
          std::tuple{"open_enchant_application_item_inventory", "open_enchant_lock_text",
                     "enchanters_hall_open_enchant_inventory_locked_title"}}) {
        EXPECT_TRUE(screen.isVisible(lock)) << row;
        press(row);
        ASSERT_TRUE(reaches("msg_popup.rml")) << row;
        EXPECT_EQ(screen.text("title"), localize(title));
        leave("msg_popup.rml");
    }
    screen.shoot("play_enchanters_hall");
    press("engineer_gear");
    ASSERT_TRUE(reaches("msg_popup.rml"));
    press("button_0");
    ASSERT_TRUE(reaches("build_upgrade_page.rml"));
    raiseTheHallForItsEssence();
    // The hall's third level opens engineering, which lists the gear that can take it, and the gear research, which
    // opens the tree of gear studies.
    press("engineer_gear");
    ASSERT_TRUE(reaches("crafting_equipment.rml"));
    EXPECT_TRUE(screen.isVisible("no_items")) << "no legendary gear yet";
    leave("crafting_equipment.rml");
    ASSERT_TRUE(client.runUntil([] {
        return City::current()->getCityBonus("unlock_enchanters_hall_gear_enchant") > 0;
    })) << "the third level's bonus";
    press("research_gear_enchant");
    ASSERT_TRUE(client.runUntil([&] {
        const Ref<ResearchSceneController> tree = researchScene();
        return tree && tree->getState() == NodeProgressionSceneController::STATE::OPENED &&
               screen.isVisible("research_g_warding");
    })) << strings::join(screen.documents(), ", ")
        << " " << bool(researchScene());
    client.advance(1);
    EXPECT_FALSE(screen.isVisible("anchored_btn")) << "gear offers no instant research";
    screen.shoot("play_gear_research");
    press("research_g_warding");
    ASSERT_TRUE(reaches("v_research_popup_v3.rml"));
    press("details_btn");
    ASSERT_TRUE(reaches("research_details.rml"));
    EXPECT_TRUE(client.runUntil([&] { return screen.hasClass("req_building_c_urban_academy", "unmet"); }))
        << "gear is studied at the academy, which this city lacks";
    client.advance(1);
    screen.shoot("play_gear_research_details");
    leave("research_details.rml");
    press("nav_back_btn");
    ASSERT_TRUE(client.runUntil([] {
        return !researchScene() || researchScene()->getState() != NodeProgressionSceneController::STATE::OPENED;
    }));
    if (!screen.isVisible("craft_gear"))
        openBuilding(kEmptyPlot, "craft_gear");
    press("craft_gear");
    ASSERT_TRUE(reaches("crafting_craft.rml"));
    ASSERT_TRUE(client.runUntil([&] { return screen.isVisible("item_mat_iron1"); }));
    EXPECT_FALSE(screen.isVisible("no_materials"));
    for (const char* cell : {"item_mat_iron1", "item_mat_iron1", "item_mat_leather1", "item_mat_leather1"})
        press(cell);
    EXPECT_EQ(screen.text("recipe_name"), localize("storm_helm_name"));
    screen.shoot("play_forge_helm");
    press("craft_btn");
    ASSERT_TRUE(client.runUntil([] { return SyncedCrafting::Get(City::current()->id()) != nullptr; }));
    journey.sandbox.advanceClock(301);
    const auto helm = [] {
        for (const Ref<EmpireCraftItem>& item : EmpireCraftItem::GetAll())
            if (item->getItemUid() == "storm_helm" && item->quality() > 0)
                return item;
        return Ref<EmpireCraftItem>();
    };
    ASSERT_TRUE(client.runUntil([&] { return bool(helm()); }));
    leave("crafting_craft.rml");
    client.advance(1);
    closeNews();

    press("nav_more");
    press("more_hero");
    ASSERT_TRUE(reaches("hero_equipment_V3.rml"));
    press("slot_1");
    ASSERT_TRUE(reaches("hero_equipment_list.rml"));
    screen.shoot("play_first_helm");
    tapWhenShown("equip_btn");
    ASSERT_TRUE(client.runUntil([&] { return helm()->equip_slot() == 1; }));
    expectSettledOnceAnswered();
}

/// An army that reaches a resource tile holds it and gathers there; the tile's popup, opened by its holder, tells how
/// far the gathering has come and calls the army home.
TEST_F(PlayJourney, AGatheringArmyHoldsItsTileWhosePopupCallsItHome) {
    // With the stronghold at level 2 the plains' popup chooses their wood, and the march goes out for it. The player
    // is a VIP of the third level, whose badge the popup of its held tile shows.
    buyStrongholdLevel(2);
    journey.sandbox.setRecords(
        User::current()->id(),
        {{"UserVip", {{"1", {{"vip_level", 3}, {"vip_subscription_expires", serverTime() + 30 * 86400}}}}}});
    ASSERT_TRUE(
        client.runUntil([] { return SyncedUserVip::isActive() && SyncedUserVip::current()->vip_level() == 3; }));
    enterWorld();
    const Ref<WorldMapTile> resource = nearestTile(isPlains);
    ASSERT_TRUE(resource) << "no plains in view";
    const TileLocation at = resource->data.location();
    tapOnMap(resource);
    tapRadial("Info");
    ASSERT_TRUE(reaches("resource_tile_popup.rml"));
    EXPECT_TRUE(screen.hasClass("rss_option_2", "selected"));
    EXPECT_FALSE(screen.hasClass("btn1", "disabled_btn"));
    screen.shoot("play_resource_wood_option");
    press("btn1");
    ASSERT_TRUE(reaches("march_v2.rml"));
    press("max_btn");
    journey.sandbox.holdClock();
    sendMarch();
    const auto gather = [] {
        for (const Ref<Army>& march : Army::GetAll())
            if (march->type() == "gather")
                return march;
        return Ref<Army>();
    };
    ASSERT_TRUE(client.runUntil([&] { return bool(gather()); }));
    EXPECT_EQ(gather()->integer("resource_gather_data_id"_k), 1) << "the march gathers the wood";
    const double standing = journey.sandbox.advanceClock(0);
    journey.sandbox.advanceClock(std::max(0.0, gather()->dest_time() - standing) + 1);
    const auto held = [&] {
        const Ref<WorldMapTile> tile =
            WorldScene::GetInstance()->getWorldTileById(at.province_id, at.chunk_id, at.tile_id);
        return tile && tile->data.user_id() == User::current()->id() ? tile : Ref<WorldMapTile>();
    };
    ASSERT_TRUE(client.runUntil([&] { return gather()->isBusy() && held(); })) << "the army holds the tile";
    if (SceneManager::GetInstance().getActiveSceneName() != "Field")
        press("nav_scene");
    client.advance(1);

    tapOnMap(held());
    tapRadial("Info");
    ASSERT_TRUE(reaches("resource_tile_popup.rml"));
    EXPECT_TRUE(screen.isVisible("btn2")) << "its holder may call the army home";
    EXPECT_FALSE(screen.isVisible("btn1"));
    EXPECT_FALSE(screen.isVisible("btn4"));
    EXPECT_TRUE(screen.isVisible("progress_bar_container"));
    EXPECT_FALSE(screen.text("progress_bar_value").empty());
    EXPECT_EQ(held()->data.integer("vip_level"_k), 3);
    EXPECT_EQ(screen.find("vip_icon")->GetAttribute("src"), SyncedUserVip::getVipIcon(3)) << "the holder's VIP badge";
    EXPECT_EQ(SyncedUserVip::getVipIcon(3), "vip_badge.svg");
    screen.shoot("play_resource_held");
    const double recalls = owned("pi_march_recall");
    press("btn2");
    EXPECT_FALSE(screen.isOpen("resource_tile_popup.rml"));
    ASSERT_TRUE(reaches("v_single_item_popup.rml"));
    press("accept");
    ASSERT_TRUE(client.runUntil([&] { return gather()->isReturning() && !held(); }))
        << "the army leaves the tile for home";
    EXPECT_EQ(owned("pi_march_recall"), recalls - 1);

    // A gold mine is a map object's resource, drawn by its own art. A free one offers only to gather; its holder's
    // Info is the popup, where the next piece of gold takes turns with the load, and the gold comes home.
    journey.sandbox.advanceClock(std::max(0.0, gather()->dest_time() - journey.sandbox.advanceClock(0)) + 1);
    ASSERT_TRUE(client.runUntil([&] { return !gather(); })) << "the first army is home";
    const auto isGoldMine = [](const WorldMapTileData& tile) {
        return tile.overlay() == WorldMapTileObject::kObjectCustomResource && tile.object_id() == kGoldMine &&
               tile.user_id() == 0;
    };
    const Ref<WorldMapTile> mine = nearestTile(isGoldMine);
    ASSERT_TRUE(mine) << "no gold mine in view";
    EXPECT_EQ(mine->delegate, &CustomResourceTileDelegate::GetInstance());
    const auto captions = [](const Ref<WorldMapTile>& tile) {
        std::vector<std::string> texts;
        for (const RadialMenuItem& item : WorldRadialMenu::ItemsForTile(tile))
            texts.push_back(item.text);
        return texts;
    };
    EXPECT_EQ(captions(mine), std::vector<std::string>{"radial_gather"});
    const TileLocation mineAt = mine->data.location();
    tapOnMap(mine);
    screen.shoot("play_gold_mine");
    tapRadial("Gather");
    ASSERT_TRUE(reaches("march_v2.rml"));
    press("max_btn");
    sendMarch();
    ASSERT_TRUE(client.runUntil([&] { return bool(gather()); }));
    journey.sandbox.advanceClock(std::max(0.0, gather()->dest_time() - journey.sandbox.advanceClock(0)) + 1);
    const auto holding = [&] {
        const Ref<WorldMapTile> tile =
            WorldScene::GetInstance()->getWorldTileById(mineAt.province_id, mineAt.chunk_id, mineAt.tile_id);
        return tile && tile->data.user_id() == User::current()->id() ? tile : Ref<WorldMapTile>();
    };
    ASSERT_TRUE(client.runUntil([&] { return gather()->isBusy() && holding(); })) << "the army holds the mine";
    if (SceneManager::GetInstance().getActiveSceneName() != "Field")
        press("nav_scene");
    client.advance(1);
    EXPECT_EQ(captions(holding()), (std::vector<std::string>{"radial_recall", "radial_info"}));
    tapOnMap(holding());
    tapRadial("Info");
    ASSERT_TRUE(reaches("resource_tile_popup.rml"));
    EXPECT_TRUE(client.runUntil([&] { return screen.text("fade_progress_bar_value").starts_with("Next loot in"); }))
        << screen.text("fade_progress_bar_value");
    EXPECT_TRUE(client.runUntil([&] {
        const std::string text = screen.text("fade_progress_bar_value");
        return text.starts_with("Load ") && text.find(" / ") != std::string::npos;
    })) << screen.text("fade_progress_bar_value");
    screen.shoot("play_gold_mine_held");
    const double gold = User::current()->favor();
    const double load = holding()->data.number("army_load"_k);
    const double pile = holding()->data.number("r_amount"_k);
    ASSERT_GT(load, 0);
    ASSERT_GT(pile, load) << "the army carries off part of the mine's gold";
    journey.sandbox.advanceClock(std::max(0.0, gather()->dest_time() - journey.sandbox.advanceClock(0)) + 1);
    ASSERT_TRUE(client.runUntil([&] { return gather()->isReturning(); })) << "the army leaves the mine, loaded full";
    EXPECT_TRUE(client.runUntil([&] { return User::current()->favor() == gold + std::floor(load); }))
        << User::current()->favor() << " after " << gold;
    // The mine keeps what the army left, and its popup stays open on it.
    const auto mineTile = [&] {
        return WorldScene::GetInstance()->getWorldTileById(mineAt.province_id, mineAt.chunk_id, mineAt.tile_id);
    };
    ASSERT_TRUE(client.runUntil([&] { return mineTile() && mineTile()->data.number("r_amount"_k) == pile - load; }));
    client.advance(3);
    EXPECT_TRUE(screen.isOpen("resource_tile_popup.rml")) << "a mine with gold left keeps its popup";
    EXPECT_EQ(screen.text("resource_amount"), NumberFormatter::localize(pile - load));
    press("close_btn");

    // An army on a mine is called home from the mine's own menu, spending a recall as from the popup.
    if (gather())
        journey.sandbox.advanceClock(std::max(0.0, gather()->dest_time() - journey.sandbox.advanceClock(0)) + 1);
    ASSERT_TRUE(client.runUntil([&] { return !gather(); })) << "the army is home from the emptied mine";
    if (SceneManager::GetInstance().getActiveSceneName() != "Field")
        press("nav_scene");
    client.advance(1);
    const Ref<WorldMapTile> next = nearestTile(isGoldMine);
    ASSERT_TRUE(next) << "no other gold mine in view";
    const TileLocation nextAt = next->data.location();
    tapOnMap(next);
    tapRadial("Gather");
    ASSERT_TRUE(reaches("march_v2.rml"));
    press("max_btn");
    sendMarch();
    ASSERT_TRUE(client.runUntil([&] { return bool(gather()); }));
    journey.sandbox.advanceClock(std::max(0.0, gather()->dest_time() - journey.sandbox.advanceClock(0)) + 1);
    const auto holdingNext = [&] {
        const Ref<WorldMapTile> tile =
            WorldScene::GetInstance()->getWorldTileById(nextAt.province_id, nextAt.chunk_id, nextAt.tile_id);
        return tile && tile->data.user_id() == User::current()->id() ? tile : Ref<WorldMapTile>();
    };
    ASSERT_TRUE(client.runUntil([&] { return gather()->isBusy() && holdingNext(); })) << "the army holds the mine";
    if (SceneManager::GetInstance().getActiveSceneName() != "Field")
        press("nav_scene");
    client.advance(1);
    const double recallsLeft = owned("pi_march_recall");
    ASSERT_GT(recallsLeft, 0);
    tapOnMap(holdingNext());
    tapRadial("Recall");
    ASSERT_TRUE(reaches("v_single_item_popup.rml"));
    screen.shoot("play_gold_mine_recall");
    press("accept");
    ASSERT_TRUE(client.runUntil([&] { return gather()->isReturning() && !holdingNext(); }))
        << "the army leaves the mine for home";
    EXPECT_EQ(owned("pi_march_recall"), recallsLeft - 1);
    journey.sandbox.holdClock(false);
    expectSettledOnceAnswered();
}

/// A loot cache lies a few tiles from the player's city. An army sent there from its menu holds it; the holder's
/// popup counts the pieces of loot left and takes turns between the time to the next piece and the army's load. The
/// army takes a piece a tick and brings them home as items, which its gathering report names.
TEST_F(PlayJourney, ALootCacheNearTheCityIsLootedPieceByPiece) {
    enterWorld();
    const auto isLootCache = [](const WorldMapTileData& tile) {
        return tile.overlay() == WorldMapTileObject::kObjectCustomResource && tile.object_id() == kLootCache &&
               tile.user_id() == 0;
    };
    ASSERT_TRUE(client.runUntil([&] { return bool(nearestTile(isLootCache)); })) << "no loot cache in view";
    const Ref<WorldMapTile> cache = nearestTile(isLootCache);
    EXPECT_TRUE(WorldMapTile::IsLootTile(cache->data));
    EXPECT_EQ(cache->delegate, &CustomResourceTileDelegate::GetInstance());
    const TileLocation at = cache->data.location();
    const double pieces = cache->data.number("r_amount"_k);
    ASSERT_GT(pieces, 0);
    const TileLocation city = City::current()->map().value_or(TileLocation{});
    EXPECT_EQ(at.province_id, city.province_id) << "the cache lies in the city's province";
    tapOnMap(cache);
    screen.shoot("play_loot_cache");
    tapRadial("Gather");
    ASSERT_TRUE(reaches("march_v2.rml"));
    press("max_btn");
    journey.sandbox.holdClock();
    sendMarch();
    const auto gather = [] {
        for (const Ref<Army>& march : Army::GetAll())
            if (march->type() == "gather")
                return march;
        return Ref<Army>();
    };
    ASSERT_TRUE(client.runUntil([&] { return bool(gather()); }));
    journey.sandbox.advanceClock(std::max(0.0, gather()->dest_time() - journey.sandbox.advanceClock(0)) + 1);
    const auto cacheTile = [&] {
        return WorldScene::GetInstance()->getWorldTileById(at.province_id, at.chunk_id, at.tile_id);
    };
    const auto holding = [&] {
        const Ref<WorldMapTile> tile = cacheTile();
        return tile && tile->data.user_id() == User::current()->id() ? tile : Ref<WorldMapTile>();
    };
    ASSERT_TRUE(client.runUntil([&] { return gather()->isBusy() && holding(); })) << "the army holds the cache";
    // The load is counted in pieces, no more than the cache holds, and each piece takes a tick of the gathering.
    const double carried = holding()->data.number("army_load"_k);
    ASSERT_GT(carried, 0);
    EXPECT_LE(carried, pieces);
    EXPECT_NEAR(holding()->data.number("r_tick_duration"_k) * carried, holding()->data.number("r_gather_duration"_k),
                1e-6);
    if (SceneManager::GetInstance().getActiveSceneName() != "Field")
        press("nav_scene");
    client.advance(1);
    tapOnMap(holding());
    tapRadial("Info");
    ASSERT_TRUE(reaches("resource_tile_popup.rml"));
    EXPECT_EQ(screen.text("popup_title"), localize("resource_loot_cache_name"));
    EXPECT_EQ(screen.text("rss_quantity_title"),
              localize("resource_quantity", {{"resource_name", localize("resource_loot_name")}}));
    EXPECT_EQ(screen.text("resource_amount"), NumberFormatter::localize(pieces));
    EXPECT_TRUE(screen.isVisible("btn2")) << "its holder may call the army home";
    EXPECT_TRUE(client.runUntil([&] { return screen.text("fade_progress_bar_value").starts_with("Next loot in"); }))
        << screen.text("fade_progress_bar_value");
    EXPECT_TRUE(client.runUntil([&] {
        return screen.text("fade_progress_bar_value").ends_with(" / " + NumberFormatter::localize(carried));
    })) << screen.text("fade_progress_bar_value");
    screen.shoot("play_loot_cache_held");

    // The pieces come home as items of the cache's loot.
    constexpr std::string_view kLoot[] = {"pi_speedup_5m", "pi_food_1k", "pi_wood_1k", "pi_silver_1k"};
    std::map<std::string_view, double> before;
    for (const std::string_view uid : kLoot)
        before[uid] = FavorItem::GetByUID(uid)->getCount();
    const auto gained = [&] {
        double total = 0;
        for (const std::string_view uid : kLoot)
            total += FavorItem::GetByUID(uid)->getCount() - before[uid];
        return total;
    };
    journey.sandbox.advanceClock(std::max(0.0, gather()->dest_time() - journey.sandbox.advanceClock(0)) + 1);
    ASSERT_TRUE(client.runUntil([&] { return gather()->isReturning(); })) << "the army leaves the cache, loaded";
    EXPECT_TRUE(client.runUntil([&] { return gained() == carried; })) << gained() << " pieces of " << carried;
    ASSERT_LT(carried, pieces) << "the player's army bears part of the cache";
    EXPECT_TRUE(client.runUntil([&] {
        return cacheTile() && cacheTile()->data.number("r_amount"_k) == pieces - carried;
    })) << "the cache keeps the rest";
    EXPECT_TRUE(screen.isOpen("resource_tile_popup.rml")) << "a cache with loot left keeps its popup";
    press("close_btn");
    readNewestReport("resource_gather_report.rml", "play_loot_cache");
    EXPECT_EQ(screen.text("tile_name"), localize("resource_loot_cache_name"));
    for (const std::string_view uid : kLoot) {
        const double got = FavorItem::GetByUID(uid)->getCount() - before[uid];
        if (got > 0)
            EXPECT_NE(screen.text("gathered").find(*ComItemTitle::GetTitle(uid, std::nullopt, got)), std::string::npos)
                << screen.text("gathered");
    }
    leave("resource_gather_report.rml");
    leave("mail_home.rml");

    // Called home from the popup after two ticks and a half, the army brings the two pieces that those ticks gave.
    journey.sandbox.advanceClock(std::max(0.0, gather()->dest_time() - journey.sandbox.advanceClock(0)) + 1);
    ASSERT_TRUE(client.runUntil([&] { return !gather(); })) << "the army is home";
    if (SceneManager::GetInstance().getActiveSceneName() != "Field")
        press("nav_scene");
    client.advance(1);
    tapOnMap(cacheTile());
    tapRadial("Gather");
    ASSERT_TRUE(reaches("march_v2.rml"));
    press("max_btn");
    sendMarch();
    ASSERT_TRUE(client.runUntil([&] { return bool(gather()); }));
    journey.sandbox.advanceClock(std::max(0.0, gather()->dest_time() - journey.sandbox.advanceClock(0)) + 1);
    ASSERT_TRUE(client.runUntil([&] { return gather()->isBusy() && holding(); })) << "the army holds the cache again";
    const double tick = holding()->data.number("r_tick_duration"_k);
    const double begun = holding()->data.number("r_gather_start_time"_k);
    journey.sandbox.advanceClock(begun + tick * 2.5 - journey.sandbox.advanceClock(0));
    const double gainedBefore = gained();
    if (SceneManager::GetInstance().getActiveSceneName() != "Field")
        press("nav_scene");
    client.advance(1);
    tapOnMap(holding());
    tapRadial("Info");
    ASSERT_TRUE(reaches("resource_tile_popup.rml"));
    press("btn2");
    ASSERT_TRUE(reaches("v_single_item_popup.rml"));
    press("accept");
    ASSERT_TRUE(client.runUntil([&] { return gather()->isReturning() && !holding(); }))
        << "the army leaves the cache for home";
    EXPECT_TRUE(client.runUntil([&] { return gained() == gainedBefore + 2; }))
        << gained() - gainedBefore << " pieces for two ticks";
    EXPECT_TRUE(client.runUntil([&] {
        return cacheTile() && cacheTile()->data.number("r_amount"_k) == pieces - carried - 2;
    })) << "the cache keeps what the ticks left";
    journey.sandbox.holdClock(false);
    expectSettledOnceAnswered();
}

/// An army that carries off all the gold a mine holds empties it: the mine is gone from the map, and its popup, left
/// open by its holder, closes of itself.
TEST_F(PlayJourney, AnArmyThatEmptiesAGoldMineClosesTheMinesPopup) {
    enterWorld();
    const auto isGoldMine = [](const WorldMapTileData& tile) {
        return tile.overlay() == WorldMapTileObject::kObjectCustomResource && tile.object_id() == kGoldMine &&
               tile.user_id() == 0;
    };
    const Ref<WorldMapTile> mine = nearestTile(isGoldMine);
    ASSERT_TRUE(mine) << "no gold mine in view";
    const TileLocation at = mine->data.location();
    const auto mineTile = [&] {
        return WorldScene::GetInstance()->getWorldTileById(at.province_id, at.chunk_id, at.tile_id);
    };
    // The mine is nearly worked out: less is left than the army carries.
    constexpr double kLeft = 500;
    journey.sandbox.setTile(at.province_id, at.chunk_id, at.tile_id, {{"r_amount", kLeft}});
    ASSERT_TRUE(client.runUntil([&] { return mineTile() && mineTile()->data.number("r_amount"_k) == kLeft; }));
    tapOnMap(mineTile());
    tapRadial("Gather");
    ASSERT_TRUE(reaches("march_v2.rml"));
    press("max_btn");
    journey.sandbox.holdClock();
    sendMarch();
    const auto gather = [] {
        for (const Ref<Army>& march : Army::GetAll())
            if (march->type() == "gather")
                return march;
        return Ref<Army>();
    };
    ASSERT_TRUE(client.runUntil([&] { return bool(gather()); }));
    journey.sandbox.advanceClock(std::max(0.0, gather()->dest_time() - journey.sandbox.advanceClock(0)) + 1);
    const auto holding = [&] {
        const Ref<WorldMapTile> tile = mineTile();
        return tile && tile->data.user_id() == User::current()->id() ? tile : Ref<WorldMapTile>();
    };
    ASSERT_TRUE(client.runUntil([&] { return gather()->isBusy() && holding(); })) << "the army holds the mine";
    EXPECT_EQ(holding()->data.number("army_load"_k), kLeft) << "the army takes no more than the mine holds";
    if (SceneManager::GetInstance().getActiveSceneName() != "Field")
        press("nav_scene");
    client.advance(1);
    tapOnMap(holding());
    tapRadial("Info");
    ASSERT_TRUE(reaches("resource_tile_popup.rml"));
    EXPECT_EQ(screen.text("resource_amount"), NumberFormatter::localize(kLeft));
    const double gold = User::current()->favor();
    journey.sandbox.advanceClock(std::max(0.0, gather()->dest_time() - journey.sandbox.advanceClock(0)) + 1);
    ASSERT_TRUE(client.runUntil([&] { return gather()->isReturning(); })) << "the army leaves the emptied mine";
    EXPECT_TRUE(client.runUntil([&] { return !screen.isOpen("resource_tile_popup.rml"); }))
        << "the emptied mine's popup closes";
    EXPECT_TRUE(client.runUntil([&] { return !mineTile() || !isGoldMine(mineTile()->data); })) << "the mine is gone";
    EXPECT_TRUE(client.runUntil([&] { return User::current()->favor() == gold + kLeft; }))
        << User::current()->favor() << " after " << gold;
    journey.sandbox.advanceClock(std::max(0.0, gather()->dest_time() - journey.sandbox.advanceClock(0)) + 1);
    ASSERT_TRUE(client.runUntil([&] { return !gather(); })) << "the army is home";
    journey.sandbox.holdClock(false);
    expectSettledOnceAnswered();
}

/// Another player's army that gathers on a resource tile holds it: the tile's popup offers to attack the army, and the
/// attack sent from there beats it off the tile.
TEST_F(PlayJourney, AnotherPlayersGatheringArmyIsAttackedFromItsTilesPopup) {
    enterWorld();
    const Ref<WorldMapTile> city = nearestTile(isBotCity);
    ASSERT_TRUE(city);
    const std::int64_t bot = city->data.user_id();
    journey.sandbox.holdClock();
    const Value acts = journey.sandbox.kingdom({{"act", bot}, {"move", "gather"}})["acts"];
    const auto heldByBot = [bot](const WorldMapTileData& tile) { return tile.r_level() > 0 && tile.user_id() == bot; };
    ASSERT_TRUE(client.runUntil([&] {
        journey.sandbox.advanceClock(5);
        return bool(nearestTile(heldByBot));
    })) << json::encode(acts);
    const Ref<WorldMapTile> held = nearestTile(heldByBot);
    const TileLocation at = held->data.location();
    tapOnMap(held);
    // The tile's menu offers to fight the army there, not to gather on a tile that is held.
    std::vector<std::string> offered;
    for (const RadialMenuItem& item : WorldRadialMenu::ItemsForTile(held))
        offered.push_back(item.text);
    EXPECT_EQ(offered, (std::vector<std::string>{"radial_attack", "radial_info"}));
    screen.shoot("play_resource_held_by_another_menu");
    tapRadial("Info");
    ASSERT_TRUE(reaches("resource_tile_popup.rml"));
    EXPECT_TRUE(screen.isVisible("btn4")) << "the army on the tile may be attacked";
    EXPECT_FALSE(screen.isVisible("btn1")) << "a held tile is not occupied again";
    EXPECT_FALSE(screen.isVisible("btn2")) << "only the holder calls the army home";
    EXPECT_TRUE(screen.isVisible("progress_bar_container"));
    EXPECT_NE(screen.text("fade_progress_bar_value").find(localize("unitdetail_unit_load")), std::string::npos)
        << screen.text("fade_progress_bar_value");
    screen.shoot("play_resource_held_by_another");
    press("btn4");
    EXPECT_FALSE(screen.isOpen("resource_tile_popup.rml"));
    ASSERT_TRUE(reaches("march_v2.rml"));
    press("max_btn");
    screen.shoot("play_attack_gatherer");
    sendMarch();
    ASSERT_TRUE(client.runUntil([] { return marching("attack"); })) << "the attack sets out";
    const auto attack = [] {
        for (const Ref<Army>& march : Army::GetAll())
            if (march->type() == "attack")
                return march;
        return Ref<Army>();
    };
    EXPECT_EQ(attack()->integer("dest_province_id"_k), at.province_id);
    EXPECT_EQ(attack()->integer("dest_chunk_id"_k), at.chunk_id);
    EXPECT_EQ(attack()->integer("dest_tile_id"_k), at.tile_id);
    // The attackers beat the gatherers, who leave the tile free, and the player reads of the fight.
    journey.sandbox.advanceClock(std::max(0.0, attack()->dest_time() - journey.sandbox.advanceClock(0)) + 1);
    ASSERT_TRUE(client.runUntil([&] { return attack() && attack()->isReturning(); })) << "the attackers turn home";
    const auto tileAt = [&] {
        return WorldScene::GetInstance()->getWorldTileById(at.province_id, at.chunk_id, at.tile_id);
    };
    EXPECT_TRUE(client.runUntil([&] { return tileAt() && tileAt()->data.user_id() == 0; })) << "the tile is free";
    journey.sandbox.holdClock(false);
    readNewestReport("battle_report.rml", "play_gatherer_beaten");
    leave("battle_report.rml");
    expectSettledOnceAnswered();
}

/// A gold mine that another player's army works is fought for from the mine's own menu, as a plain resource tile.
TEST_F(PlayJourney, AnotherPlayersArmyOnAGoldMineIsAttackedFromTheMinesMenu) {
    enterWorld();
    journey.sandbox.holdClock();
    const auto minedByBot = [](const WorldMapTileData& tile) {
        return tile.overlay() == WorldMapTileObject::kObjectCustomResource && tile.object_id() == kGoldMine &&
               tile.user_id() > 0 && tile.user_id() != User::current()->id();
    };
    // The bots about send their armies out to gather, each to a resource of its own chunk, until one works a mine.
    std::set<std::int64_t> bots;
    for (const auto& [id, tile] : WorldScene::GetInstance()->getWorldTiles())
        if (isBotCity(tile->data))
            bots.insert(tile->data.user_id());
    ASSERT_FALSE(bots.empty());
    for (int round = 0; round < 4 && !nearestTile(minedByBot); ++round) {
        for (const std::int64_t bot : bots)
            journey.sandbox.kingdom({{"act", bot}, {"move", "gather"}});
        // A second at a time, so that the miners have all but their whole work ahead of them once they are seen.
        (void)client.runUntil([&] {
            journey.sandbox.advanceClock(1);
            return bool(nearestTile(minedByBot));
        });
    }
    const Ref<WorldMapTile> mine = nearestTile(minedByBot);
    ASSERT_TRUE(mine) << "no bot works a gold mine in view";
    const TileLocation at = mine->data.location();
    std::vector<std::string> offered;
    for (const RadialMenuItem& item : WorldRadialMenu::ItemsForTile(mine))
        offered.push_back(item.text);
    EXPECT_EQ(offered, (std::vector<std::string>{"radial_attack", "radial_scout", "radial_info"}));
    const std::string miner = mine->data.text("empire_name"_k);
    tapOnMap(mine);
    screen.shoot("play_gold_mine_held_by_another_menu");
    tapRadial("Attack");
    ASSERT_TRUE(reaches("march_v2.rml"));
    press("max_btn");
    sendMarch();
    const auto ofType = [](std::string_view type) {
        for (const Ref<Army>& march : Army::GetAll())
            if (march->type() == type)
                return march;
        return Ref<Army>();
    };
    const auto attack = [&] { return ofType("attack"); };
    ASSERT_TRUE(client.runUntil([&] { return bool(attack()); })) << "the attack sets out";
    EXPECT_EQ(attack()->integer("dest_province_id"_k), at.province_id);
    EXPECT_EQ(attack()->integer("dest_chunk_id"_k), at.chunk_id);
    EXPECT_EQ(attack()->integer("dest_tile_id"_k), at.tile_id);
    // Scouts go over the miners as well, and land just before the miners' work is done.
    client.advance(0.5);
    tapOnMap(mine);
    tapRadial("Scout");
    ASSERT_TRUE(reaches("scout_confirm_popup.rml"));
    press("btn_scout");
    ASSERT_TRUE(client.runUntil([&] { return bool(ofType("scout")); })) << "the scouts set out";
    EXPECT_EQ(ofType("scout")->integer("dest_tile_id"_k), at.tile_id);
    ASSERT_LT(ofType("scout")->dest_time(), attack()->dest_time()) << "the scouts are the quicker";
    journey.sandbox.advanceClock(std::max(0.0, ofType("scout")->dest_time() - journey.sandbox.advanceClock(0)) + 0.5);
    ASSERT_TRUE(client.runUntil([&] { return ofType("scout") && ofType("scout")->isReturning(); }));
    // A bot's few miners empty the mine before an army from the player's city gets there, so the march finds the
    // mine free and turns home; the fight over a held resource is played on the plain tile above.
    journey.sandbox.advanceClock(std::max(0.0, attack()->dest_time() - journey.sandbox.advanceClock(0)) + 1);
    ASSERT_TRUE(client.runUntil([&] { return attack() && attack()->isReturning(); })) << "the attackers turn home";
    journey.sandbox.holdClock(false);

    // The scouts' report names the miner and tells what troops gather there.
    ASSERT_TRUE(openInbox(client));
    press("reports");
    MailData& mail = MailData::GetInstance();
    const auto scoutRow = [&]() -> Ref<rml::Element> {
        for (const Ref<rml::Element>& cell : screen.visibleWithClass("email_cell"))
            if (cell->GetInnerText().find(localize("scoutreport_subject", {{"coords", ""}})) != std::string::npos)
                return cell;
        return nullptr;
    };
    ASSERT_TRUE(client.runUntil([&] {
        return mail.getMailboxName() == "reports" && mail.isMailboxLoaded() && !mail.isMailboxWorking() && scoutRow();
    }));
    screen.tap(scoutRow());
    ASSERT_TRUE(reaches("scout_report.rml"));
    client.advance(0.5);
    EXPECT_EQ(screen.text("target_name"), miner);
    EXPECT_NE(screen.text("scout_troops"), "");
    EXPECT_NE(screen.text("scout_troops"), localize("report_no_troops")) << "the miners' troops";
    screen.shoot("play_gold_mine_scout_report");
    leave("scout_report.rml");
    expectSettledOnceAnswered();
}

/// An army raids a bandit camp, carries its loot home and the report of the raid names the camp.
TEST_F(PlayJourney, AnArmyRaidsABanditCampAndReadsOfItsLoot) {
    constexpr int kBanditCamp = 4;
    const std::optional<Value> camp = serverTile(kCampOverlay, kBanditCamp);
    ASSERT_TRUE(camp);
    NetController::GetInstance().netRequest({.controller = "march",
                                             .action = "attack",
                                             .params = {{"province_id", (*camp)["province_id"_k]},
                                                        {"chunk_id", (*camp)["chunk_id"_k]},
                                                        {"tile_id", (*camp)["tile_id"_k]},
                                                        {"troops", R"({"1": 30})"}}});
    ASSERT_TRUE(client.runUntil([] { return marching("attack"); }));
    ASSERT_TRUE(client.runUntil([&] {
        journey.sandbox.advanceClock(30);
        return std::ranges::any_of(Army::GetAll(), [](const Ref<Army>& march) { return march->isReturning(); });
    })) << "the raid reached the camp and turned home";
    readNewestReport("battle_report.rml", "play_camp");
    EXPECT_EQ(screen.text("defender_name"), localize("pve_city_bandits_name"));
    EXPECT_NE(screen.text("loot").find(localize("cur_food_name")), std::string::npos) << screen.text("loot");
    leave("battle_report.rml");
    expectSettledOnceAnswered();
}

/// An army sent from a bandit camp's menu raids it, and for a while the camp's tile shows the raid's result: the
/// raiders' banner over a camp that still stands.
TEST_F(PlayJourney, ARaidedBanditCampShowsTheRaidsResultOnTheMap) {
    enterWorld();
    const auto isCamp = [](const WorldMapTileData& tile) {
        return WorldMapTileData::GetTileType(tile) == WorldMapTileData::Type::PveCity;
    };
    const Ref<WorldMapTile> camp = nearestTile(isCamp);
    ASSERT_TRUE(camp) << "a computer-held camp near the city";
    const TileLocation at = camp->data.location();
    const auto campTile = [&] {
        const Ref<WorldScene> world = WorldScene::GetInstance();
        return world ? world->getWorldTileById(at.province_id, at.chunk_id, at.tile_id) : Ref<WorldMapTile>();
    };
    // The result's art stands in the "Damaged" state of a composite on the tile.
    const auto showsResult = [&](std::string_view texture) {
        const Ref<WorldMapTile> tile = campTile();
        if (!tile)
            return false;
        for (const Ref<scenegraph::Node>& node : tile->transientNodes) {
            const auto sprite = node.as<scenegraph::SpriteNode>();
            const auto composite = sprite ? sprite->getSprite<scenegraph::CompositeSprite>() : nullptr;
            if (!composite || !composite->isStateOn("Damaged"))
                continue;
            for (const Ref<scenegraph::Sprite>& part : composite->getSprites())
                if (part->getTextureName().find(texture) != std::string::npos)
                    return true;
        }
        return false;
    };
    EXPECT_FALSE(showsResult("wv_icon_banner")) << "no raid yet";
    tapOnMap(camp);
    tapRadial("Attack");
    ASSERT_TRUE(reaches("march_v2.rml"));
    press("max_btn");
    const double sentAt = journey.sandbox.holdClock();
    sendMarch();
    const auto raid = [] {
        for (const Ref<Army>& march : Army::GetAll())
            if (march->type() == "attack")
                return march;
        return Ref<Army>();
    };
    ASSERT_TRUE(client.runUntil([&] { return bool(raid()); })) << "the raid sets out";
    journey.sandbox.advanceClock(std::max(0.0, raid()->dest_time() - sentAt) + 1);
    ASSERT_TRUE(client.runUntil([&] {
        const Ref<WorldMapTile> tile = campTile();
        return tile && tile->data.integer("display_state"_k) == 3 && showsResult("wv_icon_banner");
    })) << "the camp stands, beaten, with the raiders' banner over it";
    EXPECT_FALSE(showsResult("wm_fire")) << "it was not razed";
    WorldScene::GetInstance()->moveMapToTile(at.province_id, at.chunk_id, at.tile_id);
    client.advance(1);
    screen.shoot("play_camp_raided");
    journey.sandbox.holdClock(false);
    expectSettledOnceAnswered();
}

/// Cities wear their owners' cosmetics on the map: an established rival's city stands in the keep's skin. A player who
/// owns a mark for the cities it razes and an effect for its attacks sends an attack on a rival city: its own city
/// shows the attack's effect while the march sets out, and the razed city turns grey under the mark, without fire.
TEST_F(PlayJourney, CitiesOnTheMapWearTheirOwnersCosmeticsAndARazedOneTheVictorsMark) {
    const auto cityArt = [](const Ref<WorldMapTile>& tile) {
        const auto found = tile->childNodes.find("city_node");
        const auto node = found == tile->childNodes.end() ? nullptr : found->second.as<scenegraph::SpriteNode>();
        return node && node->getSprite() ? node->getSprite()->getTextureName() : std::string();
    };
    enterWorld();
    const auto isSkinned = [](const WorldMapTileData& tile) {
        return isBotCity(tile) && tile.integer("vanity"_k) > 0 && !tile.flag("is_invader"_k);
    };
    ASSERT_TRUE(client.runUntil([&] { return bool(nearestTile(isSkinned)); })) << "an established rival nearby";
    const Ref<WorldMapTile> skinned = nearestTile(isSkinned);
    ASSERT_TRUE(client.runUntil([&] { return cityArt(skinned).find("wm_city_3") != std::string::npos; }))
        << cityArt(skinned);
    const Ref<WorldMapTile> plain = nearestTile([](const WorldMapTileData& tile) {
        return isBotCity(tile) && !tile.has("vanity"_k) && tile.integer("city_level"_k) < 3;
    });
    ASSERT_TRUE(plain);
    EXPECT_EQ(cityArt(plain).find("wm_city_3"), std::string::npos) << "a city without a skin keeps its level's art";
    WorldScene::GetInstance()->moveMapToTile(skinned->data.location().province_id, skinned->data.location().chunk_id,
                                             skinned->data.location().tile_id);
    client.advance(1);
    screen.shoot("play_city_skin");

    // The player comes to own the two cosmetics; the rival's city stands empty of troops, so that the attack razes it.
    journey.sandbox.setRecords(
        User::current()->id(),
        {{"EmpireVanityInventory",
          {{"2.1",
            {{"category_id", 2}, {"vanity_id", 1}, {"category", "vanity_category_enemy_defeat"}, {"vanity_type", 1}}},
           {"3.1",
            {{"category_id", 3},
             {"vanity_id", 1},
             {"category", "vanity_category_base_attack"},
             {"vanity_type", 1}}}}}});
    const Ref<WorldMapTile> target = plain;
    const TileLocation at = target->data.location();
    Value garrison = Value::map();
    for (const Unit* unit : Unit::GetAll())
        garrison.set("1." + std::to_string(unit->id()), Value{{"unit_count", 0}});
    journey.sandbox.setRecords(target->data.user_id(), {{"city_unit", garrison}});
    const auto rivalTile = [&] {
        return WorldScene::GetInstance()->getWorldTileById(at.province_id, at.chunk_id, at.tile_id);
    };
    tapOnMap(target);
    tapRadial("Attack");
    ASSERT_TRUE(reaches("march_v2.rml"));
    press("max_btn");
    const double sentAt = journey.sandbox.holdClock();
    sendMarch();
    const auto attack = [] {
        for (const Ref<Army>& march : Army::GetAll())
            if (march->type() == "attack")
                return march;
        return Ref<Army>();
    };
    ASSERT_TRUE(client.runUntil([&] { return bool(attack()); })) << "the attack sets out";
    EXPECT_EQ(attack()->integer("attack_start_vanity_id"_k), 1);

    // The player's own city, drawn again, shows the attack's effect for as long as the effect lasts.
    const TileLocation home = City::current()->map().value_or(TileLocation{});
    const auto homeTile = [&] {
        return WorldScene::GetInstance()->getWorldTileById(home.province_id, home.chunk_id, home.tile_id);
    };
    WorldScene::GetInstance()->moveMapToTile(home.province_id, home.chunk_id, home.tile_id);
    ASSERT_TRUE(client.runUntil([&] { return bool(homeTile()); }));
    homeTile()->markDirty();
    ASSERT_TRUE(client.runUntil([&] { return homeTile()->tileEffectFile() == "city_smolder.qdpf"; }))
        << homeTile()->tileEffectFile();
    screen.shoot("play_city_attack_effect");
    client.advance(21);
    EXPECT_TRUE(homeTile()->tileEffectFile().empty()) << "the effect lasts twenty seconds";

    journey.sandbox.advanceClock(std::max(0.0, attack()->dest_time() - sentAt) + 1);
    ASSERT_TRUE(client.runUntil([&] {
        const Ref<WorldMapTile> tile = rivalTile();
        return tile && tile->data.integer("last_state"_k) == 3 && tile->data.integer("defeated_vanity_id"_k) == 1;
    })) << "the rival's city is razed under the player's mark";
    WorldScene::GetInstance()->moveMapToTile(at.province_id, at.chunk_id, at.tile_id);
    ASSERT_TRUE(client.runUntil([&] { return rivalTile() && rivalTile()->tileEffectFile() == "city_smolder.qdpf"; }))
        << rivalTile()->tileEffectFile();
    const Ref<scenegraph::Node> overlay = WorldTileDelegate::getTileOverlayNode(*rivalTile());
    ASSERT_TRUE(overlay);
    EXPECT_EQ(overlay->getColor(), (ColorB{77, 77, 77, 255})) << overlay->getColor().toString();
    client.advance(1);
    screen.shoot("play_city_razed_mark");
    journey.sandbox.holdClock(false);
    expectSettledOnceAnswered();
}

/// Where the kingdom has the map's overlays wait their turn, the names over other players' cities come from the queue
/// of overlays, a frame's share at a time, until none waits; the player's own city names itself at once.
TEST_F(PlayJourney, WithOverlaysDelayedTheNamesOverRivalsCitiesComeFromTheQueue) {
    journey.sandbox.setRecords(User::current()->id(),
                               {{"GameFeatureCohort", {{"Global", {{"DelayTileOverlayFeature", serverTime() - 1}}}}}});
    ASSERT_TRUE(client.runUntil([] {
        return GameFeatureProvince::isActive("DelayTileOverlayFeature", City::current()->map()->province_id);
    })) << "the delay holds in the player's home province";
    enterWorld();
    const auto named = [](const Ref<WorldMapTile>& tile) {
        const auto found = tile->childNodes.find("empire_name");
        const auto text = found == tile->childNodes.end() ? nullptr : found->second.as<scenegraph::TextNode>();
        return text && text->getText() == tile->data.text("empire_name"_k);
    };
    const Ref<WorldMapTile> rival = nearestTile(isBotCity);
    ASSERT_TRUE(rival);
    ASSERT_TRUE(client.runUntil([&] { return named(rival) && TileOverlayManager::GetInstance().pendingCount() == 0; }))
        << TileOverlayManager::GetInstance().pendingCount() << " overlays wait";
    // Drawn again, the rival's city takes its name from the queue once more.
    rival->markDirty();
    ASSERT_TRUE(client.runUntil([&] { return named(rival) && TileOverlayManager::GetInstance().pendingCount() == 0; }));
    screen.shoot("play_overlays_delayed");
    expectSettledOnceAnswered();
}

/// The hero page puts a crafted helm on its slot and opens the hero's skill tree.
TEST_F(PlayJourney, TheHeroWearsGearAndOpensItsSkills) {
    journey.sandbox.setRecords(User::current()->id(), {{"craftitem",
                                                        {{"1",
                                                          {{"slot_id", 1},
                                                           {"item_id", 1},
                                                           {"craft_type", 0},
                                                           {"quality", 1},
                                                           {"star_level", 0},
                                                           {"enchantment_level", 0},
                                                           {"equip_hero", 0},
                                                           {"equip_slot", 0}}}}}});
    ASSERT_TRUE(client.runUntil([] { return bool(EmpireCraftItem::Get("1")); }));
    press("nav_more");
    press("more_hero");
    ASSERT_TRUE(reaches("hero_equipment_V3.rml"));
    press("slot_1");
    ASSERT_TRUE(reaches("hero_equipment_list.rml"));
    screen.shoot("play_gear_list");
    tapWhenShown("equip_btn");
    ASSERT_TRUE(client.runUntil([] { return EmpireCraftItem::Get("1")->equip_slot() == 1; }));
    ASSERT_TRUE(client.runUntil([&] { return !screen.isOpen("hero_equipment_list.rml"); }));

    // Its stats tell what its level gives, and what the next one will.
    tapWhenShown("hero_stats_btn");
    ASSERT_TRUE(reaches("hero_stats_popup.rml"));
    const Ref<Hero> hero = Hero::current();
    EXPECT_EQ(screen.text("level_heading"),
              localize("hero_stats_level", {{"level", hero->getLevel()}, {"stars", hero->getStarLevel()}}));
    const std::string given = screen.text("level_rows");
    std::size_t named = 0;
    for (const auto& [uid, value] : hero->getBenefits(hero->getLevel(), true)) {
        const NamedBonus* bonus = NamedBonus::GetByUID(uid);
        if (!bonus)
            continue;
        ++named;
        EXPECT_NE(given.find(localize(bonus->getName())), std::string::npos) << uid << " in " << given;
        EXPECT_NE(given.find(localizeBonusByUID(value, uid, true)), std::string::npos) << uid << " in " << given;
    }
    EXPECT_GT(named, 0u);
    EXPECT_TRUE(screen.isVisible("next_section"));
    EXPECT_FALSE(screen.text("next_rows").empty());
    screen.shoot("play_hero_stats");
    press("ok");
    ASSERT_TRUE(client.runUntil([&] { return !screen.isOpen("hero_stats_popup.rml"); }));

    tapWhenShown("hero_skills_btn");
    ASSERT_TRUE(client.runUntil([] {
        const Ref<HeroSkillSceneController> skills = HeroSkillHeader::page_controller();
        return skills && skills->getState() == NodeProgressionSceneController::STATE::OPENED;
    }));
    client.advance(1);
    screen.shoot("play_hero_skills");
}

/// The casino's building spins its wheel, and a new prize cave's shortcut takes the player to its monster, which a tap
/// strikes, and out again by the Leave button.
TEST_F(PlayJourney, TheCasinoSpinsAndThePrizeCaveShowsItsMonster) {
    ASSERT_TRUE(client.runUntil([] { return bool(at(kCasino)); })) << "the casino stands";
    openBuilding(kCasino, "casino_enter_1");
    press("casino_enter_1");
    ASSERT_TRUE(reaches(CasinoScreens::kSpin));
    EXPECT_EQ(screen.text("top_title"), "Casino");
    EXPECT_TRUE(screen.isVisible("casino_free")) << "the day's first spin is free";
    tapWhenShown("casino_spin_btn");
    ASSERT_TRUE(client.runUntil([&] { return screen.isVisible("casino_result"); }));
    EXPECT_EQ(asked("cas/spin"), 1);
    screen.shoot("play_casino_spin");
    leave(CasinoScreens::kSpin);
    leave("casino_root.rml");

    buildForPremium(kPrizeCave, "building_u_dungeon");
    // A modal over the city stays over the new cave's shortcut, also when the cave's record changes beneath it.
    ASSERT_TRUE(client.runUntil([&] { return screen.isVisible("shortcut_btn"); })) << "the cave's shortcut";
    ASSERT_TRUE(Popup::LoadModal("ok_popup.rml", {{"title", "Notice"}, {"description", "A word over the city"}}));
    client.frame();
    PrizeCaveHotKey::update();
    client.frame();
    const std::vector<Ref<rml::Document>> stack = SceneManager::GetInstance().getUIContext()->GetDocuments();
    const auto level = [&](std::string_view source) {
        return std::ranges::find_if(
                   stack, [&](const Ref<rml::Document>& document) { return document->GetSourceURL() == source; }) -
               stack.begin();
    };
    EXPECT_LT(level(PrizeCaveHotKey::kDocument), level("ok_popup.rml")) << "the shortcut rose over the modal";
    press("ok");
    ASSERT_TRUE(client.runUntil([&] { return !screen.isOpen("ok_popup.rml"); }));
    // The shortcut takes the player into the day's free attack.
    tapWhenShown("shortcut_btn");
    ASSERT_TRUE(client.runUntil([] {
        const Ref<PrizeCaveSceneBase> cave = PrizeCaveSceneFactory::GetCaveScene();
        return cave && cave->opened && cave->health;
    }));
    ASSERT_TRUE(client.settle());
    screen.shoot("play_prize_cave");
    // The cave shows its own panels and the bottom bar, none of the city's display, also when a building of the city
    // changes meanwhile.
    const auto nothingOfTheCity = [&](const char* when) {
        for (const char* piece : {"timer_column", "gameevent_hud_btn", "power_btn", "chat_bar", "quest_bar"})
            EXPECT_FALSE(screen.isVisible(piece)) << piece << " " << when;
        EXPECT_FALSE(HudIcon::GetVisibleHudIconById(MultiplierChest::kIconId)) << when;
    };
    nothingOfTheCity("in the cave");
    lengthenWork(kStronghold, 3600);
    nothingOfTheCity("after a building changed");
    const Ref<PrizeCaveSceneBase> cave = PrizeCaveSceneFactory::GetCaveScene();
    EXPECT_FALSE(cave->monster_uid.empty());

    // A tap on the monster itself strikes it, and its health bar falls.
    const Ref<scenegraph::Node> monster = cave->getMonsterSceneNode();
    ASSERT_TRUE(monster);
    const int hits = EmpireDungeon::current()->getHitCount();
    input::Input::GetInstance().tap(ZRGraphics::windowToDevice(monster->getScreenPosition(*cave->getCamera())));
    ASSERT_TRUE(client.runUntil([&] { return EmpireDungeon::current()->getHitCount() > hits; }))
        << "the tap reaches the monster";
    ASSERT_TRUE(client.runUntil([&] { return !cave->blockTap(); }));
    screen.shoot("play_prize_cave_hit");

    // The cave's Leave button takes the player out of the cave, back to the list of caves.
    press("leave_btn");
    ASSERT_TRUE(client.runUntil([&] {
        return !cave->opened &&
               SceneManager::GetInstance().getActiveSceneName() != PrizeCaveSceneFactory::GetSceneName();
    })) << "Leave closes the cave";
    ASSERT_TRUE(reaches("prize_cave_root.rml")) << "Leave goes back to the cave building's page";
    client.advance(1);
    screen.shoot("play_prize_cave_left");
}

/// The explorer dungeon's building leads to its floors, and the first floor opens its scene.
TEST_F(PlayJourney, TheExplorerDungeonOpensItsFirstFloor) {
    ASSERT_TRUE(client.runUntil([] { return bool(at(kExplorerDungeon)); })) << "the dungeon stands";
    openBuilding(kExplorerDungeon, "explore");
    press("explore");
    ASSERT_TRUE(reaches("explorer_dungeon_entry.rml"));
    tapWhenShown("enter");
    ASSERT_TRUE(
        client.runUntil([] { return SceneManager::GetInstance().getActiveSceneName() == DungeonScene::kName; }));
    EXPECT_EQ(asked("dungeon/enter_dungeon_v2"), 1);
    ASSERT_TRUE(client.runUntil([&] { return screen.isOpen("dungeon_mini_map.rml"); })) << "the floor's map";
    // The first room shows once the server has answered for it.
    ASSERT_TRUE(client.runUntil([] {
        const Ref<DungeonScene> scene = DungeonScene::GetActiveDungeonScene();
        return scene && !DungeonScene::IsMovingRooms() && !DungeonScene::Run().is_updating_room &&
               scene->roomStat() == ROOM_STAT_IDLE;
    }));
    client.advance(2);
    screen.shoot("play_dungeon");

    // The city's event entry and its event and chest icons stay out of the dungeon, also when a building of the
    // city changes meanwhile.
    const auto nothingOfTheCity = [&](const char* when) {
        EXPECT_FALSE(screen.isVisible("gameevent_hud_btn")) << when;
        EXPECT_FALSE(HudIcon::GetVisibleHudIconById(MultiplierChest::kIconId)) << when;
        EXPECT_FALSE(HudIcon::GetVisibleHudIconById(GameEventsHelper::kIconId)) << when;
    };
    nothingOfTheCity("in the dungeon");
    lengthenWork(kStronghold, 3600);
    nothingOfTheCity("after a building changed");
    screen.shoot("play_dungeon_after_city_change");
}

/// The quest bar pays a finished quest's reward, and the gold store sells a chain of offers through the test store,
/// whose purchase the player confirms.
TEST_F(PlayJourney, TheQuestBarPaysItsRewardAndTheStoreSellsAnOffer) {
    ASSERT_TRUE(client.runUntil([&] { return screen.text("quest_state") == localize("quests_claim"); }));
    // The Quests tab counts the quests to claim, and beside them the timed quests that wait to be started.
    const auto badge = [&](const char* id) { return screen.isVisible(id) ? screen.text(id) : std::string("0"); };
    const auto toClaim = [] {
        return std::to_string(std::ranges::count_if(EmpireQuest::GetAll(), [](const Ref<EmpireQuest>& quest) {
            return quest->isCompleted() && !quest->isClaimed();
        }));
    };
    ASSERT_TRUE(client.runUntil([&] { return badge("nav_quests_badge") == toClaim(); }))
        << badge("nav_quests_badge") << " shown, " << toClaim() << " to claim";
    EXPECT_NE(badge("nav_quests_badge"), "0");
    EXPECT_EQ(badge("nav_quests_timed_badge"),
              std::to_string(std::ranges::count_if(DailyQuest::GetAll(),
                                                   [](const Ref<DailyQuest>& quest) { return quest->status() == 0; })));
    EXPECT_NE(badge("nav_quests_timed_badge"), "0");
    screen.shoot("play_quest_badges");
    const std::string shownBefore = badge("nav_quests_badge");
    const std::string finished = screen.text("quest_name");
    press("quest_bar");
    ASSERT_TRUE(client.runUntil([&] { return asked("quest/claim_empire_quest") == 1 && client.isQuiet(); }));
    ASSERT_TRUE(client.runUntil([&] { return screen.text("quest_name") != finished; }))
        << "the bar moves on from " << finished;
    EXPECT_TRUE(client.runUntil([&] { return badge("nav_quests_badge") == toClaim(); }));
    EXPECT_EQ(std::stoi(badge("nav_quests_badge")), std::stoi(shownBefore) - 1) << "the claimed quest counts no more";
    screen.shoot("play_quest_claimed");

    // With the kingdom's guidance on, a quest still to do leads the way: the camera brings its plot into view and it
    // flickers, and a tap there opens the plot's list with the quest's building lit and a hand beside it.
    journey.sandbox.setRecords(User::current()->id(),
                               {{"GameFeatureCohort", {{"Global", {{"RecommendedQuestFeature", serverTime() - 1}}}}}});
    ASSERT_TRUE(client.runUntil([] { return GameFeatureProvince::isActive("RecommendedQuestFeature"); }));
    for (int claimed = 0; claimed < 4 && screen.text("quest_state") == localize("quests_claim"); ++claimed) {
        const std::string shown = screen.text("quest_name");
        press("quest_bar");
        ASSERT_TRUE(client.runUntil([&] { return screen.text("quest_name") != shown; }));
    }
    ASSERT_EQ(screen.text("quest_state"), localize("quests_go"));
    ASSERT_EQ(screen.text("quest_name"), localize("quest_build_barracks"));
    const std::optional<int> plot = CityScene::GetInstance()->getavailableSlotBySlotLocation(
        Building::GetByUID("building_c_urban_barracks")->location());
    ASSERT_TRUE(plot);
    press("quest_bar");
    client.advance(1.5);
    screen.shoot("play_quest_guided_plot");
    // A quest of one step: each page that opens after its light has shown finds no further step, which is logged.
    client.expectLog("No next step for quest_build_barracks");
    tapCityUntil(*plot, [&] { return screen.isVisible("building_c_urban_barracks"); });
    ASSERT_TRUE(client.runUntil([&] {
        return hasFlickerOnElement(screen.document("build_list.rml"), "building_c_urban_barracks") &&
               screen.find(TapSliceHandler::kHandId);
    })) << "the quest's building is not lit on the plot's list";
    screen.shoot("play_quest_guided_list");
    press("building_c_urban_barracks");
    EXPECT_FALSE(hasFlickerOnElement(screen.document("build_list.rml"), "building_c_urban_barracks"))
        << "the tap takes the light away";
    leave("build_upgrade_page.rml");
    leave("build_list.rml");

    ASSERT_TRUE(client.runUntil([] {
        return EmpireInAppSale::Get(kChain) && !PurchasingController::GetInstance().getPriceFromStoreId(1006).empty();
    }));
    press("favor_bar");
    ASSERT_TRUE(reaches("gold_store_page.rml"));
    ASSERT_TRUE(client.runUntil([&] { return bool(screen.find("tab_1")); }));
    client.advance(1);
    const auto buy = [&] {
        const Ref<rml::Element> cell = screen.find("sale_" + std::to_string(kChain));
        for (const Ref<rml::Element>& frame :
             cell ? cell->GetElementsByTagName("iframe") : std::vector<Ref<rml::Element>>{})
            if (const Ref<rml::Document> document = frame->GetContentDocument())
                if (Ref<rml::Element> button = document->GetElementById("buy_button"))
                    return button;
        return Ref<rml::Element>();
    };
    for (const EmpireInAppSale::Tab& tab : EmpireInAppSale::GetTabs()) {
        if (client.runUntil([&] { return bool(buy()); }, 10))
            break;
        press("tab_" + std::to_string(tab.tab_id));
    }
    ASSERT_TRUE(buy()) << "the chain is on a tab of the store";
    screen.shoot("play_store");
    screen.tap(buy());
    ASSERT_TRUE(client.runUntil([] { return bool(gfx::Alert::Top()); }));
    EXPECT_NE(gfx::Alert::Top()->options().message.find("test purchase"), std::string::npos);
    gfx::Alert::Top()->dismiss(gfx::AlertResult::Confirm);
    ASSERT_TRUE(client.runUntil(
        [] { return EmpireInAppSale::Get(kChain)->claim_status() == SaleFormatUtils::PROGRESSION_SALE_CLAIMED; }));
    EXPECT_EQ(asked("purchase/redeem"), 1) << "the sandbox redeems the signed receipt once";
    screen.shoot("play_store_bought");
}

/// The barracks keep the city's combat presets. The player fills the first slot with half a march of swordsmen and the
/// hero, using a muster roll; makes it the one that marches start from with a standing order; finds the third slot
/// waiting for research; and the formation of a raid then starts from the preset, which the raid carries out.
TEST_F(PlayJourney, ACombatPresetFilledAtTheBarracksFormsARaid) {
    // The den's drake, unlocked first, may go along in a preset.
    constexpr int kDen = 35;
    constexpr int kDrakeUnit = 9;
    ASSERT_TRUE(client.runUntil([] { return bool(at(kDen)); }));
    tapBuilding(kDen);
    ASSERT_TRUE(client.runUntil([&] { return screen.isVisible("unlock_btn"); }));
    press("unlock_btn");
    ASSERT_TRUE(client.runUntil([] { return bool(SyncedBeastUnit::GetByBeastId(1)); }));
    leave("v_beast_main.rml");
    buildForPremium(kPlot, "building_c_urban_barracks");
    openBuilding(kPlot, "combat_presets_btn");
    screen.find("combat_presets_btn")->ScrollIntoView();
    press("combat_presets_btn");
    ASSERT_TRUE(reaches("combat_presets.rml"));
    EXPECT_EQ(screen.text("preset_name_1"), "Preset 1");
    EXPECT_EQ(screen.text("preset_summary_1"), localize("combat_preset_free"));
    EXPECT_TRUE(screen.isVisible("preset_edit_2"));
    EXPECT_TRUE(screen.isVisible("preset_unlock_3")) << "the third slot waits for research";
    EXPECT_FALSE(screen.find("preset_edit_3"));
    client.advance(0.5);
    screen.shoot("play_combat_presets");

    press("preset_edit_1");
    ASSERT_TRUE(reaches("combat_preset_edit.rml"));
    EXPECT_EQ(screen.text("title"), localize("hero_deit_title"));
    press("preset_save");
    EXPECT_TRUE(screen.isVisible("preset_error")) << "a preset without troops is not saved";
    EXPECT_FALSE(screen.isOpen("v_single_item_popup.rml"));
    screen.find("preset_amount_1")->SetValue("50");
    screen.find("preset_amount_1")->DispatchEvent("change");
    client.frame();
    EXPECT_FALSE(screen.isVisible("preset_error")) << "an amount typed in takes the complaint away";
    press("preset_hero");
    EXPECT_TRUE(screen.hasClass("preset_hero", "selected"));
    ASSERT_TRUE(screen.isVisible("preset_beast_beast_drake"));
    EXPECT_FALSE(screen.hasClass("preset_beast_beast_drake", "selected"));
    press("preset_beast_beast_drake");
    EXPECT_TRUE(screen.hasClass("preset_beast_beast_drake", "selected"));
    client.advance(0.5);
    screen.shoot("play_combat_preset_edit");
    const double rolls = owned("pi_combat_preset_set");
    press("preset_save");
    ASSERT_TRUE(reaches("v_single_item_popup.rml"));
    screen.tap("accept");
    ASSERT_TRUE(client.runUntil([] {
        const Ref<CombatPreset> preset = CombatPreset::GetForSlot(1);
        return preset && preset->hasUnit(kSwordsman) == 50 && preset->hasHero() && preset->hasBeast("beast_drake");
    }));
    ASSERT_TRUE(client.runUntil([&] { return !screen.isOpen("combat_preset_edit.rml"); }))
        << "saved, the editor closes";
    EXPECT_EQ(owned("pi_combat_preset_set"), rolls - 1);
    ASSERT_TRUE(client.runUntil([&] { return screen.text("preset_summary_1") == "Swordsman 50%, the hero, Drake"; }))
        << screen.text("preset_summary_1");
    EXPECT_FALSE(screen.isVisible("preset_is_default_1"));
    // Opened again, the saved preset's editor holds its troops and its hero; closed, it changes nothing.
    press("preset_edit_1");
    ASSERT_TRUE(reaches("combat_preset_edit.rml"));
    EXPECT_EQ(screen.text("title"), localize("hero_deit_title")) << "the preset bears no name of the player's";
    EXPECT_EQ(screen.find("preset_amount_1")->GetValue(), "50");
    EXPECT_TRUE(screen.hasClass("preset_hero", "selected"));
    EXPECT_TRUE(screen.hasClass("preset_beast_beast_drake", "selected"));
    press("close");
    ASSERT_TRUE(client.runUntil([&] { return !screen.isOpen("combat_preset_edit.rml"); }));
    EXPECT_EQ(screen.text("preset_summary_1"), "Swordsman 50%, the hero, Drake");

    const double orders = owned("pi_combat_preset_apply");
    press("preset_make_default_1");
    ASSERT_TRUE(reaches("v_single_item_popup.rml"));
    screen.tap("accept");
    ASSERT_TRUE(client.runUntil([&] { return screen.isVisible("preset_is_default_1"); }));
    EXPECT_TRUE(CombatPreset::GetForSlot(1)->isDefault());
    EXPECT_EQ(owned("pi_combat_preset_apply"), orders - 1);
    EXPECT_FALSE(screen.isVisible("preset_make_default_1"));
    client.advance(0.5);
    screen.shoot("play_combat_preset_saved");

    // The locked slot leads to the academy's research, which a city without an academy cannot open yet.
    press("preset_unlock_3");
    ASSERT_TRUE(reaches("error_popup.rml"));
    EXPECT_EQ(screen.text("title"), localize("more_requirement_academy_title"));
    leave("error_popup.rml");
    leave("combat_presets.rml");
    leave("build_barracks_upgrade.rml");

    enterWorld();
    const double idle = City::current()->countForUnit(kSwordsman);
    tapOnMap(nearestTile(isBotCity));
    tapRadial("Attack");
    ASSERT_TRUE(reaches("march_v2.rml"));
    ASSERT_TRUE(screen.isVisible("preset_bar"));
    EXPECT_EQ(screen.text("preset_pick_1"), "Preset 1");
    EXPECT_TRUE(screen.hasClass("preset_pick_1", "selected")) << "the formation starts from the default preset";
    EXPECT_TRUE(screen.hasClass("hero_toggle", "selected")) << "the preset takes the hero";
    const Ref<FormationScene> formation =
        SceneManager::GetInstance().getScene(FormationScene::kName).as<FormationScene>();
    ASSERT_TRUE(formation && formation->getMarchMax());
    const double wanted = std::min(idle, std::ceil(*formation->getMarchMax() * 0.5));
    EXPECT_EQ(screen.find("count_1")->GetValue(), NumberFormatter::localize(wanted));
    const auto drakeSent = [&] {
        return DocumentController::Of<FormationDocument>(screen.document(FormationScene::kDocument))
            ->allocated(kDrakeUnit);
    };
    EXPECT_EQ(drakeSent(), 1) << "the preset takes the drake";
    client.advance(0.5);
    screen.shoot("play_combat_preset_formation");
    // By hand the player clears the march, and the preset's button sets it again.
    press("clear_btn");
    EXPECT_EQ(screen.find("count_1")->GetValue(), "0");
    EXPECT_EQ(drakeSent(), 0);
    press("preset_pick_1");
    EXPECT_EQ(screen.find("count_1")->GetValue(), NumberFormatter::localize(wanted));
    EXPECT_EQ(drakeSent(), 1);

    journey.sandbox.holdClock();
    sendMarch();
    ASSERT_TRUE(client.runUntil([] { return marching("attack"); }));
    EXPECT_TRUE(client.runUntil([&] { return City::current()->countForUnit(kSwordsman) == idle - wanted; }))
        << "the raid takes the preset's swordsmen";
    EXPECT_TRUE(client.runUntil([] { return !SyncedBeastUnit::GetByBeastId(1)->isInCity(); })) << "and the drake";

    // A horn of return from the player's own speed-ups calls every march home at once.
    const auto raid = [] {
        for (const Ref<Army>& march : Army::GetAll())
            if (march->type() == "attack")
                return march;
        return Ref<Army>();
    };
    ASSERT_TRUE(raid() && !raid()->isReturning());
    const double horns = owned("pi_march_recall_all");
    ASSERT_GE(horns, 1);
    press("nav_items");
    press("my_items_tab");
    press("speed_up_tab");
    // The list makes cells only for the rows in view, so the player scrolls to the horn.
    for (int drag = 0; drag < 20 && !screen.find("use_btn_pi_march_recall_all"); ++drag) {
        screen.drag("store_table", {0, drag < 5 ? 300.0f : -300.0f});
        client.advance(0.5);
    }
    screen.shoot("play_recall_all_item");
    press("use_btn_pi_march_recall_all");
    ASSERT_TRUE(client.runUntil([&] { return raid() && raid()->isReturning(); })) << "the raid turns home";
    EXPECT_EQ(owned("pi_march_recall_all"), horns - 1);
    EXPECT_EQ(asked("march/recall_all"), 1);
    journey.sandbox.holdClock(false);
    // Home again, the drake is back in the den.
    journey.sandbox.advanceClockPast(raid()->dest_time());
    ASSERT_TRUE(client.runUntil([&] { return !raid() && SyncedBeastUnit::GetByBeastId(1)->isInCity(); }))
        << "the raid and its drake are home";

    // A second preset, saved to start the marches, takes that over from the first.
    leave("item_store2.rml");
    if (SceneManager::GetInstance().getActiveSceneName() != "City")
        press("nav_scene");
    ASSERT_TRUE(client.runUntil([] { return SceneManager::GetInstance().getActiveSceneName() == "City"; }));
    openBuilding(kPlot, "combat_presets_btn");
    screen.find("combat_presets_btn")->ScrollIntoView();
    press("combat_presets_btn");
    ASSERT_TRUE(reaches("combat_presets.rml"));
    press("preset_edit_2");
    ASSERT_TRUE(reaches("combat_preset_edit.rml"));
    screen.find("preset_amount_1")->SetValue("10");
    screen.find("preset_amount_1")->DispatchEvent("change");
    client.frame();
    EXPECT_FALSE(screen.hasClass("preset_default", "selected"));
    press("preset_default");
    EXPECT_TRUE(screen.hasClass("preset_default", "selected"));
    press("preset_save");
    ASSERT_TRUE(reaches("v_single_item_popup.rml"));
    screen.tap("accept");
    ASSERT_TRUE(client.runUntil([] {
        const Ref<CombatPreset> second = CombatPreset::GetForSlot(2);
        return second && second->isDefault() && !CombatPreset::GetForSlot(1)->isDefault();
    })) << "one default preset at a time";
    ASSERT_TRUE(client.runUntil(
        [&] { return screen.isVisible("preset_is_default_2") && !screen.isVisible("preset_is_default_1"); }));
    leave("combat_presets.rml");
}

/// A single blow of the hero leaves the black market's guardian standing: its tile shows the wound for a while, and
/// then the guardian stands as before, while the hero comes home.
TEST_F(PlayJourney, TheBlackMarketsGuardianShowsTheHerosBlowAWhileAndStandsAgain) {
    joinIronWardens();
    leave("alliance.rml");
    enterWorld();
    const Ref<WorldMapTile> market = blackMarketTile();
    ASSERT_TRUE(market);
    const TileLocation at = market->data.location();
    const auto marketTile = [&] {
        return WorldScene::GetInstance()->getWorldTileById(at.province_id, at.chunk_id, at.tile_id);
    };
    constexpr std::string_view kWound = "creature.timer";
    EXPECT_FALSE(WorldTileDelegate::hasTimer(*market, kWound));
    tapOnMap(market);
    tapRadial("Hero");
    ASSERT_TRUE(reaches("hero_pve_popup.rml"));
    tapWhenShown("btn_attack");
    ASSERT_TRUE(client.runUntil([] { return marching("hero_market"); }));
    // On its way the hero's march is sped up from its own menu, whose list offers the march's speed-ups.
    if (screen.isOpen("hero_pve_popup.rml"))
        leave("hero_pve_popup.rml");
    tapMarch(client, [](const WorldMapArmy& army) { return army.type == "hero_market"; });
    client.advance(0.5);
    tapRadial("Speed up");
    ASSERT_TRUE(reaches("favor_tableview_popup.rml"));
    EXPECT_TRUE(client.runUntil([&] { return screen.isVisible("use_btn_pi_march_speedup_half"); }));
    screen.shoot("play_market_hero_speedup");
    leave("favor_tableview_popup.rml");
    for (const Ref<Army>& march : Army::GetAll())
        if (march->type() == "hero_market")
            journey.sandbox.advanceClockPast(march->dest_time());
    ASSERT_TRUE(client.runUntil([&] { return marketTile() && WorldTileDelegate::hasTimer(*marketTile(), kWound); }))
        << "the struck guardian shows its wound";
    const MarketController::Health health =
        MarketController::getInstance().getCreatureHealthForTile(marketTile()->data);
    EXPECT_GT(health.current, 0);
    EXPECT_LT(health.current, health.maximum);
    EXPECT_FALSE(MarketController::getInstance().isHeroInsideMarket()) << "a guardian that stands keeps the hero out";
    screen.shoot("play_market_guardian_struck");
    client.advance(10);
    ASSERT_TRUE(marketTile());
    EXPECT_FALSE(WorldTileDelegate::hasTimer(*marketTile(), kWound)) << "the guardian stands again";
    ASSERT_TRUE(client.runUntil([&] {
        journey.sandbox.advanceClock(30);
        return !marching("hero_market");
    })) << "the hero comes home";
    expectSettledOnceAnswered();
}

/// The black market's store, open while the event ends with the hero inside, follows the kingdom: the hero is sent out
/// and the store takes its offers away and says why.
TEST_F(PlayJourney, TheBlackMarketsStoreTakesItsOffersAwayWhenTheEventEndsWithTheHeroInside) {
    // The guardian is fought for an alliance.
    joinIronWardens();
    leave("alliance.rml");
    enterWorld();
    const Ref<WorldMapTile> market = blackMarketTile();
    tapOnMap(market);
    tapRadial("Hero");
    ASSERT_TRUE(reaches("hero_pve_popup.rml"));
    tapWhenShown("btn_attack_max");
    ASSERT_TRUE(client.runUntil([] { return marching("hero_market"); }));
    for (const Ref<Army>& march : Army::GetAll())
        if (march->type() == "hero_market")
            journey.sandbox.advanceClockPast(march->dest_time());
    ASSERT_TRUE(client.runUntil([] { return MarketController::getInstance().isHeroInsideMarket(); }));
    tapOnMap(market);
    tapRadial("Market");
    ASSERT_TRUE(reaches("market_store.rml"));
    ASSERT_TRUE(client.runUntil([&] { return screen.isVisible("button_pi_speedup_15m"); }));
    EXPECT_FALSE(screen.isVisible("no_items"));

    // Where the world's markets are on for the player, a return to the game asks the kingdom for the market again,
    // and the store that the hero keeps open still holds its offers.
    journey.sandbox.setRecords(User::current()->id(),
                               {{"GameFeatureCohort", {{"Global", {{"BlackMarketFeature", serverTime() - 1}}}}}});
    ASSERT_TRUE(client.runUntil([] { return GameFeatureProvince::isActive("BlackMarketFeature"); }));
    const auto syncs = [&] {
        return std::ranges::count_if(journey.sandbox.requests(), [](const std::string& request) {
            return request.find("market/sync") != std::string::npos;
        });
    };
    const auto before = syncs();
    ZRNotificationCenter::GetInstance().post(platform::notifications::kApplicationBackground);
    ZRNotificationCenter::GetInstance().post(platform::notifications::kApplicationForeground);
    ASSERT_TRUE(client.runUntil([&] { return syncs() > before; })) << "the market is asked for again";
    ASSERT_TRUE(client.settle());
    EXPECT_TRUE(MarketController::getInstance().isHeroInsideMarket());
    EXPECT_TRUE(screen.isVisible("button_pi_speedup_15m")) << "the offers stay";
    // A return whose market request the kingdom fails changes nothing either.
    journey.sandbox.fail({.match = "market/sync", .count = 1});
    const auto beforeFailure = syncs();
    ZRNotificationCenter::GetInstance().post(platform::notifications::kApplicationBackground);
    ZRNotificationCenter::GetInstance().post(platform::notifications::kApplicationForeground);
    ASSERT_TRUE(client.runUntil([&] { return syncs() > beforeFailure; })) << "the market is asked for again";
    ASSERT_TRUE(client.settle());
    if (screen.isOpen("error_popup.rml")) {
        Popup::Close("error_popup.rml");
        ASSERT_TRUE(client.runUntil([&] { return !screen.isOpen("error_popup.rml"); }));
    }
    EXPECT_TRUE(MarketController::getInstance().isHeroInsideMarket());
    EXPECT_TRUE(screen.isVisible("button_pi_speedup_15m")) << "the offers stay after the failure";

    const std::optional<MarketEvent> event = MarketController::getInstance().getVisibleEvent();
    ASSERT_TRUE(event);
    journey.sandbox.advanceClockPast(event->end_time);
    ASSERT_TRUE(client.runUntil([] { return !MarketController::getInstance().isHeroInsideMarket(); }))
        << "the event's end sends the hero out";
    ASSERT_TRUE(client.runUntil([&] { return screen.isVisible("no_items"); })) << "the open store follows";
    EXPECT_FALSE(screen.isVisible("button_pi_speedup_15m"));
    EXPECT_TRUE(screen.text("no_items") == localize("market_hero_occupy_tip") ||
                screen.text("no_items") == localize("market_closed_tip"))
        << screen.text("no_items");
    client.advance(1);
    screen.shoot("play_black_market_event_over");
    leave("market_store.rml");
}

/// The den's drake goes with an army to camp: the formation offers it by its level, the march carries it and it is away
/// from the city, so no other march is offered it; it is home again, and offered again, once the army is.
TEST_F(PlayJourney, TheDensDrakeCampsWithAnArmyAndComesHomeWithIt) {
    constexpr int kDen = 35;
    constexpr int kDrakeUnit = 9;
    const auto drake = [] { return SyncedBeastUnit::GetByBeastId(1); };
    ASSERT_TRUE(client.runUntil([] { return bool(at(kDen)); }));
    tapBuilding(kDen);
    ASSERT_TRUE(client.runUntil([&] { return screen.isVisible("unlock_btn"); }))
        << testing::PrintToString(screen.documents());
    press("unlock_btn");
    ASSERT_TRUE(client.runUntil([&] { return drake() && drake()->isInCity() && drake()->getCount() > 0; }))
        << "the sandbox unlocks the drake";
    leave("v_beast_main.rml");

    enterWorld();
    const auto openGround = [](const WorldMapTileData& tile) {
        const TileLocation place = tile.location();
        const int land =
            WorldScene::GetInstance()
                ->controller
                ->getTileTerrain(WorldMapLocation::IdFromParts(place.province_id, place.chunk_id, place.tile_id))
                .kind;
        return isEmpty(tile) && land != WorldMapTile::kWater && land != WorldMapTile::kBlock;
    };
    const auto formation = [&] {
        return DocumentController::Of<FormationDocument>(screen.document(FormationScene::kDocument));
    };
    const auto openCamp = [&] {
        tapOnMap(nearestTile(openGround));
        ASSERT_TRUE(reaches("v_world_tile_popup.rml"));
        press("encamp_btn");
        ASSERT_TRUE(reaches("march_v2.rml"));
        ASSERT_TRUE(formation());
    };
    ASSERT_NO_FATAL_FAILURE(openCamp());
    const std::string row = "unit_row_" + std::to_string(kDrakeUnit);
    ASSERT_TRUE(client.runUntil([&] { return screen.find(row) != nullptr; })) << "the formation offers the drake";
    EXPECT_NE(screen.find(row)->GetInnerText().find("Drake (level 1)"), std::string::npos)
        << screen.find(row)->GetInnerText();
    const std::string count = "count_" + std::to_string(kDrakeUnit);
    screen.find(count)->SetValue("3");
    screen.find(count)->DispatchEvent("change");
    client.frame();
    EXPECT_EQ(formation()->allocated(kDrakeUnit), 1) << "one drake, however many are asked for";
    const std::string swordsmen = "count_" + std::to_string(kSwordsman);
    screen.find(swordsmen)->SetValue("5");
    screen.find(swordsmen)->DispatchEvent("change");
    client.frame();
    screen.shoot("play_drake_in_formation");
    const double idle = City::current()->countForUnit(kSwordsman);
    sendMarch();
    const auto camp = [] {
        for (const Ref<Army>& march : Army::GetAll())
            if (march->type() == WorldMapArmyGlobals::type::ENCAMP)
                return march;
        return Ref<Army>();
    };
    ASSERT_TRUE(client.runUntil([&] { return camp() && !drake()->isInCity(); })) << "the drake sets out with the army";
    EXPECT_EQ(drake()->getArmyId(), camp()->id());
    EXPECT_EQ(City::current()->countForUnit(kSwordsman), idle - 5);

    // While it is away, the next formation has no drake to offer.
    ASSERT_TRUE(client.runUntil([&] { return !screen.isOpen(FormationScene::kDocument); }));
    ASSERT_NO_FATAL_FAILURE(openCamp());
    EXPECT_FALSE(screen.find(row)) << "the drake is out";
    leave("march_v2.rml");

    // The camp is pitched, ends, and the army comes home with the drake.
    for (int leg = 0; leg < 3 && camp(); ++leg) {
        journey.sandbox.advanceClockPast(camp()->dest_time());
        const int id = camp()->id();
        const std::string state = camp()->state();
        (void)client.runUntil([&] { return !camp() || camp()->id() != id || camp()->state() != state; });
    }
    ASSERT_TRUE(client.runUntil([&] { return !camp() && drake()->isInCity(); })) << "the drake is home";
    EXPECT_EQ(drake()->getArmyId(), 0);
    EXPECT_GT(drake()->getCount(), 0);
    ASSERT_NO_FATAL_FAILURE(openCamp());
    EXPECT_TRUE(client.runUntil([&] { return screen.find(row) != nullptr; })) << "the drake is offered again";
    leave("march_v2.rml");
}

/// An army sent to plains gathers until its work is done and comes home with the food; the kingdom files its report,
/// which tells what the army brought back from which tile, and whose Go there leads back to that tile.
TEST_F(PlayJourney, AGatheringArmyComesHomeAndItsReportTellsWhatItBrought) {
    enterWorld();
    const Ref<WorldMapTile> plains = nearestTile(isPlains);
    ASSERT_TRUE(plains) << "no plains in view";
    const TileLocation where = plains->data.location();
    tapOnMap(plains);
    tapRadial("Gather");
    ASSERT_TRUE(reaches("march_v2.rml"));
    press("max_btn");
    const double food = City::current()->getResourceByUID("cur_food");
    const double stock = plains->data.number("r_amount"_k);
    sendMarch();
    const auto gathering = [] {
        for (const Ref<Army>& march : Army::GetAll())
            if (march->type() == "gather")
                return march;
        return Ref<Army>();
    };
    ASSERT_TRUE(client.runUntil([&] { return bool(gathering()); })) << "the army sets out for the plains";
    journey.sandbox.advanceClockPast(gathering()->dest_time());
    ASSERT_TRUE(client.runUntil([&] { return gathering() && gathering()->state() == Army::State::BUSY; }))
        << "the army gathers on the plains";
    journey.sandbox.advanceClockPast(gathering()->dest_time());
    ASSERT_TRUE(client.runUntil([&] { return gathering() && gathering()->isReturning(); })) << "its work is done";
    journey.sandbox.advanceClockPast(gathering()->dest_time());
    ASSERT_TRUE(client.runUntil([&] { return !gathering(); })) << "the army is home";
    EXPECT_GT(City::current()->getResourceByUID("cur_food"), food) << "with the plains' food";
    // What the army carried off is what the tile lost.
    const auto amountLeft = [&] {
        const Ref<WorldMapTile> shown =
            WorldScene::GetInstance()->getWorldTileById(where.province_id, where.chunk_id, where.tile_id);
        return shown && !shown->data.integer("army_id"_k) ? shown->data.number("r_amount"_k) : -1.0;
    };
    ASSERT_TRUE(client.runUntil([&] { return amountLeft() >= 0 && amountLeft() < stock; })) << "the tile gave up food";
    const double brought = std::floor(stock - amountLeft());

    readNewestReport("resource_gather_report.rml", "play_gather");
    EXPECT_EQ(screen.text("report_title"), localize("gatherreport_heading"));
    EXPECT_EQ(screen.text("tile_name"), localize("resource_food_tile_name"));
    EXPECT_EQ(screen.text("tile_location"),
              WorldUtils::getCoordinateString(where.province_id, where.chunk_id, where.tile_id));
    EXPECT_NE(screen.text("gathered").find(localize("cur_food_name")), std::string::npos) << screen.text("gathered");
    EXPECT_NE(screen.text("gathered").find(comma_format(brought)), std::string::npos)
        << screen.text("gathered") << " against " << brought;
    EXPECT_NE(screen.text("gather_troops"), localize("report_no_troops")) << "the troops that went";
    // Go there leaves the mail for the map at the tile that the army worked.
    press("tile_goto");
    ASSERT_TRUE(client.runUntil([] { return SceneManager::GetInstance().getActiveSceneName() == "Field"; }));
    ASSERT_TRUE(client.runUntil([&] { return !screen.isOpen("resource_gather_report.rml"); }));
    expectSettledOnceAnswered();
}

} // namespace
} // namespace veldrane
