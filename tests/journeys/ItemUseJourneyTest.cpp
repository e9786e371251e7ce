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
namespace {

double owned(std::string_view uid) {
    return FavorItem::GetByUID(uid)->getCount();
}

/// A new player's items of the hero, of VIP and of the map, each used from the player's own items.
class ItemUseJourney : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(journey.reachGame()); }

    void press(std::string_view id) {
        journey.screen.tap(id);
        journey.client.advance(0.5);
    }
    void openMyItems(std::string_view tab) {
        press("nav_items");
        press("my_items_tab");
        press(tab);
    }
    /// Taps the item's use button.
    void tapUse(std::string_view uid) {
        const std::string button = "use_btn_" + std::string(uid);
        // The list makes cells only for the rows in view, so a player scrolls up, then down, to the item.
        for (int drag = 0; drag < 20 && !journey.screen.find(button); ++drag) {
            journey.screen.drag("store_table", {0, drag < 5 ? 300.0f : -300.0f});
            journey.client.advance(0.5);
        }
        press(button);
    }
    /// Taps the item's use button and waits until one has gone.
    bool useFromPage(std::string_view uid, std::initializer_list<std::string_view> then = {}) {
        const double before = owned(uid);
        tapUse(uid);
        for (const std::string_view id : then)
            press(id);
        return journey.client.runUntil([&] { return owned(uid) == before - 1; });
    }

    /// The map's empty tiles of that province that would take a city, as far as the map has them.
    static std::vector<Ref<WorldMapTile>> freeTilesOf(int province) {
        std::vector<Ref<WorldMapTile>> tiles;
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
        const TileLocation target = tile->data.location();
        world->moveMapToTile(target.province_id, target.chunk_id, target.tile_id);
        journey.client.advance(0.5);
        tapTile(journey.client, *tile);
        journey.client.advance(1);
        EXPECT_TRUE(journey.screen.isOpen("v_world_tile_popup.rml"));
        press("teleport_btn");
        EXPECT_TRUE(journey.client.runUntil([&] {
            return WorldRadialMenu::current().as<TeleportMenuRenderer>() &&
                   world->tileObjectLayer()->findNamedSubNode("btn_confirm_radial_Image1");
        })) << "the placement menu";
        EXPECT_FALSE(journey.screen.isOpen("ok_popup.rml"));
        const Ref<scenegraph::Node> confirm = world->tileObjectLayer()->findNamedSubNode("btn_confirm_radial_Image1");
        if (!confirm)
            return false;
        input::Cursor tap;
        tap.phase = input::CursorPhase::Up;
        tap.changedLocation = ZRGraphics::windowToDevice(confirm->getScreenPosition(*world->getCamera()));
        world->onCursorPress(tap);
        EXPECT_TRUE(journey.client.runUntil(
            [&] { return City::current()->map() == target || journey.screen.isOpen("error_popup.rml"); }));
        return City::current()->map() == target;
    }

    Journey journey;
};

TEST_F(ItemUseJourney, HeroAndVipItemsWorkFromTheItemPage) {
    const Ref<Hero> hero = Hero::current();
    const double points = hero->availableHeroSkillPoints();
    openMyItems("misc_tab");
    ASSERT_TRUE(useFromPage("pi_hero_skill_point"));
    EXPECT_EQ(Hero::current()->availableHeroSkillPoints(), points + 1);

    // A point spent on a skill comes back with the reset item, used from the same page.
    NetController::GetInstance().netRequest(
        {.controller = "hero", .action = "learn_skill", .params = {{"hero_id", hero->id()}, {"skill_id", 101}}});
    ASSERT_TRUE(journey.client.runUntil([] { return Hero::current()->spentHeroSkillPoints() > 0; }));
    journey.sandbox.setRecords(User::current()->id(), {{"EmpireInventory", {{"607", {{"item_count", 1}}}}}});
    ASSERT_TRUE(journey.client.runUntil([] { return owned("pi_reset_hero_skills") == 1; }));
    ASSERT_TRUE(useFromPage("pi_reset_hero_skills", {"reset_button"}));
    EXPECT_TRUE(journey.client.runUntil([] { return Hero::current()->spentHeroSkillPoints() == 0; }));
    EXPECT_EQ(Hero::current()->availableHeroSkillPoints(), points + 1);

    // A tome takes back the points of its own tree of the player's skills; one of a tree without any says so and
    // stays.
    journey.sandbox.setRecords(User::current()->id(),
                               {{"EmpireInventory", {{"606", {{"item_id", 606}, {"item_count", 1}}}}}});
    ASSERT_TRUE(journey.client.runUntil([] { return owned("pi_reset_skills_military") == 1; }));
    ASSERT_TRUE(LearnPlayerSkillCache::GetInstance().upgrade("201"));
    // The tree's kind comes with the sandbox's record of the learned skill.
    ASSERT_TRUE(journey.client.runUntil([&] {
        return journey.sandbox.savedPlayer(User::current()->id())["records"]["boundplayerskill"]["201"]["level"] == 1;
    }));
    ASSERT_TRUE(journey.client.settle());
    tapUse("pi_reset_skills_military");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("ok"); })) << "nothing to reset";
    press("ok");
    EXPECT_EQ(owned("pi_reset_skills_military"), 1);
    ASSERT_TRUE(useFromPage("pi_reset_skills_economy"));
    EXPECT_TRUE(journey.client.runUntil([] { return BoundPlayerSkill::GetLevel("pskill_harvest") == 0; }));

    ASSERT_TRUE(useFromPage("pi_hero_level_5"));
    EXPECT_TRUE(journey.client.runUntil([] { return Hero::current()->level() == 5; }));
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("hero_levelup_popup.rml"); }));
    press("ok");

    journey.sandbox.setRecords(
        User::current()->id(),
        {{"hero", {{"1", {{"energy_x_3600", 10 * 3600}, {"energy_updated_ts", serverTime()}}}}}});
    ASSERT_TRUE(journey.client.runUntil([] { return Hero::current()->getCurrentEnergy() < 11; }));
    ASSERT_TRUE(useFromPage("pi_hero_energy_50"));
    EXPECT_TRUE(journey.client.runUntil([] { return Hero::current()->getCurrentEnergy() >= 60; }));

    // A new look for the hero, chosen on a page of its own among the looks on offer, the hero's own marked first.
    journey.sandbox.setRecords(User::current()->id(),
                               {{"EmpireInventory", {{"4123", {{"item_id", 4123}, {"item_count", 1}}}}}});
    ASSERT_TRUE(journey.client.runUntil([] { return owned("pi_hero_select") == 1; }));
    const int look = Hero::current()->getPortraitId();
    const int newLook = look == 2 ? 3 : 2;
    // Where the kingdom fails to say which looks are unlocked, the page says so and offers none; Back leaves it, and
    // the hero hall's page that the item led through.
    journey.sandbox.fail({.match = "inventory/get_unlocked_objects", .count = 1});
    tapUse("pi_hero_select");
    ASSERT_TRUE(journey.client.runUntil([&] {
        return journey.screen.text("hero_selection_status") == localize("hero_selection_unavailable");
    })) << journey.screen.text("hero_selection_status");
    if (journey.client.runUntil([&] { return journey.screen.isOpen("error_popup.rml"); }, 2))
        Popup::Close("error_popup.rml");
    EXPECT_TRUE(journey.screen.hasClass("choose_btn", "disabled"));
    for (int back = 0; back < 3 && journey.screen.isOpen("build_hero_hall_upgrade.rml"); ++back) {
        journey.screen.pressBack();
        journey.client.advance(0.5);
    }
    ASSERT_FALSE(journey.screen.isOpen("hero_selection.rml"));
    ASSERT_FALSE(journey.screen.isOpen("build_hero_hall_upgrade.rml"));
    EXPECT_EQ(owned("pi_hero_select"), 1);
    tapUse("pi_hero_select");
    const std::string own = "portrait_" + std::to_string(look);
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible(own); })) << "the looks on offer";
    EXPECT_TRUE(journey.screen.hasClass(own, "selected"));
    press("gender_m");
    press("portrait_" + std::to_string(newLook));
    EXPECT_TRUE(journey.screen.hasClass("portrait_" + std::to_string(newLook), "selected"));
    EXPECT_FALSE(journey.screen.hasClass(own, "selected"));
    journey.screen.shoot("hero_selection");
    press("choose_btn");
    ASSERT_TRUE(journey.client.runUntil([] { return owned("pi_hero_select") == 0; }));
    EXPECT_TRUE(journey.client.runUntil(
        [&] { return Hero::current()->getPortraitId() == newLook && Hero::current()->getGender() == "m"; }));
    EXPECT_TRUE(journey.client.runUntil([&] { return !journey.screen.isOpen("hero_selection.rml"); }));

    // While the hero hall is still being built, the item opens the page of looks by itself, and the look chosen there
    // is the hero's.
    journey.sandbox.setRecords(
        User::current()->id(),
        {{"EmpireInventory", {{"4123", {{"item_id", 4123}, {"item_count", 1}}}}},
         {"building",
          {{"1.36", {{"level", 1}, {"action", "build"}, {"starts", serverTime()}, {"ends", serverTime() + 3600}}}}}});
    ASSERT_TRUE(journey.client.runUntil([] {
        return owned("pi_hero_select") == 1 && City::current()->finishedCountForBuilding("building_u_hero_hall") == 0;
    }));
    tapUse("pi_hero_select");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("portrait_" + std::to_string(look)); }))
        << strings::join(journey.screen.documents(), ", ");
    EXPECT_FALSE(journey.screen.isOpen("build_hero_hall_upgrade.rml"));
    press("gender_f");
    press("portrait_" + std::to_string(look));
    press("choose_btn");
    ASSERT_TRUE(journey.client.runUntil([] { return owned("pi_hero_select") == 0; }));
    EXPECT_TRUE(journey.client.runUntil(
        [&] { return Hero::current()->getPortraitId() == look && Hero::current()->getGender() == "f"; }));
    EXPECT_TRUE(journey.client.runUntil([&] { return !journey.screen.isOpen("hero_selection.rml"); }));
    journey.sandbox.setRecords(User::current()->id(),
                               {{"building", {{"1.36", {{"action", false}, {"starts", false}, {"ends", false}}}}}});
    ASSERT_TRUE(
        journey.client.runUntil([] { return City::current()->finishedCountForBuilding("building_u_hero_hall") == 1; }));

    ASSERT_TRUE(useFromPage("pi_vip_points_100"));
    EXPECT_TRUE(journey.client.runUntil([] { return SyncedUserVip::current()->vip_level() == 1; }));
    EXPECT_FALSE(SyncedUserVip::isActive());
    ASSERT_TRUE(useFromPage("pi_vip_1d"));
    EXPECT_TRUE(journey.client.runUntil([] { return SyncedUserVip::isActive(); }));

    // The VIP page, from the More menu, shows the level that the points reached and what it and the next give, and
    // leads to the points items, whose use raises the level that it shows.
    press("nav_more");
    press("more_vip");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("vip_level"); }));
    EXPECT_EQ(journey.screen.text("vip_level"), "VIP level 1");
    EXPECT_EQ(journey.screen.text("vip_active_text"), localize("vip_activate_text"));
    EXPECT_EQ(journey.screen.text("bar_label"), "100 / 300 VIP points");
    EXPECT_TRUE(journey.screen.isVisible("benefit_benefits_now_instant_construction_speedup"));
    EXPECT_FALSE(journey.screen.isVisible("benefits_now_empty"));
    EXPECT_TRUE(journey.screen.isVisible("benefit_benefits_next_open_multi_chests"));
    journey.screen.shoot("vip_page");
    // The badge draws the level in digits over the VIP background.
    const auto badgeImages = [&] {
        std::vector<std::string> sources;
        for (const Ref<rml::Element>& image : journey.screen.find("vip_badge")->GetElementsByTagName("img"))
            sources.push_back(image->GetAttribute("src"));
        return sources;
    };
    EXPECT_THAT(badgeImages(), testing::IsSupersetOf({"vip_rank_purple.png", "pi_numbers_orange_1.png"}));
    journey.client.advance(5);
    journey.screen.shoot("vip_badge");
    press("vip_add_points");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("favor_tableview_popup.rml"); }));
    ASSERT_TRUE(useFromPage("pi_vip_points_100"));
    ASSERT_TRUE(useFromPage("pi_vip_points_100"));
    EXPECT_TRUE(journey.client.runUntil([] { return SyncedUserVip::current()->vip_level() == 2; }));
    for (int back = 0; back < 4 && journey.screen.isOpen("favor_tableview_popup.rml"); ++back) {
        journey.screen.pressBack();
        journey.client.advance(0.5);
    }
    ASSERT_TRUE(journey.client.runUntil(
        [&] { return !journey.screen.isOpen("favor_tableview_popup.rml") && journey.screen.isVisible("vip_level"); }));
    EXPECT_EQ(journey.screen.text("vip_level"), "VIP level 2");
    EXPECT_EQ(journey.screen.text("bar_label"), "300 / 600 VIP points");
    EXPECT_TRUE(journey.screen.isVisible("benefit_benefits_next_open_all_chests"));

    // The page's gift package opens once, shows what it gave, and counts down to its next opening.
    const double speedups = owned("pi_speedup_5m");
    ASSERT_TRUE(journey.screen.isVisible("vip_gift_pi_speedup_5m"));
    ASSERT_TRUE(journey.screen.isVisible("vip_gift_open"));
    // Opened but failed by the server, the package gives nothing and its button takes the next tap.
    journey.sandbox.fail({.match = "gift/open_gift_package", .count = 1});
    press("vip_gift_open");
    ASSERT_TRUE(journey.client.runUntil([] { return NetController::GetInstance().pendingCount() == 0; }));
    if (journey.client.runUntil([&] { return journey.screen.isOpen("error_popup.rml"); }, 2))
        journey.screen.tap("ok");
    ASSERT_TRUE(journey.client.runUntil([&] {
        return journey.screen.isUncovered("vip_gift_open") && !journey.screen.hasClass("vip_gift_open", "disabled");
    }));
    EXPECT_FALSE(journey.screen.isOpen("v_vip_reward_popup.rml"));
    EXPECT_EQ(owned("pi_speedup_5m"), speedups);
    press("vip_gift_open");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("v_vip_reward_popup.rml"); }));
    EXPECT_TRUE(journey.client.runUntil([&] { return owned("pi_speedup_5m") == speedups + 1; }));
    press("ok_button");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("vip_gift_timer"); }));
    EXPECT_FALSE(journey.screen.isVisible("vip_gift_open"));
    for (int back = 0; back < 4 && journey.screen.isOpen("vip.rml"); ++back) {
        journey.screen.pressBack();
        journey.client.advance(0.5);
    }
    openMyItems("misc_tab");

    // The stronghold lets the player open every resource pack of the bag at once, after a question.
    const double food = City::current()->getResourceByUID("cur_food");
    press("resources_tab");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("use_all_big_btn"); }));
    EXPECT_FALSE(journey.screen.hasClass("use_all_big_btn", "disabled_btn"));
    // Opened all at once but failed by the server, the packs stay, and the button takes the next tap.
    const double foodPacks = owned("pi_food_1k");
    ASSERT_GT(foodPacks, 0);
    journey.sandbox.fail({.match = "inventory/use_all_resource_items", .count = 1});
    press("use_all_big_btn");
    press("button_1");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("error_popup.rml"); }));
    Popup::Close("error_popup.rml");
    ASSERT_TRUE(journey.client.runUntil([&] { return !journey.screen.isOpen("error_popup.rml"); }));
    EXPECT_EQ(owned("pi_food_1k"), foodPacks);
    EXPECT_LT(City::current()->getResourceByUID("cur_food"), food + 1000) << "no pack was opened";
    press("use_all_big_btn");
    press("button_1");
    EXPECT_TRUE(journey.client.runUntil([] { return owned("pi_food_1k") == 0 && owned("pi_ore_10k") == 0; }));
    EXPECT_TRUE(journey.client.runUntil([&] { return City::current()->getResourceByUID("cur_food") >= food + 15000; }));
    EXPECT_EQ(owned("pi_gold_100"), 2) << "gold is no resource pack";

    // Level 10 takes two medals; the hero waits at its gate with the one medal that a new player has.
    const auto userId = User::current()->id();
    journey.sandbox.setRecords(userId,
                               {{"hero", {{"1", {{"level", 9}, {"experience", 22500}, {"needed_to_level", 0}}}}}});
    ASSERT_TRUE(journey.client.runUntil([] { return Hero::current()->level() == 9; }));
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("hero_levelup_popup.rml"); }));
    press("ok");
    ASSERT_EQ(owned("pi_hero_medal"), 1);
    press("nav_more");
    press("more_hero");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("unlock_level_icon"); }));
    press("unlock_level_icon");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("v_single_item_popup.rml"); }));
    EXPECT_EQ(journey.screen.text("gold_btn"), "Get Valor Medal");
    // Short of medals, the button leads to the store, and back returns to the hero.
    press("gold_btn");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("gold_store_page.rml"); }));
    for (int back = 0; back < 4 && journey.screen.isOpen("gold_store_page.rml"); ++back) {
        journey.screen.pressBack();
        journey.client.advance(0.5);
    }
    ASSERT_FALSE(journey.screen.isOpen("gold_store_page.rml"));
    journey.sandbox.setRecords(userId, {{"EmpireInventory", {{"603", {{"item_count", 2}}}}}});
    ASSERT_TRUE(journey.client.runUntil([] { return owned("pi_hero_medal") == 2; }));
    press("unlock_level_icon");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("v_single_item_popup.rml"); }));
    EXPECT_EQ(journey.screen.text("gold_btn"), "Unlock");
    EXPECT_FALSE(journey.screen.isVisible("accept")) << "the medals are spent by the unlock, not used";
    journey.screen.shoot("hero_unlock_popup");
    press("gold_btn");
    EXPECT_TRUE(journey.client.runUntil([] { return Hero::current()->level() == 10; }));
    EXPECT_EQ(owned("pi_hero_medal"), 0);
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("hero_levelup_popup.rml"); }));
    press("ok");
    EXPECT_FALSE(journey.screen.isVisible("unlock_level_icon"));
    journey.screen.shoot("hero_unlocked_level");
}

TEST_F(ItemUseJourney, TheCavesTheGearTheQuestsAndTheBookmarksTakeTheirItemsFromTheItemPage) {
    const auto dailyKeys = [] {
        std::vector<std::string> keys;
        for (const Ref<DailyQuest>& quest : DailyQuest::GetAll())
            keys.push_back(quest->key());
        return keys;
    };
    ASSERT_TRUE(journey.client.runUntil([&] { return !dailyKeys().empty(); }));
    const std::vector<std::string> quests = dailyKeys();
    const double energy = EmpireDungeon::current()->dark_energy_count();
    const int slots = Empire::current()->craft_slots();
    openMyItems("misc_tab");

    ASSERT_TRUE(useFromPage("pi_dark_energy_50"));
    EXPECT_TRUE(journey.client.runUntil([&] { return EmpireDungeon::current()->dark_energy_count() == energy + 50; }));
    ASSERT_TRUE(useFromPage("pi_equipment_bag"));
    EXPECT_TRUE(journey.client.runUntil([&] { return Empire::current()->craft_slots() == slots + 5; }));
    ASSERT_TRUE(useFromPage("pi_refresh_daily"));
    EXPECT_TRUE(journey.client.runUntil([&] { return dailyKeys() != quests; }));
    // Once the period of the daily quests has run its time, the client's timer asks for the next one, which hands
    // them out anew.
    ASSERT_TRUE(DailyQuestTime::Get());
    const double begun = DailyQuestTime::Get()->start();
    const std::vector<std::string> refreshed = dailyKeys();
    // One of them has run and waits for its claim when the period ends: the next period keeps it to be claimed.
    const std::string earned = refreshed.front();
    journey.sandbox.setRecords(User::current()->id(),
                               {{"daily_quest", {{earned, {{"status", 2}, {"starts", false}, {"ends", false}}}}}});
    ASSERT_TRUE(journey.client.runUntil([&] { return DailyQuest::Get(earned)->status() == 2; }));
    // A VIP that holds for good brings VIP quests with the next period; outside an alliance no alliance quests come.
    journey.sandbox.setRecords(User::current()->id(),
                               {{"UserVip", {{"1", {{"vip_level", 1}, {"vip_subscription_expires", 4294967295.0}}}}}});
    ASSERT_TRUE(journey.client.runUntil([] { return SyncedUserVip::isActive(); }));
    ASSERT_TRUE(VipQuest::GetAll().empty());
    const double span = QuestLimits::GetInstance().g_kQuestTimeSpan;
    journey.sandbox.advanceClock(span + 5);
    journey.client.skip(span + 5);
    EXPECT_TRUE(journey.client.runUntil([&] {
        return DailyQuestTime::Get()->start() >= begun + span && dailyKeys() != refreshed;
    })) << "no new period of daily quests";
    EXPECT_TRUE(journey.client.runUntil([] {
        return static_cast<int>(VipQuest::GetAll().size()) == QuestLimits::GetInstance().g_kVipQuestLimit;
    })) << "the new period handed out no VIP quests";
    EXPECT_GT(QuestLimits::GetInstance().g_kVipQuestLimit, 0);
    EXPECT_TRUE(AllianceQuest::GetAll().empty());

    // The quest page shows them on a tab of their own, whose refresh takes the VIP quest horn and hands out new ones;
    // the alliance's tab stays away outside an alliance.
    const auto vipKeys = [] {
        std::vector<std::string> keys;
        for (const Ref<VipQuest>& quest : VipQuest::GetAll())
            keys.push_back(quest->key());
        return keys;
    };
    const std::vector<std::string> vipQuests = vipKeys();
    journey.sandbox.setRecords(User::current()->id(),
                               {{"EmpireInventory", {{"4135", {{"item_id", 4135}, {"item_count", 1}}}}}});
    ASSERT_TRUE(journey.client.runUntil([] { return owned("pi_refresh_vip") == 1; }));
    press("nav_quests");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("daily_tab"); }));
    press("daily_tab");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("vip_tab"); }));
    EXPECT_FALSE(journey.screen.isVisible("alliance_tab"));
    press("vip_tab");
    EXPECT_TRUE(journey.screen.hasClass("vip_tab", "selected"));
    EXPECT_FALSE(journey.screen.hasClass("daily_tab", "selected"));
    EXPECT_EQ(journey.screen.visibleWithClass("content_table_cell").size(), vipQuests.size());
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("refresh"); }));
    journey.screen.shoot("vip_quests");
    press("refresh");
    EXPECT_TRUE(journey.client.runUntil([&] { return owned("pi_refresh_vip") == 0 && vipKeys() != vipQuests; }))
        << "the refresh handed out no new VIP quests";
    EXPECT_EQ(vipKeys().size(), vipQuests.size());
    // The streak that the server began at the login runs out a day later, as the page counts down.
    ASSERT_TRUE(journey.client.runUntil([&] {
        return journey.screen.isVisible("streak_time") &&
               journey.screen.text("streak_time") ==
                   localize("quests_streak_ends",
                            {{"time",
                              NumberFormatter::formatTimer(UlvQuestController::GetInstance().remainingStreakTime())}});
    })) << journey.screen.text("streak_time");
    EXPECT_GT(UlvQuestController::GetInstance().remainingStreakTime(), 12 * 3600);
    // From the second VIP level on, the VIP quests are done as they start: the tab says so, and a quest started
    // there waits for its claim at once, with the kingdom's clock standing still.
    EXPECT_FALSE(journey.screen.isVisible("auto_note")) << "the first level completes nothing by itself";
    journey.sandbox.setRecords(User::current()->id(), {{"UserVip", {{"1", {{"vip_level", 2}}}}}});
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("auto_note"); }));
    const auto vipStart = [&] {
        for (const Ref<rml::Element>& target : journey.screen.visibleTapTargets())
            if (target->GetId().starts_with("start_button_") && !target->IsClassSet("disabled"))
                return target;
        return Ref<rml::Element>();
    };
    ASSERT_TRUE(journey.client.runUntil([&] { return bool(vipStart()); })) << "a VIP quest to start";
    const std::string started = vipStart()->GetId().substr(std::string_view("start_button_").size());
    journey.sandbox.holdClock();
    journey.screen.tap(vipStart());
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("claim_button_" + started); }))
        << "the started quest is done at once";
    EXPECT_EQ(VipQuest::Get(started)->status(), 2);
    journey.sandbox.holdClock(false);
    journey.screen.shoot("vip_quests_autocompleted");
    for (int back = 0;
         back < 6 && (journey.screen.isOpen("daily_quest.rml") || journey.screen.isOpen("quests_root.rml")); ++back) {
        journey.screen.pressBack();
        journey.client.advance(0.5);
    }
    openMyItems("misc_tab");
    ASSERT_TRUE(DailyQuest::Get(earned)) << "the new period took away a quest completed and not yet claimed";
    EXPECT_EQ(DailyQuest::Get(earned)->status(), 2);
    EXPECT_EQ(DailyQuest::Get(earned)->claimed(), 0);
    EXPECT_EQ(std::ranges::count(journey.sandbox.requests(), "timed_quest/check_quest_gen"), 1);
    // A player without a streak had the server start one at once, and its day has not run out.
    EXPECT_EQ(std::ranges::count(journey.sandbox.requests(), "timed_quest/reset_quest_streak"), 1);

    const int bookmarks = Empire::current()->bookmark_limit();
    ASSERT_TRUE(useFromPage("pi_bookmarks"));
    EXPECT_TRUE(journey.client.runUntil([&] { return Empire::current()->bookmark_limit() == bookmarks + 5; }));
    const int most = Empire::current()->getMaxInventorySlots();
    ASSERT_TRUE(useFromPage("pi_legendary_bag"));
    EXPECT_TRUE(journey.client.runUntil([&] { return Empire::current()->getMaxInventorySlots() == most + 10; }));

    ASSERT_TRUE(useFromPage("pi_avatar_2"));
    ASSERT_TRUE(useFromPage("pi_adornment_1"));
    const Value unlocked = journey.sandbox.savedPlayer(User::current()->id())["notes"]["unlocked_objects"];
    EXPECT_EQ(unlocked["avatar"]["2"], 1);
    EXPECT_EQ(unlocked["adornment"]["1"], 1);

    // The painter's brush puts the unlocked picture on, chosen on a page where the pictures still for sale are greyed.
    journey.sandbox.setRecords(User::current()->id(),
                               {{"EmpireInventory", {{"4122", {{"item_id", 4122}, {"item_count", 1}}}}}});
    ASSERT_TRUE(journey.client.runUntil([] { return owned("pi_change_image") == 1; }));
    // Where the kingdom fails to say which pictures are unlocked, the page says so and offers none; Back leaves it.
    journey.sandbox.fail({.match = "inventory/get_unlocked_objects", .count = 1});
    tapUse("pi_change_image");
    ASSERT_TRUE(journey.client.runUntil([&] {
        return journey.screen.text("profile_image_status") == localize("profile_image_unavailable");
    })) << journey.screen.text("profile_image_status");
    if (journey.client.runUntil([&] { return journey.screen.isOpen("error_popup.rml"); }, 2))
        Popup::Close("error_popup.rml");
    EXPECT_FALSE(journey.screen.find("avatar_2"));
    journey.screen.pressBack();
    ASSERT_TRUE(journey.client.runUntil([&] { return !journey.screen.isOpen("profile_changeimage_popup.rml"); }));
    EXPECT_EQ(owned("pi_change_image"), 1);
    tapUse("pi_change_image");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("avatar_2"); })) << "the pictures";
    EXPECT_TRUE(journey.screen.hasClass("avatar_1", "selected")) << "the one worn";
    EXPECT_TRUE(journey.screen.hasClass("avatar_3", "locked"));
    EXPECT_FALSE(journey.screen.hasClass("avatar_2", "locked"));
    press("avatar_3");
    EXPECT_FALSE(journey.screen.hasClass("avatar_3", "selected")) << "a locked picture is not chosen";
    press("avatar_2");
    EXPECT_TRUE(journey.screen.hasClass("avatar_2", "selected"));
    journey.screen.shoot("profile_image_page");
    // A change that the server fails keeps the brush and the page, with the choice there to wear again.
    journey.sandbox.fail({.match = "inventory/change_profile_image", .count = 1});
    press("wear_btn");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("error_popup.rml"); }));
    Popup::Close("error_popup.rml");
    ASSERT_TRUE(journey.client.runUntil([&] { return !journey.screen.isOpen("error_popup.rml"); }));
    EXPECT_EQ(owned("pi_change_image"), 1);
    EXPECT_TRUE(journey.screen.isOpen("profile_changeimage_popup.rml"));
    EXPECT_TRUE(journey.screen.hasClass("avatar_2", "selected"));
    EXPECT_FALSE(journey.screen.hasClass("wear_btn", "disabled"));
    press("wear_btn");
    ASSERT_TRUE(journey.client.runUntil([] { return owned("pi_change_image") == 0; }));
    EXPECT_TRUE(journey.client.runUntil([] { return Empire::current()->integer("profile_image_idx"_k) == 2; }));
    EXPECT_TRUE(journey.client.runUntil([&] { return !journey.screen.isOpen("profile_changeimage_popup.rml"); }));

    // The scribe's quill gives the empire the name typed on a page of its own; the hero's name waits out its lock.
    const auto userId = User::current()->id();
    journey.sandbox.setRecords(userId, {{"EmpireInventory",
                                         {{"4150", {{"item_id", 4150}, {"item_count", 1}}},
                                          {"4151", {{"item_id", 4151}, {"item_count", 1}}}}}});
    ASSERT_TRUE(
        journey.client.runUntil([] { return owned("pi_rename_profile") == 1 && owned("pi_rename_hero") == 1; }));
    tapUse("pi_rename_profile");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("name_field"); })) << "the rename page";
    EXPECT_NE(journey.screen.text("rename_current").find(Empire::current()->getName()), std::string::npos);
    journey.screen.type("name_field", "Iron Vale");
    journey.screen.shoot("rename_page");
    press("rename_btn");
    ASSERT_TRUE(journey.client.runUntil([] { return owned("pi_rename_profile") == 0; }));
    EXPECT_TRUE(journey.client.runUntil([] { return Empire::current()->getName() == "Iron Vale"; }));
    EXPECT_TRUE(journey.client.runUntil([&] { return !journey.screen.isOpen("changing_name.rml"); }));

    const std::string lock = std::to_string(City::current()->id()) + ".11";
    journey.sandbox.setRecords(
        userId,
        {{"citybuff",
          {{lock,
            {{"buff_id", 11}, {"status", 1}, {"start_time", serverTime()}, {"end_time", serverTime() + 3600}}}}}});
    ASSERT_TRUE(journey.client.runUntil([] { return Buff::GetBuffRemainingTime("buff_lock_hero_name") > 0; }));
    tapUse("pi_rename_hero");
    const auto errorTitle = [] {
        const Ref<rml::Document> popup = Popup::GetPopup("error_popup.rml");
        return popup ? popup->GetData()["title"_k].text() : "";
    };
    ASSERT_TRUE(journey.client.runUntil([&] { return errorTitle() == "hero_name_locked_title"; }));
    EXPECT_FALSE(journey.screen.isOpen("changing_name.rml"));
    EXPECT_EQ(owned("pi_rename_hero"), 1);
    Popup::CloseAll();

    // Once the lock has run out, the quill names the hero on the same page. The kingdom judges the lock by its own
    // clock, which the client's reckoning of it may run ahead of.
    journey.sandbox.setRecords(userId, {{"citybuff", {{lock, {{"end_time", journey.sandbox.now() - 1}}}}}});
    ASSERT_TRUE(journey.client.runUntil([] { return Buff::GetBuffRemainingTime("buff_lock_hero_name") <= 0; }));
    tapUse("pi_rename_hero");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("name_field"); })) << "the rename page";
    journey.screen.type("name_field", "Brightblade");
    press("rename_btn");
    ASSERT_TRUE(journey.client.runUntil([] { return owned("pi_rename_hero") == 0; })) << errorTitle();
    EXPECT_TRUE(journey.client.runUntil([] { return Hero::current()->name() == "Brightblade"; }));
    EXPECT_TRUE(journey.client.runUntil([&] { return !journey.screen.isOpen("changing_name.rml"); }));

    // A shovel is for a locked plot of the city: used from the bag, the kingdom says where, and the shovel stays.
    const double shovels = owned("pi_hephaestus_shovel");
    ASSERT_GE(shovels, 1);
    tapUse("pi_hephaestus_shovel");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("error_popup.rml"); }));
    EXPECT_EQ(journey.screen.text("description"), "Tap a locked plot in the city to use this.");
    Popup::CloseAll();
    EXPECT_EQ(owned("pi_hephaestus_shovel"), shovels);
}

TEST_F(ItemUseJourney, ARefillAndARandomTeleportWorkFromTheCombatItems) {
    journey.sandbox.setRecords(User::current()->id(),
                               {{"UserAttackDataLimit", {{"solo_limit_elite", {{"attacks_remaining", 0}}}}}});
    ASSERT_TRUE(journey.client.runUntil([] {
        const Ref<UserAttackDataLimit> limit = UserAttackDataLimit::Get("solo_limit_elite");
        return limit && limit->attacks_remaining() == 0;
    }));
    openMyItems("combat_tab");
    ASSERT_TRUE(useFromPage("pi_attack_refill"));
    EXPECT_TRUE(
        journey.client.runUntil([] { return UserAttackDataLimit::Get("solo_limit_elite")->attacks_remaining() > 0; }));

    const TileLocation before = City::current()->map().value();
    ASSERT_TRUE(useFromPage("pi_random_teleport", {"ok"}));
    EXPECT_TRUE(journey.client.runUntil([&] { return City::current()->map() != before; }));
    EXPECT_EQ(City::current()->province_id(), before.province_id);

    // Without an alliance, the teleport to the alliance's leader says so in a passing note; nothing is sent and the
    // item stays.
    const double leaderTeleports = owned("pi_alliance_leader_teleport");
    ASSERT_GT(leaderTeleports, 0);
    tapUse("pi_alliance_leader_teleport");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("v_error_toast.rml"); }))
        << testing::PrintToString(journey.screen.documents());
    EXPECT_EQ(journey.screen.text("content"), localize("alliancecontroller_not_in_alliance"));
    journey.screen.shoot("leader_teleport_without_alliance");
    EXPECT_EQ(std::ranges::count(journey.sandbox.requests(), "alliance/get_closest_empty_tile_from_leader"), 0);
    EXPECT_EQ(owned("pi_alliance_leader_teleport"), leaderTeleports);
    EXPECT_TRUE(journey.client.runUntil([&] { return !journey.screen.isOpen("v_error_toast.rml"); })) << "it passes";
    // Nor does the teleport to the alliance's fortress go anywhere without an alliance: a notice says why.
    journey.sandbox.setRecords(User::current()->id(),
                               {{"EmpireInventory", {{"3405", {{"item_id", 3405}, {"item_count", 1}}}}}});
    ASSERT_TRUE(journey.client.runUntil([] { return owned("pi_alliance_territory_teleport") == 1; }));
    tapUse("pi_alliance_territory_teleport");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("error_popup.rml"); }));
    EXPECT_EQ(journey.screen.text("description"), localize("alliancecontroller_not_in_alliance"));
    Popup::Close("error_popup.rml");
    ASSERT_TRUE(journey.client.runUntil([&] { return !journey.screen.isOpen("error_popup.rml"); }));
    EXPECT_EQ(owned("pi_alliance_territory_teleport"), 1);

    // The bind to an ancient realm warns of what it means first; the city stands in a realm of another kind, so the
    // kingdom refuses it, the player is told why and the seal stays.
    journey.sandbox.setRecords(User::current()->id(),
                               {{"EmpireInventory", {{"4125", {{"item_id", 4125}, {"item_count", 1}}}}}});
    ASSERT_TRUE(journey.client.runUntil([] { return owned("pi_ancient_kingdom_bind") == 1; }));
    tapUse("pi_ancient_kingdom_bind");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("ok"); })) << "the warning";
    press("ok");
    ASSERT_TRUE(journey.client.runUntil(
        [&] { return std::ranges::count(journey.sandbox.requests(), "inventory/use_ancient_kingdom_bind") == 1; }));
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("error_popup.rml"); })) << "why not";
    journey.screen.shoot("ancient_bind_refused");
    press("ok");
    EXPECT_EQ(owned("pi_ancient_kingdom_bind"), 1);

    // A ward for a resource tile is placed from the map, never from the bag, which says so and keeps it.
    journey.sandbox.setRecords(User::current()->id(),
                               {{"EmpireInventory", {{"4137", {{"item_id", 4137}, {"item_count", 1}}}}}});
    ASSERT_TRUE(journey.client.runUntil([] { return owned("pi_grove_shield_8h") == 1; }));
    tapUse("pi_grove_shield_8h");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("error_popup.rml"); }));
    EXPECT_EQ(journey.screen.text("description"), "Use this item on a tile of the world map.");
    press("ok");
    EXPECT_FALSE(std::ranges::count(journey.sandbox.requests(), "inventory/use_resource_shield_item"));
    EXPECT_EQ(owned("pi_grove_shield_8h"), 1);

    // A bot's prison holds the hero: its page tells who holds it and for what bounty, and the hemlock sent from the bag
    // lets it die there. Its page then offers to bring it back, and the resurrection bought there does. The kingdom's
    // time stands still meanwhile, so that the bot neither frees nor executes the hero first.
    journey.sandbox.holdClock();
    const std::int64_t captor = sandbox::GameServer::kFirstBotId;
    const std::string hero = std::to_string(Hero::current()->id());
    const std::string cell = "1." + std::to_string(User::current()->id()) + ".1." + hero;
    journey.sandbox.setRecords(captor, {{"captured_hero", {{cell, {{"name", "hero_sela_name"}, {"army_id", 0}}}}}});
    journey.sandbox.setRecords(
        User::current()->id(),
        {{"hero", {{hero, {{"status", Hero::CAPTURED}, {"captor_name", "Warden Osk"}, {"bounty", 4000}}}}}});
    ASSERT_TRUE(journey.client.runUntil([] { return Hero::current()->isCaptured(); }));

    // The captor's city on the map shows that its prison holds a hero, and the coin of the bounty on it.
    const Value prisonMap = journey.sandbox.savedPlayer(captor)["records"]["city"]["1"]["map"];
    const TileLocation prisonAt{prisonMap["province_id"].integer(), prisonMap["chunk_id"].integer(),
                                prisonMap["tile_id"].integer()};
    WorldScene::OpenTo(prisonAt);
    const auto shows = [&](std::string_view image) {
        const Ref<WorldScene> world = WorldScene::GetInstance();
        const Ref<WorldMapTile> tile =
            world ? world->getWorldTileById(prisonAt.province_id, prisonAt.chunk_id, prisonAt.tile_id) : nullptr;
        if (SceneManager::GetInstance().getActiveSceneName() != "Field" || !tile ||
            tile->data.integer("captured_heroes_total"_k) != 1)
            return false;
        for (const Ref<scenegraph::Node>& node : tile->transientNodes)
            if (const auto icon = node.as<scenegraph::SpriteNode>();
                icon && icon->getSprite() && icon->getSprite()->getTextureName().find(image) != std::string::npos)
                return true;
        return false;
    };
    EXPECT_TRUE(journey.client.runUntil([&] { return shows("wm_captive_icon") && shows("wm_bounty_coin"); }))
        << "the captor's city shows no captive";
    journey.screen.shoot("item_use_prison_on_map");
    press("nav_scene");
    ASSERT_TRUE(journey.client.runUntil([] { return SceneManager::GetInstance().getActiveSceneName() == "City"; }));
    press("nav_more");
    press("more_hero");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("hero_captured_profile.rml"); }));
    EXPECT_EQ(journey.screen.text("captor_name"), "Warden Osk");
    EXPECT_EQ(journey.screen.text("bounty_amount"), "4,000");
    // A higher bounty named while the page is open shows at once: the page follows the hero's record.
    journey.sandbox.setRecords(User::current()->id(), {{"hero", {{hero, {{"bounty", 6000}}}}}});
    EXPECT_TRUE(journey.client.runUntil([&] { return journey.screen.text("bounty_amount") == "6,000"; }))
        << journey.screen.text("bounty_amount");
    EXPECT_TRUE(journey.screen.isOpen("hero_captured_profile.rml")) << "the hero is still held";
    press("close");

    ASSERT_GT(City::current()->getCityBonus("unlock_executable"), 0) << "the cemetery allows it";
    openMyItems("combat_tab");
    const std::string name = localize(Hero::current()->name());
    ASSERT_FALSE(name.empty());
    bool told = false;
    ASSERT_TRUE(useFromPage("pi_hemlock"));
    EXPECT_TRUE(journey.client.runUntil([&] {
        for (const Toast& toast : Toasts::getToasts())
            told = told || (toast.unlocalized_title == "toasts_4_title" &&
                            toast.content.toMarkup().str().find(name) != std::string::npos);
        return Hero::current()->isDead() && told;
    })) << "the notice names the hero";
    EXPECT_FALSE(journey.sandbox.savedPlayer(captor)["records"]["captured_hero"][Key(cell)].isPresent());

    // The cemetery lists the hero among the player's dead, under the player's own name.
    press("nav_back_btn");
    CityScene::GetInstance()->clickTarget(4);
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("build_graveyard_upgrade.rml"); }));
    press("deaths_tab");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("executed_hero_list"); }));
    EXPECT_TRUE(journey.screen.text("hero_name").ends_with("(Level 1)")) << journey.screen.text("hero_name");
    EXPECT_EQ(journey.screen.text("owner_name_type"), "Owner");
    EXPECT_EQ(journey.screen.text("owner_name"), Empire::current()->getName());
    EXPECT_FALSE(journey.screen.isVisible("more_heroes")) << "one short page holds them all";
    journey.screen.shoot("graveyard_deaths");
    press("nav_back_btn");

    press("nav_more");
    press("more_hero");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("resurrect_btn"); }));
    press("resurrect_btn");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("v_single_item_popup.rml"); }));
    press("accept");
    EXPECT_TRUE(journey.client.runUntil([] { return Hero::current()->isAvailable(); }));
    journey.sandbox.holdClock(false);
}

/// The gear chest fills the forge's slots, and a beast at home takes its tonic and its token.
TEST_F(ItemUseJourney, AGearChestAndTheBeastItemsWorkFromTheItemPage) {
    const std::string city = std::to_string(City::current()->id());
    journey.sandbox.setRecords(
        User::current()->id(),
        {{"beast_unit", {{city + ".1", {{"beast_id", 1}, {"id", 1}, {"level", 2}, {"is_in_city", true}}}}}});
    ASSERT_TRUE(journey.client.runUntil([] { return bool(SyncedBeastUnit::GetByBeastId(1)); }));

    const std::size_t gear = EmpireCraftItem::GetAll().size();
    openMyItems("treasures_tab_btn");
    ASSERT_TRUE(useFromPage("pi_gear_chest"));
    EXPECT_TRUE(journey.client.runUntil([&] { return EmpireCraftItem::GetAll().size() == gear + 2; }));

    press("misc_tab");
    ASSERT_TRUE(useFromPage("pi_beast_level"));
    EXPECT_TRUE(journey.client.runUntil([] { return SyncedBeastUnit::GetByBeastId(1)->getLevel() == 3; }));
    const double points = SyncedBeastUnit::GetByBeastId(1)->getTotalSkillPoints();
    ASSERT_TRUE(useFromPage("pi_beast_skill_point"));
    EXPECT_TRUE(
        journey.client.runUntil([&] { return SyncedBeastUnit::GetByBeastId(1)->getTotalSkillPoints() == points + 1; }));
}

/// A locked chest shows what opening it takes before it opens: one key on the required item's own page, a key and a
/// seal in a list, where a missing one leads to the store, and each opening uses up what it takes.
TEST_F(ItemUseJourney, LockedChestsTakeTheirKeysWhenTheyOpen) {
    const double speedups = owned("pi_speedup_15m");
    ASSERT_EQ(owned("pi_chest_key"), 1);
    openMyItems("treasures_tab_btn");
    tapUse("pi_iron_chest");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("v_single_item_popup.rml"); }));
    EXPECT_EQ(journey.screen.text("title"), "Locked Chest");
    EXPECT_EQ(journey.screen.text("banner_bottom_text"), "Opening Iron Chest takes 1 x Chest Key.");
    EXPECT_EQ(journey.screen.text("accept"), "Open");
    journey.screen.shoot("locked_chest_one_key");
    press("accept");
    ASSERT_TRUE(journey.client.runUntil([] { return owned("pi_iron_chest") == 0; }));
    EXPECT_EQ(owned("pi_chest_key"), 0);
    EXPECT_TRUE(journey.client.runUntil([&] { return owned("pi_speedup_15m") == speedups + 2; }));
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("random_chest_popup.rml"); }));
    press("ok");

    // Without the key and the seal the list says what is missing, and a missing row leads to where it is sold.
    tapUse("pi_war_chest");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("row_pi_storm_seal"); }));
    EXPECT_EQ(journey.screen.text("title"), "Locked Chest");
    EXPECT_TRUE(journey.screen.isVisible("row_pi_chest_key"));
    EXPECT_EQ(journey.screen.text("ok"), "Store");
    journey.screen.shoot("locked_chest_missing");
    // The missing seal's row leads to the store as well, and the way back finds the chest still shut in the bag.
    press("row_pi_storm_seal");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("gold_store_page.rml"); }));
    for (int back = 0; back < 4 && journey.screen.isOpen("gold_store_page.rml"); ++back) {
        journey.screen.pressBack();
        journey.client.advance(0.5);
    }
    ASSERT_FALSE(journey.screen.isOpen("gold_store_page.rml"));
    EXPECT_EQ(owned("pi_war_chest"), 1);
    // The list went with the store's opening: the bag's chest asks again.
    tapUse("pi_war_chest");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("row_pi_storm_seal"); }));
    press("ok");
    EXPECT_EQ(owned("pi_war_chest"), 1) << "nothing opens while the costs are unmet";
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("gold_store_page.rml"); }));
    for (int back = 0; back < 4 && journey.screen.isOpen("gold_store_page.rml"); ++back) {
        journey.screen.pressBack();
        journey.client.advance(0.5);
    }
    ASSERT_FALSE(journey.screen.isOpen("gold_store_page.rml"));

    journey.sandbox.setRecords(User::current()->id(), {{"EmpireInventory",
                                                        {{"407", {{"item_id", 407}, {"item_count", 1}}},
                                                         {"3302", {{"item_id", 3302}, {"item_count", 1}}}}}});
    ASSERT_TRUE(journey.client.runUntil([] { return owned("pi_chest_key") == 1 && owned("pi_storm_seal") == 1; }));
    openMyItems("treasures_tab_btn");
    tapUse("pi_war_chest");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("row_pi_storm_seal"); }));
    EXPECT_EQ(journey.screen.text("ok"), "Confirm");
    press("ok");
    ASSERT_TRUE(journey.client.runUntil([] { return owned("pi_war_chest") == 0; }));
    EXPECT_EQ(owned("pi_chest_key"), 0);
    EXPECT_EQ(owned("pi_storm_seal"), 0);
    EXPECT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("random_chest_popup.rml"); }));
}

/// Short of gold, the shop says so and leads to the gold store; with enough, the same tap buys.
TEST_F(ItemUseJourney, ShortOfGoldTheShopLeadsToTheGoldStore) {
    const auto userId = User::current()->id();
    const auto setFavor = [&](double favor) {
        journey.sandbox.setRecords(userId, {{"user", {{std::to_string(userId), {{"favor", favor}}}}}});
        return journey.client.runUntil([&] { return User::current()->favor() == favor; });
    };
    ASSERT_TRUE(setFavor(5));
    const double hours = owned("pi_speedup_60m");
    press("nav_items");
    press("shop_tab");
    press("speed_up_tab");
    for (int drag = 0; drag < 20 && !journey.screen.isVisible("button_pi_speedup_60m"); ++drag) {
        journey.screen.drag("store_table", {0, drag < 5 ? 300.0f : -300.0f});
        journey.client.advance(0.5);
    }
    press("button_pi_speedup_60m");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("confirm_popup.rml"); }));
    EXPECT_EQ(journey.screen.text("title"), "Not Enough Gold");
    journey.screen.shoot("not_enough_gold");
    press("ok");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("gold_store_page.rml"); }));
    for (int back = 0; back < 4 && journey.screen.isOpen("gold_store_page.rml"); ++back) {
        journey.screen.pressBack();
        journey.client.advance(0.5);
    }
    ASSERT_FALSE(journey.screen.isOpen("gold_store_page.rml"));
    EXPECT_EQ(owned("pi_speedup_60m"), hours);

    ASSERT_TRUE(setFavor(1000));
    press("button_pi_speedup_60m");
    EXPECT_TRUE(journey.client.runUntil([&] { return owned("pi_speedup_60m") == hours + 1; }));
    EXPECT_LT(User::current()->favor(), 1000);
}

/// The things that a sale holds open their own pages from the gold store: a random chest its odds, a chest of
/// choices what it offers, any other item its details.
TEST_F(ItemUseJourney, ASalesContentsOpenTheirOddsChoicesAndDetails) {
    static constexpr std::int64_t kChestSale = 9006;
    ASSERT_TRUE(journey.client.runUntil([] { return bool(EmpireInAppSale::Get(kChestSale)); }));
    press("favor_bar");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("gold_store_page.rml"); }));
    // Each sale is a page of its own within the store, which lists the first few of its contents.
    const auto cell = [&](std::size_t index) -> Ref<rml::Element> {
        const Ref<rml::Element> sale = journey.screen.find("sale_" + std::to_string(kChestSale));
        for (const Ref<rml::Element>& frame :
             sale ? sale->GetElementsByTagName("iframe") : std::vector<Ref<rml::Element>>{})
            if (const Ref<rml::Document> page = frame->GetContentDocument())
                if (const Ref<rml::Element> list = page->GetElementById("treasure_contents");
                    list && list->GetNumChildren() > index)
                    return list->GetChild(index);
        return nullptr;
    };
    ASSERT_TRUE(journey.client.runUntil([&] { return bool(cell(2)); })) << "the sale and its contents";
    journey.screen.tap(cell(1));
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("v_drop_rate_popup.rml"); }));
    EXPECT_EQ(journey.screen.text("title"), "Lucky Chest");
    const std::vector<std::string> odds = journey.screen.childTexts("rows");
    ASSERT_EQ(odds.size(), 4u);
    EXPECT_NE(odds.back().find("1 (5%)"), std::string::npos) << odds.back();
    journey.screen.shoot("sale_drop_rates");
    press("ok");
    ASSERT_TRUE(journey.client.runUntil([&] { return !journey.screen.isOpen("v_drop_rate_popup.rml"); }));

    journey.screen.tap(cell(2));
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("v_select_chest_info_popup.rml"); }));
    EXPECT_EQ(journey.screen.text("description"), "You may choose one of these.");
    EXPECT_TRUE(journey.screen.isVisible("row_pi_ore_10k"));
    press("ok");
    ASSERT_TRUE(journey.client.runUntil([&] { return !journey.screen.isOpen("v_select_chest_info_popup.rml"); }));

    journey.screen.tap(cell(0));
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("v_item_details_popup.rml"); }));
    EXPECT_EQ(journey.screen.text("description"), "Holds resources and speed-ups for a young city.");
    press("ok");
    ASSERT_TRUE(journey.client.runUntil([&] { return !journey.screen.isOpen("v_item_details_popup.rml"); }));

    // The card lists three of the sale's four things; "See all" lists them all, with the sale's buy button.
    const auto inSale = [&](std::string_view id) -> Ref<rml::Element> {
        const Ref<rml::Element> sale = journey.screen.find("sale_" + std::to_string(kChestSale));
        for (const Ref<rml::Element>& frame : sale->GetElementsByTagName("iframe"))
            if (const Ref<rml::Document> page = frame->GetContentDocument())
                if (const Ref<rml::Element> found = page->GetElementById(id))
                    return found;
        return nullptr;
    };
    ASSERT_TRUE(inSale("see_all_btn"));
    ASSERT_TRUE(inSale("see_all_btn")->IsElementReallyVisible());
    // The store's list is scrolled to bring the sale's foot into view, as a player's thumb would.
    journey.screen.drag("store_list", {0, -300.0f});
    journey.client.advance(0.5);
    journey.screen.shoot("sale_see_all_button");
    journey.screen.tap(inSale("see_all_btn"));
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("promo_see_all_popup.rml"); }));
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.childTexts("contents").size() == 4; }));
    EXPECT_EQ(journey.screen.text("title"), "A second builder");
    EXPECT_NE(journey.screen.childTexts("contents").back().find("8 Hour Peace Shield"), std::string::npos);
    journey.client.frames(3);
    journey.screen.shoot("sale_see_all");
    // A row of the list opens its page as the card's rows do.
    journey.screen.tap(journey.screen.find("contents")->GetChild(1));
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("v_drop_rate_popup.rml"); }));
    press("ok");
    ASSERT_TRUE(journey.client.runUntil([&] { return !journey.screen.isOpen("v_drop_rate_popup.rml"); }));
    press("buy_button");
    ASSERT_TRUE(journey.client.runUntil([] { return bool(gfx::Alert::Top()); })) << "the test store's question";
    EXPECT_FALSE(journey.screen.isOpen("promo_see_all_popup.rml"));
    gfx::Alert::Top()->dismiss(gfx::AlertResult::Cancel);
}

/// Under a quartermaster's writ a resource pack opens several of its kind at once, after a question that also offers
/// a single one, and a popup tells what they gave together.
TEST_F(ItemUseJourney, AWritOpensResourcePacksFiveAtATime) {
    openMyItems("misc_tab");
    ASSERT_TRUE(useFromPage("pi_quartermasters_writ"));
    ASSERT_TRUE(journey.client.runUntil([] { return City::current()->getHeroBonus("open_n_resources") == 5; }));

    const double food = City::current()->getResourceByUID("cur_food");
    const double packs = owned("pi_food_1k");
    ASSERT_GE(packs, 5);
    press("resources_tab");
    tapUse("pi_food_1k");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("button_0"); }));
    EXPECT_EQ(journey.screen.text("button_0"), "Use 5");
    EXPECT_EQ(journey.screen.text("button_1"), "Use 1");
    press("button_0");
    ASSERT_TRUE(journey.client.runUntil([&] { return owned("pi_food_1k") == packs - 5; }));
    EXPECT_TRUE(journey.client.runUntil([&] { return City::current()->getResourceByUID("cur_food") >= food + 5000; }));
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("open_x_resource_popup.rml"); }));
    EXPECT_NE(journey.screen.text("description").find("5,000"), std::string::npos)
        << journey.screen.text("description");
    journey.screen.shoot("open_five_packs");
    press("ok");

    // The last pack of a kind opens without a question.
    ASSERT_EQ(owned("pi_wood_10k"), 1);
    ASSERT_TRUE(useFromPage("pi_wood_10k"));
    EXPECT_FALSE(journey.screen.isOpen("open_x_resource_popup.rml")) << "one pack needs no question";
}

/// A caravan whose charters are still on their way when the game closes shows its loading page again once the game has
/// started anew, and is taken away when done.
TEST_F(ItemUseJourney, ACaravanStillUnderWayAtAStartShowsItsLoadingPageAgain) {
    const int wall = City::current()->highestLevelForBuilding("building_u_wall");
    // The kingdom's clock stands still, so that the caravan is still under way when the game starts again.
    journey.sandbox.holdClock();
    openMyItems("misc_tab");
    ASSERT_TRUE(useFromPage("pi_batch_bundle_builder", {"button_0", "ok"}));
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("batch_bundle_request.rml"); }));
    ASSERT_FALSE(EmpireBatchBundle::GetAll().empty());
    journey.client.restart();
    ASSERT_TRUE(journey.reachGame());
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("batch_bundle_request.rml"); }))
        << "the caravan's page, again";
    ASSERT_FALSE(EmpireBatchBundle::GetAll().empty());
    journey.sandbox.holdClock(false);
    EXPECT_TRUE(journey.client.runUntil([] { return EmpireBatchBundle::GetAll().empty(); })) << "removed once done";
    EXPECT_EQ(City::current()->highestLevelForBuilding("building_u_wall"), wall + 1);
}

/// A charter raises the farms at once; a caravan brings its charters one after the other behind its loading page; an
/// explorer's kit goes to the hero's pack for the dungeon, and a keepsake box to the player whom the event paired with.
TEST_F(ItemUseJourney, BundlesAKitAndAKeepsakeWorkFromTheItemPage) {
    const auto farms = [] {
        std::vector<int> levels;
        for (const Ref<SyncedBuilding>& building : SyncedBuilding::GetAll())
            if (building->building_id() == Building::GetByUID("building_c_rural_farm")->id())
                levels.push_back(building->getLevel());
        return levels;
    };
    ASSERT_EQ(farms(), std::vector<int>{1});
    openMyItems("misc_tab");
    ASSERT_TRUE(useFromPage("pi_bundle_farms", {"button_0", "ok"}));
    EXPECT_TRUE(journey.client.runUntil([&] { return farms() == std::vector<int>{3, 3}; }));
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("bundle_item_popup.rml"); }));
    press("ok");

    const int wall = City::current()->highestLevelForBuilding("building_u_wall");
    ASSERT_TRUE(useFromPage("pi_batch_bundle_builder", {"button_0", "ok"}));
    EXPECT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("batch_bundle_request.rml"); }));
    EXPECT_TRUE(journey.client.runUntil([] { return EmpireBatchBundle::GetAll().empty(); })) << "removed once done";
    EXPECT_EQ(City::current()->highestLevelForBuilding("building_u_wall"), wall + 1);
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("bundle_item_popup.rml"); }));
    press("ok");

    // A drill book of linear research goes at once, and ends on the details of the training it raised.
    ASSERT_TRUE(useFromPage("pi_bundle_eda_training"));
    EXPECT_TRUE(journey.client.runUntil([] {
        return EmpireResearch::GetLevel("research_edr_eda_fire_bolt") == 3 &&
               EmpireResearch::GetLevel("research_edr_eda_mend") == 1;
    }));
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("explorer_dungeon_store_details.rml"); }));
    EXPECT_EQ(LinearResearch::GetByUID("lr_eda_training")
                  ->getActiveResearchInfo(HeroesSourceContext::CreateLegacyContext())
                  ->current_total_level,
              4);
    // Only what the training gives now: nothing is offered to buy.
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.text("gain_now_1") == "20"; }));
    EXPECT_EQ(journey.screen.text("gain_next_1"), "");
    press("close");

    // A scholar's primer raises the studies that it names at once, once its popup has listed what each one reaches.
    const int primer = FavorItem::GetByUID("pi_bundle_scholars_primer")->id();
    journey.sandbox.setRecords(
        User::current()->id(),
        {{"EmpireInventory", {{std::to_string(primer), {{"item_id", primer}, {"item_count", 1}}}}}});
    ASSERT_TRUE(journey.client.runUntil([] { return owned("pi_bundle_scholars_primer") == 1; }));
    tapUse("pi_bundle_scholars_primer");
    press("button_0");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("bundle_item_popup.rml"); }));
    const std::string grants = journey.screen.text("rows");
    EXPECT_NE(grants.find("Forestry"), std::string::npos) << grants;
    EXPECT_NE(grants.find("Level 2"), std::string::npos) << grants;
    EXPECT_NE(grants.find("Swift Study"), std::string::npos) << grants;
    EXPECT_NE(grants.find("Level 1 (max)"), std::string::npos) << grants;
    journey.screen.shoot("research_bundle");
    press("ok");
    ASSERT_TRUE(journey.client.runUntil([] {
        return EmpireResearch::GetLevel("research_t_forestry") == 2 &&
               EmpireResearch::GetLevel("research_t_instant_study") == 1;
    }));
    EXPECT_EQ(owned("pi_bundle_scholars_primer"), 0);
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("bundle_item_popup.rml"); }));
    press("ok");

    // Drills that raise two trainings ask first, with what each would reach: the explorer's training its top, the
    // arcana their first level.
    const int drills = FavorItem::GetByUID("pi_bundle_eda_drills")->id();
    journey.sandbox.setRecords(
        User::current()->id(),
        {{"EmpireInventory", {{std::to_string(drills), {{"item_id", drills}, {"item_count", 1}}}}}});
    ASSERT_TRUE(journey.client.runUntil([] { return owned("pi_bundle_eda_drills") == 1; }));
    tapUse("pi_bundle_eda_drills");
    press("button_0");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("bundle_item_popup.rml"); }));
    const std::string drilled = journey.screen.text("rows");
    EXPECT_NE(drilled.find("Fire Bolt Level 6 (max)"), std::string::npos) << drilled;
    EXPECT_NE(drilled.find("Sunder Level 1"), std::string::npos) << drilled;
    press("ok");
    ASSERT_TRUE(journey.client.runUntil([] {
        return EmpireResearch::GetLevel("research_edr_eda_mend") == 3 &&
               EmpireResearch::GetLevel("research_edr_eda_sunder") == 1;
    }));
    EXPECT_EQ(owned("pi_bundle_eda_drills"), 0);
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("bundle_item_popup.rml"); }));
    press("ok");

    press("treasures_tab_btn");
    ASSERT_TRUE(useFromPage("pi_explorer_kit"));
    EXPECT_TRUE(journey.client.runUntil([] {
        const Ref<DungeonConsumable> kits = DungeonConsumable::Get(FavorItem::GetByUID("pi_ed_repair_kit")->id());
        return kits && kits->count() == 2;
    }));
    EXPECT_EQ(DungeonConsumable::getManaPotionCount(), 1);

    const Ref<EmpireTarget> partner = EmpireTarget::Get(EmpireTarget::VALENTINE_TARGET);
    ASSERT_TRUE(partner && EmpireTarget::HasTarget(EmpireTarget::VALENTINE_TARGET));
    const auto theirFood = [&] {
        const Value held =
            journey.sandbox.savedPlayer(static_cast<int>(partner->target_user_id()))["records"]["EmpireInventory"];
        return held[std::to_string(FavorItem::GetByUID("pi_food_10k")->id())]["item_count"].number();
    };
    const double food = theirFood();
    ASSERT_TRUE(useFromPage("pi_gift_chest"));
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("ok_popup.rml"); }));
    EXPECT_EQ(journey.screen.text("title"), "Gift Sent");
    press("ok");
    EXPECT_EQ(theirFood(), food + 1);
}

/// The stronghold's speed-ups, opened from its timer while much of the upgrade is left, offer the free finish once the
/// time left falls under what is free, and the free finish ends the upgrade.
TEST_F(ItemUseJourney, ABuildingsSpeedUpsOfferTheFreeFinishOnceItIsDue) {
    const auto stronghold = [] { return City::current()->getBuildingAtSlot(1); };
    const BuildingContext upgrade = BuildingUtils::GetCityBuildingContext(
        {.uid = stronghold()->uid(), .slot_id = 1, .building = stronghold()}, BuildingUtils::kUpgrade);
    BuildingUtils::Upgrade(upgrade, {}, BuildingUtils::GetDefaultUpgradeCallbacks(upgrade));
    ASSERT_TRUE(journey.client.runUntil([&] { return stronghold()->isInProgress() && !stronghold()->_expected(); }));
    const auto endIn = [&](double seconds) {
        const double ends = journey.sandbox.advanceClock(0) + seconds;
        journey.sandbox.setRecords(User::current()->id(),
                                   {{"building", {{SyncedData::MakeKey(1, 1), {{"ends", ends}}}}}});
        return journey.client.runUntil([&] { return stronghold()->ends() == ends; });
    };
    ASSERT_TRUE(endIn(3600));
    journey.client.advance(1.5);
    press("timer_button_1");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("favor_tableview_popup.rml"); }));
    EXPECT_FALSE(journey.screen.find("use_btn_free_speedup"));

    ASSERT_TRUE(endIn(30));
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("use_btn_free_speedup"); }));
    // A free finish that the kingdom fails leaves the upgrade running; the list has closed with the tap, and the
    // timer's speed-ups offer the free finish again.
    journey.sandbox.fail({.match = "speedup_inventory/use_free_building_speedup", .count = 1});
    press("use_btn_free_speedup");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("error_popup.rml"); }));
    Popup::Close("error_popup.rml");
    ASSERT_TRUE(journey.client.runUntil([&] { return !journey.screen.isOpen("error_popup.rml"); }));
    ASSERT_TRUE(journey.client.settle());
    EXPECT_EQ(stronghold()->getLevel(), 1);
    EXPECT_TRUE(stronghold()->isInProgress());
    ASSERT_TRUE(endIn(3600));
    journey.client.advance(1.5);
    press("timer_button_1");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("favor_tableview_popup.rml"); }));
    ASSERT_TRUE(endIn(30));
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("use_btn_free_speedup"); }));
    press("use_btn_free_speedup");
    EXPECT_TRUE(journey.client.runUntil([&] { return stronghold()->getLevel() == 2; }));

    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("build_stronghold_levelup_popup.rml"); }));
    press("ok");

    // A costly speed-up bought with its use asks first; the answer pays for it and finishes the farm's upgrade.
    const auto userId = User::current()->id();
    journey.sandbox.setRecords(userId, {{"user", {{std::to_string(userId), {{"favor", 6000}}}}}});
    ASSERT_TRUE(journey.client.runUntil([] { return User::current()->favor() == 6000; }));
    const auto farm = [] { return City::current()->getBuildingAtSlot(21); };
    const BuildingContext farmUpgrade = BuildingUtils::GetCityBuildingContext(
        {.uid = farm()->uid(), .slot_id = 21, .building = farm()}, BuildingUtils::kUpgrade);
    BuildingUtils::Upgrade(farmUpgrade, {}, BuildingUtils::GetDefaultUpgradeCallbacks(farmUpgrade));
    ASSERT_TRUE(journey.client.runUntil([&] { return farm()->isInProgress() && !farm()->_expected(); }));
    const double farmEnds = journey.sandbox.advanceClock(0) + 20 * 3600;
    journey.sandbox.setRecords(userId, {{"building", {{SyncedData::MakeKey(1, 21), {{"ends", farmEnds}}}}}});
    ASSERT_TRUE(journey.client.runUntil([&] { return farm()->ends() == farmEnds; }));
    journey.client.advance(1.5);
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("timer_button_1"); }));
    press("timer_button_1");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("favor_tableview_popup.rml"); }));
    for (int drag = 0; drag < 20 && !journey.screen.isVisible("button_pi_speedup_24h"); ++drag) {
        journey.screen.drag("store_table", {0, -300.0f});
        journey.client.advance(0.5);
    }
    press("button_pi_speedup_24h");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("yes"); })) << "the price is asked";
    journey.screen.shoot("costly_speedup_confirm");
    EXPECT_EQ(farm()->getLevel(), 1);
    // Gold spent elsewhere while the question stands: the answer finds too little, says so and buys nothing.
    journey.sandbox.setRecords(userId, {{"user", {{std::to_string(userId), {{"favor", 5}}}}}});
    ASSERT_TRUE(journey.client.runUntil([] { return User::current()->favor() == 5; }));
    press("yes");
    ASSERT_TRUE(journey.client.runUntil([&] {
        return journey.screen.isOpen("confirm_popup.rml") && journey.screen.text("title") == "Not Enough Gold";
    }));
    journey.screen.shoot("costly_speedup_short");
    press("cancel");
    ASSERT_TRUE(journey.client.runUntil([&] { return !journey.screen.isOpen("confirm_popup.rml"); }));
    ASSERT_TRUE(journey.client.settle());
    EXPECT_EQ(farm()->getLevel(), 1);
    EXPECT_EQ(User::current()->favor(), 5);
    journey.sandbox.setRecords(userId, {{"user", {{std::to_string(userId), {{"favor", 6000}}}}}});
    ASSERT_TRUE(journey.client.runUntil([] { return User::current()->favor() == 6000; }));
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isUncovered("button_pi_speedup_24h"); }));
    press("button_pi_speedup_24h");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("yes"); }));
    press("yes");
    EXPECT_TRUE(journey.client.runUntil([&] { return farm()->getLevel() == 2; }));
    EXPECT_EQ(User::current()->favor(), 1000);
}

/// A realm that holds its cities: the empty place beyond its border tells why the city may not go there, and the
/// placement menu does not open.
TEST_F(ItemUseJourney, ARealmThatHoldsTheCityRefusesATeleportOutOfIt) {
    const int home = City::current()->province_id();
    journey.sandbox.setRecords(User::current()->id(),
                               {{"provincebonus", {{std::to_string(home), {{"restricted_teleport", 1}}}}}});
    press("nav_scene");
    ASSERT_TRUE(journey.client.runUntil(
        [] { return SceneManager::GetInstance().getActiveSceneName() == "Field" && WorldScene::GetInstance(); }));
    const int abroad = home == 1 ? 2 : 1;
    WorldScene::GetInstance()->moveMapToTile(abroad, 5, 136);
    Ref<WorldMapTile> place;
    ASSERT_TRUE(journey.client.runUntil([&] {
        for (const auto& [id, tile] : WorldScene::GetInstance()->getWorldTiles())
            if (tile->data.location().province_id == abroad &&
                WorldMapTileData::GetTileType(tile->data) == WorldMapTileData::Type::None && takesBuildings(*tile))
                place = tile;
        return place != nullptr;
    }));
    WorldScene::GetInstance()->moveMapToTile(place->data.location().province_id, place->data.location().chunk_id,
                                             place->data.location().tile_id);
    journey.client.advance(0.5);
    tapTile(journey.client, *place);
    journey.client.advance(1);
    ASSERT_TRUE(journey.screen.isOpen("v_world_tile_popup.rml"));
    press("teleport_btn");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("ok_popup.rml"); }));
    EXPECT_EQ(journey.screen.text("description"), "Your city cannot leave this realm now.");
    EXPECT_FALSE(WorldRadialMenu::current()) << "no placement menu";
    press("ok");

    // Free to leave, but past the beginner's years while still holding a beginner's teleport and no other: the
    // placement menu takes that one, and the kingdom, asked whether it may leave the province, says no. The city
    // and the teleport stay.
    const int level = Empire::getLevel();
    journey.sandbox.setRecords(User::current()->id(),
                               {{"provincebonus", {{std::to_string(home), {{"restricted_teleport", 0}}}}},
                                {"building", {{"1.1", {{"level", 6}}}}},
                                {"EmpireInventory",
                                 {{"3401", {{"item_id", 3401}, {"item_count", 0}}},
                                  {"3402", {{"item_id", 3402}, {"item_count", 0}}},
                                  {"3403", {{"item_id", 3403}, {"item_count", 1}}}}}});
    ASSERT_TRUE(journey.client.runUntil([] {
        return owned("pi_new_epic_teleport") == 1 && owned("pi_advanced_teleport") == 0 &&
               owned("pi_major_teleport_targetted") == 0 && Empire::getLevel() == 6 &&
               City::GetProvinceBonus("restricted_teleport") == 0;
    }));
    // The kingdom's news of the new level comes with its popup.
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("build_stronghold_levelup_popup.rml"); }));
    press("ok");
    {
        const Ref<WorldScene> world = WorldScene::GetInstance();
        const std::optional<TileLocation> before = City::current()->map();
        const TileLocation at = place->data.location();
        world->moveMapToTile(at.province_id, at.chunk_id, at.tile_id);
        journey.client.advance(0.5);
        tapTile(journey.client, *place);
        journey.client.advance(1);
        ASSERT_TRUE(journey.screen.isOpen("v_world_tile_popup.rml")) << strings::join(journey.screen.documents(), ", ");
        press("teleport_btn");
        ASSERT_TRUE(journey.client.runUntil([&] {
            const Ref<TeleportMenuRenderer> menu = WorldRadialMenu::current().as<TeleportMenuRenderer>();
            return menu && menu->data() && menu->data()->item_uid == "pi_new_epic_teleport" &&
                   world->tileObjectLayer()->findNamedSubNode("btn_confirm_radial_Image1");
        })) << "the placement menu takes the beginner's teleport";
        const Ref<scenegraph::Node> confirm = world->tileObjectLayer()->findNamedSubNode("btn_confirm_radial_Image1");
        input::Cursor tap;
        tap.phase = input::CursorPhase::Up;
        tap.changedLocation = ZRGraphics::windowToDevice(confirm->getScreenPosition(*world->getCamera()));
        world->onCursorPress(tap);
        ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("ok_popup.rml"); }));
        EXPECT_EQ(journey.screen.text("title"), "Beginner's Teleport");
        EXPECT_EQ(journey.screen.text("description"),
                  "Your beginner's teleport can no longer take your city out of its province.");
        EXPECT_EQ(std::ranges::count(journey.sandbox.requests(), "game_events/beginner_teleport_province_status"), 1);
        EXPECT_EQ(std::ranges::count(journey.sandbox.requests(), "inventory/use_target_teleport"), 0)
            << "no teleport is asked for";
        journey.client.frames(3);
        journey.screen.shoot("beginner_teleport_refused");
        press("ok");
        EXPECT_EQ(City::current()->map(), before);
        EXPECT_EQ(owned("pi_new_epic_teleport"), 1);
    }
    journey.sandbox.setRecords(User::current()->id(), {{"building", {{"1.1", {{"level", level}}}}}});
    ASSERT_TRUE(journey.client.runUntil([&] { return Empire::getLevel() == level; }));

    // Free to leave, and without a beginner's teleport, an empire no higher than the province's limit may take a
    // legendary teleport there: the same tile now opens the placement menu, and confirming moves the city.
    journey.sandbox.setRecords(
        User::current()->id(),
        {{"provincebonus", {{std::to_string(home), {{"restricted_teleport", 0}}}}},
         {"EmpireInventory",
          {{"3403", {{"item_id", 3403}, {"item_count", 0}}}, {"3401", {{"item_id", 3401}, {"item_count", 1}}}}}});
    ASSERT_TRUE(journey.client.runUntil([] {
        return owned("pi_new_epic_teleport") == 0 && owned("pi_advanced_teleport") == 1 &&
               City::GetProvinceBonus("restricted_teleport") == 0;
    }));
    const TileLocation first = place->data.location();
    EXPECT_EQ(Province::GetTeleportChoice(home, Fields(Value{{"province_id", first.province_id},
                                                             {"chunk_id", first.chunk_id},
                                                             {"id", first.tile_id}}))
                  .choice,
              Province::kLegendaryTeleportChoice);
    // A city wants room around it, which a free tile may lack: the kingdom says so, and the next free tile is tried.
    const std::vector<Ref<WorldMapTile>> candidates = freeTilesOf(abroad);
    bool moved = false;
    for (std::size_t tried = 0; !moved && tried < candidates.size() && tried < 8; ++tried) {
        moved = teleportFromTheMap(candidates[tried]);
        ASSERT_TRUE(moved || journey.screen.isOpen("error_popup.rml"));
        if (!moved) {
            EXPECT_EQ(journey.screen.text("description"), "That tile is taken.");
            press("ok");
        }
    }
    ASSERT_TRUE(moved) << "the city moved to another province";
    EXPECT_EQ(City::current()->province_id(), abroad);
    EXPECT_EQ(owned("pi_advanced_teleport"), 0);
}

/// A scout's lantern, used from the player's items, locates a bandit hideout near the city that only this player's
/// map shows; the player raids it from its tile, and once it has fallen the tile is bare land again.
TEST_F(ItemUseJourney, AScoutsLanternLocatesAHideoutThatOnlyThePlayerSeesAndRaids) {
    journey.sandbox.setRecords(User::current()->id(),
                               {{"EmpireInventory", {{"4244", {{"item_id", 4244}, {"item_count", 1}}}}}});
    ASSERT_TRUE(journey.client.runUntil([] { return owned("pi_locate_pve") == 1; }));
    openMyItems("combat_tab");
    tapUse("pi_locate_pve");
    ASSERT_TRUE(
        journey.client.runUntil([] { return owned("pi_locate_pve") == 0 && !UserPrivateTile::GetAll().empty(); }));
    const Ref<UserPrivateTile> hideout = UserPrivateTile::GetAll().front();
    const TileLocation place{hideout->province_id(), hideout->chunk_id(), hideout->tile_id()};
    EXPECT_FALSE(hideout->isCompleted());
    journey.screen.pressBack();
    ASSERT_TRUE(journey.client.runUntil([&] { return !journey.screen.isOpen("item_store2.rml"); }));

    press("nav_scene");
    ASSERT_TRUE(journey.client.runUntil(
        [] { return SceneManager::GetInstance().getActiveSceneName() == "Field" && WorldScene::GetInstance(); }));
    const Ref<WorldScene> world = WorldScene::GetInstance();
    world->moveMapToTile(place.province_id, place.chunk_id, place.tile_id);
    Ref<WorldMapTile> tile;
    ASSERT_TRUE(journey.client.runUntil([&] {
        tile = world->getWorldTileById(place.province_id, place.chunk_id, place.tile_id);
        return tile && tile->data.integer("private_tile_id"_k) == hideout->id() &&
               WorldMapPopupHelper::GetActionType(*tile) == WorldMapTileData::Type::PveCity;
    })) << "the hideout on the finder's map";
    EXPECT_EQ(WorldMapTileData::GetPrivateTile(tile->data), hideout);
    ASSERT_TRUE(journey.client.runUntil([&] { return tile->delegate == &PrivateTilePveCityDelegate::GetInstance(); }))
        << "drawn as the finder's own objective";
    journey.client.advance(1);
    journey.screen.shoot("located_hideout");
    // A teleport asked for hides the player's objectives until the kingdom answers; refused, the hideout shows again
    // and the city stays.
    const std::optional<TileLocation> home = City::current()->map();
    const auto teleportsAsked = [&] {
        return std::ranges::count(journey.sandbox.requests(), "teleport_inventory/use_random_teleport");
    };
    journey.sandbox.fail({.match = "teleport_inventory/use_random_teleport", .status = 500, .count = 1});
    ItemUse::requestUse(4106, false, {});
    journey.client.advance(0.5);
    if (journey.screen.isVisible("ok"))
        press("ok");
    ASSERT_TRUE(journey.client.runUntil([&] { return teleportsAsked() == 1 && journey.client.isQuiet(); }));
    for (int i = 0; i < 3 && journey.screen.isVisible("ok"); ++i)
        press("ok");
    ASSERT_TRUE(journey.client.runUntil([&] {
        tile = world->getWorldTileById(place.province_id, place.chunk_id, place.tile_id);
        return tile && !tile->data.flag("ignore_private_tile_obj"_k) &&
               tile->delegate == &PrivateTilePveCityDelegate::GetInstance();
    })) << "the hideout shows again";
    EXPECT_EQ(City::current()->map(), home);
    // Its information names the hideout.
    tapTile(journey.client, *tile);
    journey.client.advance(1);
    ASSERT_NO_FATAL_FAILURE(tapRadialButton(journey.client, localize("radial_info")));
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("hero_pve_popup.rml"); }));
    EXPECT_EQ(journey.screen.text("creature_name"), "Bandit Hideout");
    journey.screen.shoot("located_hideout_info");
    journey.screen.pressBack();
    ASSERT_TRUE(journey.client.runUntil([&] { return !journey.screen.isOpen("hero_pve_popup.rml"); }));
    tapTile(journey.client, *tile);
    journey.client.advance(1);
    ASSERT_NO_FATAL_FAILURE(tapRadialButton(journey.client, localize("radial_attack")));
    journey.client.advance(0.5);
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("march_v2.rml"); }));
    press("max_btn");
    press("send_btn");
    journey.client.advance(1);
    if (journey.screen.isOpen("no_hero_warning_popup.rml"))
        press("send_anyway_btn");
    ASSERT_TRUE(journey.client.runUntil([&] { return hideout->hasIncomingMarch(); })) << "the raiders are on their way";
    ASSERT_TRUE(journey.client.runUntil([&] {
        journey.sandbox.advanceClock(30);
        return hideout->isCompleted();
    })) << "the hideout falls";
    EXPECT_TRUE(journey.client.runUntil([&] { return !hideout->hasIncomingMarch(); })) << "the raiders turn home";
    ASSERT_TRUE(journey.client.runUntil([&] {
        tile = world->getWorldTileById(place.province_id, place.chunk_id, place.tile_id);
        return tile && !PrivateTilePveCityDelegate::GetInstance().getWorldMapCombatObjects(*tile).object;
    })) << "once its fall has played, the tile is bare land";
    journey.screen.shoot("fallen_hideout");
}

/// A hunter's horn locates a lone beast near the city that only this player sees, marked as a fight of its own; the
/// player's hero hunts it from its tile, it turns to face the blow, and once it has fallen the tile is bare land again.
TEST_F(ItemUseJourney, AHuntersHornLocatesALoneBeastThatOnlyThePlayersHeroHunts) {
    ASSERT_TRUE(joinAllianceByTag(journey.client, journey.screen, "IRW"));
    journey.sandbox.setRecords(User::current()->id(),
                               {{"EmpireInventory", {{"4245", {{"item_id", 4245}, {"item_count", 1}}}}}});
    ASSERT_TRUE(journey.client.runUntil([] { return owned("pi_locate_beast") == 1; }));
    // Back from the alliance's pages to the city.
    ASSERT_TRUE(journey.client.runUntil([&] {
        if (!journey.screen.isVisible("nav_items") || journey.screen.isOpen("alliance.rml") ||
            journey.screen.isOpen("joined_alliance_popup.rml")) {
            journey.screen.pressBack();
            journey.client.advance(0.5);
            return false;
        }
        return true;
    }));
    openMyItems("combat_tab");
    tapUse("pi_locate_beast");
    ASSERT_TRUE(
        journey.client.runUntil([] { return owned("pi_locate_beast") == 0 && !UserPrivateTile::GetAll().empty(); }));
    const Ref<UserPrivateTile> beast = UserPrivateTile::GetAll().front();
    EXPECT_TRUE(beast->isRTCType()) << beast->type();
    const TileLocation place{beast->province_id(), beast->chunk_id(), beast->tile_id()};
    journey.screen.pressBack();
    ASSERT_TRUE(journey.client.runUntil([&] { return !journey.screen.isOpen("item_store2.rml"); }));

    press("nav_scene");
    ASSERT_TRUE(journey.client.runUntil(
        [] { return SceneManager::GetInstance().getActiveSceneName() == "Field" && WorldScene::GetInstance(); }));
    const Ref<WorldScene> world = WorldScene::GetInstance();
    world->moveMapToTile(place.province_id, place.chunk_id, place.tile_id);
    const auto tile = [&] { return world->getWorldTileById(place.province_id, place.chunk_id, place.tile_id); };
    ASSERT_TRUE(journey.client.runUntil([&] {
        return tile() && tile()->data.integer("private_tile_id"_k) == beast->id() &&
               tile()->delegate == &PrivateTileRtcDelegate::GetInstance() &&
               WorldMapPopupHelper::GetActionType(*tile()) == WorldMapTileData::Type::Creature;
    })) << "the beast on the finder's map, drawn as a creature of the finder's own";
    const auto marked = [&] {
        const auto icon = WorldTileDelegate::findChild(*tile(), "tile_top_icon").as<scenegraph::SpriteNode>();
        return icon && icon->getSprite() && icon->getSprite()->getTextureName().find("icon_rtc") != std::string::npos;
    };
    ASSERT_TRUE(journey.client.runUntil(marked)) << "marked as a fight of its own";
    journey.client.advance(1);
    journey.screen.shoot("located_beast");

    // The hero's attack, from the beast's tile: it turns to face the blow, and loses some of its health.
    const auto huntWith = [&](std::string_view button) {
        tapTile(journey.client, *tile());
        journey.client.advance(1);
        ASSERT_NO_FATAL_FAILURE(tapRadialButton(journey.client, localize("radial_hero_attack")));
        ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("hero_pve_popup.rml"); }));
        EXPECT_EQ(journey.screen.text("creature_name"), "Lone Wolf");
        journey.screen.tap(button);
        ASSERT_TRUE(journey.client.runUntil([&] { return !journey.screen.isOpen("hero_pve_popup.rml"); }));
    };
    const double full = beast->tile_data()["health"_k].number();
    ASSERT_NO_FATAL_FAILURE(huntWith("btn_attack"));
    ASSERT_TRUE(journey.client.runUntil([&] {
        return beast->tile_data()["health"_k].number() < full && tile() &&
               tile()->creature["mode"_k].integer() == WorldMapTile::kCreatureDefending;
    })) << "the beast is struck and defends";
    EXPECT_FALSE(beast->isCompleted());
    journey.screen.shoot("located_beast_struck");

    // All of the hero's energy fells it; its fight is over and the tile is bare land.
    ASSERT_NO_FATAL_FAILURE(huntWith("btn_attack_max"));
    ASSERT_TRUE(journey.client.runUntil([&] { return beast->isCompleted(); })) << "the beast falls";
    ASSERT_TRUE(journey.client.runUntil([&] {
        return tile() && !PrivateTileRtcDelegate::GetInstance().getWorldMapCombatObjects(*tile()).object;
    })) << "once it has fallen, the tile is bare land";
    journey.screen.shoot("fallen_beast");
}

/// A tracker's map locates a camp where soldiers are held captive, drawn as its prefab under the mark of a rescue.
/// The hero's blow makes the camp defend and then stand again; the blow that beats its guards sets the captives free
/// while the defence plays, the camp falls, and once its fall has played the tile is bare land and the freed soldiers
/// stand in the player's city.
TEST_F(ItemUseJourney, ATrackersMapLocatesCaptivesWhoJoinTheArmyOnceTheirCampFalls) {
    ASSERT_TRUE(joinAllianceByTag(journey.client, journey.screen, "IRW"));
    journey.sandbox.setRecords(User::current()->id(),
                               {{"EmpireInventory", {{"4246", {{"item_id", 4246}, {"item_count", 1}}}}}});
    ASSERT_TRUE(journey.client.runUntil([] { return owned("pi_locate_captives") == 1; }));
    ASSERT_TRUE(journey.client.runUntil([&] {
        if (!journey.screen.isVisible("nav_items") || journey.screen.isOpen("alliance.rml") ||
            journey.screen.isOpen("joined_alliance_popup.rml")) {
            journey.screen.pressBack();
            journey.client.advance(0.5);
            return false;
        }
        return true;
    }));
    openMyItems("combat_tab");
    tapUse("pi_locate_captives");
    ASSERT_TRUE(
        journey.client.runUntil([] { return owned("pi_locate_captives") == 0 && !UserPrivateTile::GetAll().empty(); }));
    const Ref<UserPrivateTile> camp = UserPrivateTile::GetAll().front();
    EXPECT_FALSE(camp->isRTCType());
    const TileLocation place{camp->province_id(), camp->chunk_id(), camp->tile_id()};
    journey.screen.pressBack();
    ASSERT_TRUE(journey.client.runUntil([&] { return !journey.screen.isOpen("item_store2.rml"); }));

    press("nav_scene");
    ASSERT_TRUE(journey.client.runUntil(
        [] { return SceneManager::GetInstance().getActiveSceneName() == "Field" && WorldScene::GetInstance(); }));
    const Ref<WorldScene> world = WorldScene::GetInstance();
    world->moveMapToTile(place.province_id, place.chunk_id, place.tile_id);
    const auto tile = [&] { return world->getWorldTileById(place.province_id, place.chunk_id, place.tile_id); };
    const auto drawn = [&] {
        const Ref<WorldMapTile> shown = tile();
        if (!shown || shown->delegate != &PrivateTilePveCityDelegate::GetInstance())
            return false;
        const auto icon = WorldTileDelegate::findChild(*shown, "tile_top_icon").as<scenegraph::SpriteNode>();
        return WorldTileDelegate::getTerrainOverlayObject(*shown, "pve_fortress.qdpf") && icon && icon->getSprite() &&
               icon->getSprite()->getTextureName().find("icon_rescue") != std::string::npos;
    };
    ASSERT_TRUE(journey.client.runUntil(drawn)) << "the camp as its prefab, marked as a rescue";
    EXPECT_EQ(WorldMapPopupHelper::GetActionType(*tile()), WorldMapTileData::Type::PveCity);
    journey.client.advance(1);
    journey.screen.shoot("located_captives");

    const auto mode = [&] { return tile()->pve_city["mode"_k].integer(); };
    const auto modeTimer = [&] { return WorldTileDelegate::hasTimer(*tile(), "pve_city.timer"); };
    const auto attackWith = [&](std::string_view button) {
        tapTile(journey.client, *tile());
        journey.client.advance(1);
        ASSERT_NO_FATAL_FAILURE(tapRadialButton(journey.client, localize("radial_info")));
        ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("hero_pve_popup.rml"); }));
        EXPECT_EQ(journey.screen.text("creature_name"), "Captive Camp");
        journey.screen.tap(button);
        ASSERT_TRUE(journey.client.runUntil([&] { return !journey.screen.isOpen("hero_pve_popup.rml"); }));
    };
    // Its guards still stand: it defends, and stands again.
    ASSERT_NO_FATAL_FAILURE(attackWith("btn_attack"));
    ASSERT_TRUE(journey.client.runUntil([&] {
        return mode() == WorldMapTile::kCreatureDefending && modeTimer() &&
               tile()->pve_city["next_mode"_k].integer() == WorldMapTile::kCreatureIdle;
    })) << "the camp defends, its guards standing";
    EXPECT_FALSE(camp->isCompleted());
    ASSERT_TRUE(journey.client.advanceUntil([&] { return mode() == WorldMapTile::kCreatureIdle && !modeTimer(); }, 12));
    EXPECT_TRUE(WorldTileDelegate::getTerrainOverlayObject(*tile(), "pve_fortress.qdpf"));

    // The blow that beats them frees the captives during the defence, and the camp falls.
    const auto swordsmen = [] {
        for (const Ref<SyncedCityUnit>& units : SyncedCityUnit::GetAll())
            if (units->unit_id() == 1)
                return units->unit_count();
        return 0.0;
    };
    const double before = swordsmen();
    ASSERT_NO_FATAL_FAILURE(attackWith("btn_attack_max"));
    ASSERT_TRUE(journey.client.runUntil([&] { return camp->isCompleted(); })) << "its guards beaten";
    ASSERT_TRUE(journey.client.runUntil([&] { return swordsmen() == before + 40; }))
        << "the 40 freed soldiers join the city's army";
    ASSERT_TRUE(journey.client.runUntil([&] {
        return tile() && mode() == WorldMapTile::kCreatureDefending && modeTimer() &&
               tile()->pve_city["next_mode"_k].integer() == WorldMapTile::kCreatureDying;
    })) << "its last defence, with none left to hold it";
    ASSERT_TRUE(journey.client.advanceUntil([&] { return mode() == WorldMapTile::kCreatureDying && modeTimer(); }, 12));
    ASSERT_TRUE(journey.client.advanceUntil(
        [&] { return tile() && !PrivateTilePveCityDelegate::GetInstance().getWorldMapCombatObjects(*tile()).object; },
        9))
        << "once its fall has played, the tile is bare land";
    EXPECT_FALSE(WorldTileDelegate::getTerrainOverlayObject(*tile(), "pve_fortress.qdpf"));
    journey.screen.shoot("freed_captives");
}

/// A writ moves the city and its home into another province of the realm chosen on its page; a summons sent from its
/// page to a player of another province gives that player a writ; and a writ spent on a player's number takes the city
/// to that player's home.
TEST_F(ItemUseJourney, AWritAndASummonsMoveHomesBetweenTheProvincesOfTheRealm) {
    const auto userId = User::current()->id();
    journey.sandbox.setRecords(userId, {{"EmpireInventory",
                                         {{"4242", {{"item_id", 4242}, {"item_count", 2}}},
                                          {"4243", {{"item_id", 4243}, {"item_count", 1}}}}}});
    ASSERT_TRUE(
        journey.client.runUntil([] { return owned("pi_province_join") == 2 && owned("pi_province_invite") == 1; }));
    const auto home = [] { return Empire::current()->home_province_id(); };
    ASSERT_EQ(home(), 1);
    openMyItems("combat_tab");
    tapUse("pi_province_join");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("join_2"); })) << "the realm's provinces";
    EXPECT_FALSE(journey.screen.find("join_1")) << "home is not offered";
    EXPECT_FALSE(journey.screen.find("join_8")) << "nor an arena";
    journey.screen.shoot("realm_join_page");
    press("join_2");
    ASSERT_TRUE(journey.client.runUntil([&] { return home() == 2 && owned("pi_province_join") == 1; }));
    EXPECT_EQ(City::current()->province_id(), 2);
    EXPECT_TRUE(journey.client.runUntil([&] { return !journey.screen.isOpen("invite_realm.rml"); }));

    // A bot of the province left behind, to summon.
    std::int64_t neighbour = 0;
    for (std::int64_t bot = sandbox::GameServer::kFirstBotId; !neighbour && bot < sandbox::GameServer::kFirstBotId + 30;
         ++bot)
        if (journey.sandbox.savedPlayer(bot)["records"]["city"]["1"]["map"]["province_id"].integer() == 1)
            neighbour = bot;
    ASSERT_NE(neighbour, 0);
    journey.screen.shoot("realm_joined");
    // The bag comes back on the tab that the writ was used from.
    EXPECT_TRUE(journey.screen.hasClass("my_items_tab", "selected"));
    EXPECT_TRUE(journey.screen.hasClass("combat_tab", "selected"));
    EXPECT_FALSE(journey.screen.hasClass("shop_tab", "selected"));

    // At home in Duskmoor, no teleport takes the city into Ashvale, which admits no legendary one: the placement
    // menu opens, and the kingdom refuses the move and keeps the item. The day's kingdom event, from one to seven
    // o'clock, would open a crossing between the two kingdoms, so the journey waits past its run.
    const double kingdomHour = std::fmod(journey.sandbox.holdClock(), 86400) / 3600;
    if (kingdomHour >= 1 && kingdomHour < 7)
        journey.sandbox.advanceClock((7 - kingdomHour) * 3600 + 60);
    journey.sandbox.holdClock(false);
    ASSERT_TRUE(journey.client.runUntil([] { return !GameEvents::canTeleport(2, 1); }));
    journey.screen.pressBack();
    ASSERT_TRUE(journey.client.runUntil([&] { return !journey.screen.isOpen("item_store2.rml"); }));
    press("nav_scene");
    ASSERT_TRUE(journey.client.runUntil(
        [] { return SceneManager::GetInstance().getActiveSceneName() == "Field" && WorldScene::GetInstance(); }));
    WorldScene::GetInstance()->moveMapToTile(1, 5, 136);
    // A tile of the chunk in view, away from the province's edge.
    std::vector<Ref<WorldMapTile>> ashvale;
    ASSERT_TRUE(journey.client.runUntil([&] {
        ashvale.clear();
        for (const Ref<WorldMapTile>& tile : freeTilesOf(1))
            if (tile->data.location().chunk_id == 5)
                ashvale.push_back(tile);
        return !ashvale.empty();
    }));
    // A young empire's beginner's teleport would take it there: without one, nothing does.
    journey.sandbox.setRecords(User::current()->id(),
                               {{"EmpireInventory", {{"3403", {{"item_id", 3403}, {"item_count", 0}}}}}});
    ASSERT_TRUE(journey.client.runUntil([] { return owned("pi_new_epic_teleport") == 0; }));
    const double teleports = owned("pi_advanced_teleport");
    ASSERT_GE(teleports, 1);
    EXPECT_EQ(Province::GetTeleportChoice(2, Fields(Value{{"province_id", 1},
                                                          {"chunk_id", ashvale.front()->data.location().chunk_id},
                                                          {"id", ashvale.front()->data.location().tile_id}}))
                  .choice,
              Province::kNoTeleportChoice);
    EXPECT_FALSE(teleportFromTheMap(ashvale.front()));
    EXPECT_EQ(journey.screen.text("description"), "Your city cannot move there.");
    journey.screen.shoot("teleport_refused_into_ashvale");
    press("ok");
    EXPECT_EQ(City::current()->province_id(), 2);
    EXPECT_EQ(owned("pi_advanced_teleport"), teleports);
    openMyItems("combat_tab");

    tapUse("pi_province_invite");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("player_field"); }));
    EXPECT_EQ(journey.screen.text("realm_intro"), "Name the player you want to call to Duskmoor.");
    journey.screen.type("player_field", "987654");
    press("player_btn");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("error_popup.rml"); })) << "no such player";
    EXPECT_EQ(journey.screen.text("description"), "There is no other player with that number.");
    press("ok");
    EXPECT_EQ(owned("pi_province_invite"), 1);
    journey.screen.pressBack();
    ASSERT_TRUE(journey.client.runUntil([&] { return !journey.screen.isOpen("invite_realm.rml"); }));
    tapUse("pi_province_invite");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("player_field"); }));
    journey.screen.type("player_field", std::to_string(neighbour));
    journey.screen.shoot("realm_invite_page");
    press("player_btn");
    ASSERT_TRUE(journey.client.runUntil([] { return owned("pi_province_invite") == 0; }));
    EXPECT_TRUE(journey.client.runUntil([&] {
        return journey.sandbox.savedPlayer(neighbour)["records"]["EmpireInventory"]["4242"]["item_count"].number() == 1;
    }));
    EXPECT_TRUE(journey.client.runUntil([&] { return !journey.screen.isOpen("invite_realm.rml"); }));

    // The last writ, spent on the neighbour's number, takes the city back to the province they share.
    EXPECT_TRUE(journey.screen.hasClass("combat_tab", "selected"));
    tapUse("pi_province_join");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("player_field"); }));
    journey.screen.type("player_field", std::to_string(neighbour));
    press("player_btn");
    ASSERT_TRUE(journey.client.runUntil([&] { return home() == 1 && owned("pi_province_join") == 0; }));
    EXPECT_EQ(City::current()->province_id(), 1);
}

/// Horns that bring new VIP quests, a portrait that unlocks a look for the hero and a seal that lifts a rival's lock on
/// the hero's name, each used from the player's own items.
TEST_F(ItemUseJourney, QuestHornsAPortraitAndASealWorkFromTheItemPage) {
    const auto userId = User::current()->id();
    journey.sandbox.setRecords(userId, {{"EmpireInventory",
                                         {{"4134", {{"item_id", 4134}, {"item_count", 1}}},
                                          {"4135", {{"item_id", 4135}, {"item_count", 2}}},
                                          {"4123", {{"item_id", 4123}, {"item_count", 1}}},
                                          {"4124", {{"item_id", 4124}, {"item_count", 1}}}}}});
    ASSERT_TRUE(journey.client.runUntil([] { return owned("pi_refresh_vip") == 2 && owned("pi_unlock_hero_rename"); }));
    openMyItems("misc_tab");

    // Without an active VIP the horn is kept, and the player hears what VIP quests need: the popup's button leads to
    // the VIP page, and its cancel leaves the items as they were.
    ASSERT_FALSE(SyncedUserVip::isActive());
    tapUse("pi_refresh_vip");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("quest_vip_popup.rml"); }));
    EXPECT_EQ(journey.screen.text("description"), localize("quest_vip_popup_description"));
    journey.client.frames(3);
    journey.screen.shoot("quest_vip_popup");
    press("cancel");
    ASSERT_TRUE(journey.client.runUntil([&] { return !journey.screen.isOpen("quest_vip_popup.rml"); }));
    tapUse("pi_refresh_vip");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("ok"); }));
    press("ok");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen(SyncedUserVip::kPage); }));
    EXPECT_FALSE(journey.screen.isOpen("quest_vip_popup.rml"));
    for (int back = 0; back < 4 && journey.screen.isOpen(SyncedUserVip::kPage); ++back) {
        journey.screen.pressBack();
        journey.client.advance(0.5);
    }
    ASSERT_FALSE(journey.screen.isOpen(SyncedUserVip::kPage));
    EXPECT_EQ(owned("pi_refresh_vip"), 2);
    EXPECT_FALSE(std::ranges::count(journey.sandbox.requests(), "inventory/use_quest_refresh_item"));

    // With one, it brings a full set of VIP quests in place of none.
    journey.sandbox.setRecords(userId,
                               {{"UserVip", {{"1", {{"vip_level", 1}, {"vip_subscription_expires", 4294967295.0}}}}}});
    ASSERT_TRUE(journey.client.runUntil([] { return SyncedUserVip::isActive(); }));
    ASSERT_TRUE(VipQuest::GetAll().empty());
    ASSERT_TRUE(useFromPage("pi_refresh_vip"));
    EXPECT_TRUE(journey.client.runUntil(
        [] { return static_cast<int>(VipQuest::GetAll().size()) == QuestLimits::GetInstance().g_kVipQuestLimit; }));
    EXPECT_GT(QuestLimits::GetInstance().g_kVipQuestLimit, 0);

    // The portrait unlocks a look that the mirror then offers beside those given to all.
    ASSERT_TRUE(useFromPage("pi_hero_portrait_orin"));
    EXPECT_EQ(journey.sandbox.savedPlayer(userId)["notes"]["unlocked_objects"]["hero_image"]["4"], 1);
    tapUse("pi_hero_select");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("portrait_4"); })) << "Orin's look";
    press("portrait_4");
    EXPECT_TRUE(journey.screen.hasClass("portrait_4", "selected"));
    journey.screen.shoot("hero_selection_unlocked_look");
    press("choose_btn");
    EXPECT_TRUE(journey.client.runUntil([] { return Hero::current()->getPortraitId() == 4; }));
    ASSERT_TRUE(journey.client.runUntil([&] { return !journey.screen.isOpen("hero_selection.rml"); }));

    // The mason's charter gives the city the name typed on the rename page, which tells the city's name of now.
    journey.sandbox.setRecords(userId, {{"EmpireInventory", {{"4154", {{"item_id", 4154}, {"item_count", 1}}}}}});
    ASSERT_TRUE(journey.client.runUntil([] { return owned("pi_rename_city") == 1; }));
    const std::string cityName = City::current()->name();
    tapUse("pi_rename_city");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("name_field"); })) << "the rename page";
    EXPECT_NE(journey.screen.text("rename_current").find(cityName), std::string::npos);
    journey.screen.type("name_field", "Stonebridge");
    journey.screen.shoot("rename_city_page");
    // A rename that the server fails keeps the charter and the name, and the page stays for another try.
    journey.sandbox.fail({.match = "inventory/use_rename_item", .count = 1});
    press("rename_btn");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("error_popup.rml"); }));
    Popup::Close("error_popup.rml");
    ASSERT_TRUE(journey.client.runUntil([&] { return !journey.screen.isOpen("error_popup.rml"); }));
    EXPECT_EQ(owned("pi_rename_city"), 1);
    EXPECT_EQ(City::current()->name(), cityName);
    ASSERT_TRUE(journey.screen.isVisible("name_field"));
    EXPECT_FALSE(journey.screen.hasClass("rename_btn", "disabled")) << "the button takes the next tap";
    press("rename_btn");
    ASSERT_TRUE(journey.client.runUntil([] { return owned("pi_rename_city") == 0; }));
    EXPECT_TRUE(journey.client.runUntil([] { return City::current()->name() == "Stonebridge"; }));
    EXPECT_TRUE(journey.client.runUntil([&] { return !journey.screen.isOpen("changing_name.rml"); }));

    // A rival's lock on the hero's name is lifted by the seal; without a lock the seal is kept.
    const std::string lock = std::to_string(City::current()->id()) + ".11";
    journey.sandbox.setRecords(
        userId,
        {{"citybuff",
          {{lock,
            {{"buff_id", 11}, {"status", 1}, {"start_time", serverTime()}, {"end_time", serverTime() + 3600}}}}}});
    ASSERT_TRUE(journey.client.runUntil([] { return Buff::GetBuffRemainingTime("buff_lock_hero_name") > 0; }));
    ASSERT_TRUE(useFromPage("pi_unlock_hero_rename"));
    EXPECT_TRUE(journey.client.runUntil([] { return Buff::GetBuffRemainingTime("buff_lock_hero_name") <= 0; }));
    EXPECT_FALSE(journey.sandbox.savedPlayer(userId)["records"]["citybuff"][Key(lock)].isPresent());
}

/// A member's speed-up page asks the alliance for help on the stronghold's upgrade, and the alliance's horn brings its
/// quests, where a player outside an alliance is only told to find one.
TEST_F(ItemUseJourney, AnAllianceIsAskedForHelpFromTheSpeedUpsAndItsHornBringsItsQuests) {
    ASSERT_TRUE(foundAlliance(journey.client, journey.screen, "Ash Wardens", "ASH"));
    for (int back = 0; back < 4 && journey.screen.isOpen("alliance.rml"); ++back) {
        journey.screen.pressBack();
        journey.client.advance(0.5);
    }
    ASSERT_FALSE(journey.screen.isOpen("alliance.rml"));

    const auto stronghold = [] { return City::current()->getBuildingAtSlot(1); };
    const BuildingContext upgrade = BuildingUtils::GetCityBuildingContext(
        {.uid = stronghold()->uid(), .slot_id = 1, .building = stronghold()}, BuildingUtils::kUpgrade);
    BuildingUtils::Upgrade(upgrade, {}, BuildingUtils::GetDefaultUpgradeCallbacks(upgrade));
    ASSERT_TRUE(journey.client.runUntil([&] { return stronghold()->isInProgress() && !stronghold()->_expected(); }));
    const double ends = journey.sandbox.advanceClock(0) + 3600;
    journey.sandbox.setRecords(User::current()->id(), {{"building", {{SyncedData::MakeKey(1, 1), {{"ends", ends}}}}}});
    ASSERT_TRUE(journey.client.runUntil([&] { return stronghold()->ends() == ends; }));
    journey.client.advance(1.5);
    Popup::CloseAll();
    CityScene::GetInstance()->clickTarget(1);
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("speedup_btn"); }));
    press("speedup_btn");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("use_btn_help"); }));
    Toasts::clearToastTable();
    press("use_btn_help");
    const auto asked = [&] { return std::ranges::count(journey.sandbox.requests(), "alliance/help_request"); };
    ASSERT_TRUE(journey.client.runUntil([&] { return asked() == 1; }));
    EXPECT_TRUE(journey.client.runUntil([] {
        return std::ranges::any_of(Toasts::getToasts(), [](const Toast& toast) {
            return toast.unlocalized_title == "favor_popup_help_request_title";
        });
    })) << "the toast that tells the help is asked";
    EXPECT_FALSE(journey.screen.isOpen("alliance_timerhelp_popup.rml"));
    journey.client.advance(0.5);
    journey.screen.shoot("speedup_alliance_help_asked");
    // Asked once, the help is no longer offered for the same work, and the speed-ups stay.
    EXPECT_TRUE(journey.client.runUntil([&] { return !journey.screen.find("use_btn_help"); }));
    EXPECT_TRUE(journey.screen.isVisible("use_btn_pi_speedup_1m"));
    journey.client.advance(1);
    EXPECT_EQ(asked(), 1);
    Popup::CloseAll();
    for (int back = 0; back < 4 && journey.screen.isOpen("favor_tableview_popup.rml"); ++back) {
        journey.screen.pressBack();
        journey.client.advance(0.5);
    }

    journey.sandbox.setRecords(User::current()->id(),
                               {{"EmpireInventory", {{"4136", {{"item_id", 4136}, {"item_count", 1}}}}}});
    ASSERT_TRUE(journey.client.runUntil([] { return owned("pi_refresh_alliance") == 1; }));
    ASSERT_TRUE(AllianceQuest::GetAll().empty());
    openMyItems("misc_tab");
    ASSERT_TRUE(useFromPage("pi_refresh_alliance"));
    EXPECT_TRUE(journey.client.runUntil([] {
        return static_cast<int>(AllianceQuest::GetAll().size()) == QuestLimits::GetInstance().g_kAllianceQuestLimit;
    }));

    // One of them, started from the alliance's tab of the quest page, runs its time out: its end is told in a toast.
    Popup::CloseAll();
    closeAllNavDocuments();
    press("nav_quests");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("daily_tab"); }));
    press("daily_tab");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("alliance_tab"); }));
    press("alliance_tab");
    const auto startButton = [&] {
        for (const Ref<rml::Element>& target : journey.screen.visibleTapTargets())
            if (target->GetId().starts_with("start_button_") && !target->IsClassSet("disabled"))
                return target;
        return Ref<rml::Element>();
    };
    ASSERT_TRUE(journey.client.runUntil([&] { return bool(startButton()); })) << "an alliance quest to start";
    const std::string quest = startButton()->GetId().substr(std::string_view("start_button_").size());
    Toasts::clearToastTable();
    journey.screen.tap(startButton());
    ASSERT_TRUE(journey.client.runUntil([&] { return AllianceQuest::Get(quest)->status() == 1; }));
    journey.sandbox.advanceClockPast(AllianceQuest::Get(quest)->ends().value_or(serverTime()), 2);
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("claim_button_" + quest); }));
    EXPECT_TRUE(journey.client.runUntil([] {
        return std::ranges::any_of(Toasts::getToasts(), [](const Toast& toast) {
            return toast.unlocalized_title == "toast_alliance_quest_complete";
        });
    })) << "the alliance quest's end is told";
    journey.screen.shoot("alliance_quest_complete");
}

/// The wall's own speed-ups: building traps and mending them each take the speed-up of their kind, offered from the
/// work's row of the timer bar beside the general ones, and never the troops' own.
TEST_F(ItemUseJourney, TheWallsTrapsTakeSpeedUpsOfTheirOwnFromTheTimerBar) {
    static constexpr int kWall = Unit::LocationId::WALL;
    const auto userId = User::current()->id();
    journey.sandbox.setRecords(
        userId, {{"EmpireInventory",
                  {{"116", {{"item_id", 116}, {"item_count", 1}}}, {"117", {{"item_id", 117}, {"item_count", 1}}}}}});
    ASSERT_TRUE(journey.client.runUntil(
        [] { return owned("pi_trap_speedup_10m") == 1 && owned("pi_trap_mend_speedup_10m") == 1; }));
    // The label of the row of the bar's one running work, the one row that may be called off.
    const auto barRow = [&]() -> Ref<rml::Element> {
        std::vector<Ref<rml::Element>> shown;
        for (const Ref<rml::Element>& row : journey.screen.visibleWithClass("timer"))
            if (const Ref<rml::Element> cancel = row->GetElementById("timer_cancel"); cancel && cancel->IsVisible())
                shown.push_back(row->GetElementById("timer_label"));
        return shown.size() == 1 ? shown.front() : nullptr;
    };
    const auto speedUpFromBar = [&](std::string_view uid, std::string_view notOffered) {
        Popup::CloseAll();
        closeAllNavDocuments();
        ASSERT_TRUE(journey.client.runUntil([&] { return bool(barRow()); })) << journey.screen.text("timers");
        journey.screen.tap(barRow());
        const std::string use = "use_btn_" + std::string(uid);
        ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible(use); }))
            << strings::join(journey.screen.documents(), ", ");
        EXPECT_FALSE(journey.screen.find("use_btn_" + std::string(notOffered)));
        journey.screen.shoot(std::string(uid) + "_offered");
        journey.screen.tap(use);
        ASSERT_TRUE(journey.client.runUntil([&] { return owned(uid) == 0; }));
    };

    // Two spike pits being built at the wall.
    const double now = journey.sandbox.advanceClock(0);
    const std::string order = "1." + std::to_string(kWall) + ".2";
    journey.sandbox.setRecords(
        userId, {{"training",
                  {{order, {{"city_id", 1}, {"unit_id", 7}, {"count", 2}, {"starts", now}, {"ends", now + 3600}}}}}});
    ASSERT_TRUE(journey.client.runUntil([] { return bool(City::current()->getTrainInProgressAtLocation(kWall)); }));
    ASSERT_NO_FATAL_FAILURE(speedUpFromBar("pi_trap_speedup_10m", "pi_train_speedup_10m"));
    EXPECT_TRUE(journey.client.runUntil([&] {
        return journey.sandbox.savedPlayer(userId)["records"]["training"][Key(order)]["ends"].number() <= now + 3000;
    }));
    EXPECT_TRUE(journey.client.runUntil([&] {
        const Ref<SyncedTraining> building = City::current()->getTrainInProgressAtLocation(kWall);
        return building && building->ends() <= now + 3000;
    }));

    // Once they stand, three of the city's damaged pits are mended there.
    journey.sandbox.advanceClock(3000);
    ASSERT_TRUE(journey.client.runUntil([] { return !City::current()->getTrainInProgressAtLocation(kWall); }));
    const double later = journey.sandbox.advanceClock(0);
    journey.sandbox.setRecords(
        userId,
        {{"healing",
          {{"1", {{"city_id", 1}, {"location", kWall}, {"count", 3}, {"starts", later}, {"ends", later + 3600}}}}}});
    ASSERT_TRUE(journey.client.runUntil([] { return bool(City::current()->getHealInProgress(kWall)); }));
    ASSERT_NO_FATAL_FAILURE(speedUpFromBar("pi_trap_mend_speedup_10m", "pi_heal_speedup_10m"));
    EXPECT_TRUE(journey.client.runUntil([&] {
        const Ref<SyncedHealing> mending = City::current()->getHealInProgress(kWall);
        return mending && mending->ends() <= later + 3000;
    }));
}

/// A note that names the player's items opens them, from whatever the player looked at when it came.
TEST_F(ItemUseJourney, ANoteAboutItemsOpensThePlayersOwnItems) {
    ASSERT_TRUE(journey.client.runUntil(Net::isConnected));
    ASSERT_FALSE(journey.screen.isOpen("item_store2.rml"));
    ZRNotificationCenter& center = ZRNotificationCenter::GetInstance();
    center.post(platform::notifications::kApplicationBackground);
    center.post(platform::notifications::kApplicationForeground);
    platform::PushService::GetInstance().deliverNotification({{"qd",
                                                               {{"uid", "pushnote_items_waiting"},
                                                                {"delivered", 1700000001},
                                                                {"data", R"({"uid":"InventoryGotoDestination"})"}}}});
    center.post(platform::notifications::kApplicationActive);
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("item_store2.rml"); }));
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.hasClass("my_items_tab", "selected"); }));
    EXPECT_FALSE(journey.screen.hasClass("shop_tab", "selected"));
    journey.client.frames(3);
    journey.screen.shoot("note_opens_my_items");
}

/// A member buys from the alliance's store with the loyalty earned for the alliance, at once and without a question;
/// short of it, the store says how loyalty is earned and nothing is bought.
TEST_F(ItemUseJourney, AMemberBuysFromTheAllianceStoreWithLoyalty) {
    ASSERT_TRUE(foundAlliance(journey.client, journey.screen, "Oak Shields", "OAK"));
    for (int back = 0; back < 4 && journey.screen.isOpen("alliance.rml"); ++back) {
        journey.screen.pressBack();
        journey.client.advance(0.5);
    }
    const auto userId = User::current()->id();
    // A new alliance has raised no fortress yet, so the teleport to it says so and stays in the bag.
    journey.sandbox.setRecords(userId, {{"EmpireInventory", {{"3405", {{"item_id", 3405}, {"item_count", 1}}}}}});
    ASSERT_TRUE(journey.client.runUntil([] { return owned("pi_alliance_territory_teleport") == 1; }));
    openMyItems("combat_tab");
    tapUse("pi_alliance_territory_teleport");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("error_popup.rml"); }));
    EXPECT_EQ(journey.screen.text("description"), "Your alliance has no fortress.");
    Popup::Close("error_popup.rml");
    ASSERT_TRUE(journey.client.runUntil([&] { return !journey.screen.isOpen("error_popup.rml"); }));
    EXPECT_EQ(owned("pi_alliance_territory_teleport"), 1);
    closeAllNavDocuments();
    const auto loyalty = [] { return Currency::GetByUID("cur_loyalty")->getCount(); };
    journey.sandbox.setRecords(userId, {{"empire", {{"1", {{"loyalty", 5}}}}}});
    ASSERT_TRUE(journey.client.runUntil([&] { return loyalty() == 5; }));
    press("nav_items");
    press("alliance_tab");
    press("resources_tab");
    const std::string buy = "button_pi_alliance_food_5k";
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible(buy); }))
        << strings::join(journey.screen.documents(), ", ");
    journey.screen.shoot("alliance_store");
    press(buy);
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("error_popup.rml"); }));
    EXPECT_EQ(journey.screen.text("description"), localize("not_enough_loyalty"));
    press("ok");
    EXPECT_FALSE(std::ranges::count(journey.sandbox.requests(), "inventory/purchase_item"));

    // An alliance token from the bag adds its loyalty, and so does a key ring its market credits.
    journey.sandbox.setRecords(userId, {{"EmpireInventory",
                                         {{"4138", {{"item_id", 4138}, {"item_count", 1}}},
                                          {"4139", {{"item_id", 4139}, {"item_count", 1}}}}}});
    ASSERT_TRUE(
        journey.client.runUntil([] { return owned("pi_loyalty_50") == 1 && owned("pi_market_credit_100") == 1; }));
    const auto credits = [] { return Currency::GetByUID("cur_credit")->getCount(); };
    const double creditsBefore = credits();
    press("my_items_tab");
    press("misc_tab");
    ASSERT_TRUE(useFromPage("pi_loyalty_50"));
    EXPECT_TRUE(journey.client.runUntil([&] { return loyalty() == 55; }));
    ASSERT_TRUE(useFromPage("pi_market_credit_100"));
    EXPECT_TRUE(journey.client.runUntil([&] { return credits() == creditsBefore + 100; }));
    EXPECT_EQ(journey.sandbox.savedPlayer(userId)["records"]["EmpireMarket"][Key(std::to_string(userId))]["credit"],
              creditsBefore + 100);

    press("alliance_tab");
    press("resources_tab");
    const double before = owned("pi_alliance_food_5k");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible(buy); }));
    press(buy);
    ASSERT_TRUE(journey.client.runUntil([&] { return loyalty() == 45; }));
    EXPECT_TRUE(journey.client.runUntil([&] { return owned("pi_alliance_food_5k") == before + 1; }));
    EXPECT_FALSE(journey.screen.isOpen("confirm_popup.rml")) << "loyalty is spent without a question";
}

/// Loyalty kept from an alliance buys nothing in the alliance's store once the player is in none: the kingdom says
/// why, and nothing is bought or spent.
TEST_F(ItemUseJourney, WithoutAnAllianceTheAllianceStoreSellsNothingForLoyalty) {
    ASSERT_FALSE(AllianceController::GetInstance().hasAlliance());
    const auto loyalty = [] { return Currency::GetByUID("cur_loyalty")->getCount(); };
    journey.sandbox.setRecords(User::current()->id(), {{"empire", {{"1", {{"loyalty", 500}}}}}});
    ASSERT_TRUE(journey.client.runUntil([&] { return loyalty() == 500; }));
    press("nav_items");
    press("alliance_tab");
    press("resources_tab");
    const std::string buy = "button_pi_alliance_food_5k";
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible(buy); }))
        << strings::join(journey.screen.documents(), ", ");
    const double before = owned("pi_alliance_food_5k");
    press(buy);
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("error_popup.rml"); }));
    EXPECT_EQ(journey.screen.text("description"), localize("alliance_error_not_member"));
    press("ok");
    ASSERT_TRUE(journey.client.settle());
    EXPECT_EQ(owned("pi_alliance_food_5k"), before);
    EXPECT_EQ(loyalty(), 500);
}

/// The bag's chests tab opens every chest of the bag at once from its own button, after a question, and tells what
/// they held in one popup.
TEST_F(ItemUseJourney, TheChestsTabOpensAllTheChestsOfTheBagAtOnce) {
    ASSERT_GT(owned("pi_lucky_chest"), 0);
    // The button comes with a bonus of the empire, which no sample research grants.
    journey.sandbox.setRecords(
        User::current()->id(),
        {{"empirebonus", {{std::to_string(User::current()->id()), {{"open_all_all_chests", 1}}}}}});
    ASSERT_TRUE(journey.client.runUntil([] { return Empire::current()->getBonus("open_all_all_chests") > 0; }));
    openMyItems("treasures_tab_btn");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("open_all_chests_btn"); }));
    EXPECT_FALSE(journey.screen.hasClass("open_all_chests_btn", "disabled_btn"));
    // The lucky chest's icon is drawn from its template: the chest, and a clover badge with its shine over it.
    ASSERT_TRUE(journey.client.runUntil([&] { return bool(journey.screen.find("use_btn_pi_lucky_chest")); }));
    Ref<rml::Element> row = journey.screen.find("use_btn_pi_lucky_chest");
    while (row && !row->IsClassSet("row"))
        row = row->GetParentNode();
    ASSERT_TRUE(row);
    const Ref<rml::Element> picture = row->GetElementById("picture");
    ASSERT_TRUE(picture);
    const auto layer = [&](std::string_view name) {
        const std::vector<Ref<rml::Element>> found = picture->GetElementsByClassName(name);
        return found.size() == 1 ? found.front()->GetAttribute("src") : std::string("none");
    };
    EXPECT_EQ(layer("tmpl_body"), "icon_chest.svg");
    EXPECT_EQ(layer("tmpl_badge"), "icon_tmpl_clover.svg");
    EXPECT_EQ(layer("tmpl_shine"), "icon_tmpl_shine.svg");
    EXPECT_EQ(picture->GetElementById("dynamic_image")->GetAttribute("src"), "") << "the template draws the chest";
    journey.client.frames(3);
    journey.screen.shoot("lucky_chest_icon");
    press("open_all_chests_btn");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("ok"); })) << "the question";
    journey.screen.shoot("open_all_chests_question");
    press("ok");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("random_chest_popup.rml"); }));
    EXPECT_EQ(owned("pi_lucky_chest"), 0);
    EXPECT_FALSE(journey.screen.childTexts("rows").empty()) << "what the chests held";
    journey.client.frames(3);
    journey.screen.shoot("open_all_chests_result");
    press("ok");
    EXPECT_TRUE(journey.client.runUntil([&] { return !journey.screen.isOpen("random_chest_popup.rml"); }));
}

/// Where chests may be opened many at once, Use on a stack of random chests asks how: one, as many as the VIP level
/// opens at once, or with a chest opener from the bag, which opens as many as its value and is used up.
TEST_F(ItemUseJourney, TheVipLevelAndAChestOpenerOpenSeveralLuckyChestsAtOnce) {
    const auto userId = User::current()->id();
    ASSERT_EQ(owned("pi_lucky_chest"), 6);
    const double now = serverTime();
    journey.sandbox.setRecords(
        userId,
        {{"GameFeatureCohort", {{"Global", {{"OpenMultipleChestFeature", now}}}}},
         {"UserVip", {{"1", {{"vip_level", 2}, {"vip_points", 300}, {"vip_subscription_expires", now + 3600}}}}},
         {"EmpireInventory", {{"410", {{"item_id", 410}, {"item_count", 1}}}}}});
    ASSERT_TRUE(journey.client.runUntil([] {
        return GameFeatureProvince::isActive("OpenMultipleChestFeature") && owned("pi_chest_opener_5") == 1 &&
               SyncedUserVip::isActive() && SyncedUserVip::current()->vip_level() == 2;
    }));
    const auto asked = [&] { return std::ranges::count(journey.sandbox.requests(), "inventory/use_random_chest"); };
    // An opener used by itself has no chest to open: it asks nothing of the kingdom and stays in the bag.
    const auto requestsBefore = journey.sandbox.requests().size();
    openMyItems("misc_tab");
    tapUse("pi_chest_opener_5");
    journey.client.advance(1);
    EXPECT_EQ(owned("pi_chest_opener_5"), 1);
    std::vector<std::string> sent = journey.sandbox.requests();
    sent.erase(sent.begin(), sent.begin() + static_cast<std::ptrdiff_t>(requestsBefore));
    EXPECT_EQ(std::ranges::count_if(sent, [](const std::string& name) { return name.starts_with("inventory/"); }), 0)
        << testing::PrintToString(sent);
    press("treasures_tab_btn");
    tapUse("pi_lucky_chest");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("use_all_popup.rml"); }));
    EXPECT_TRUE(journey.screen.isVisible("use_one"));
    EXPECT_TRUE(journey.screen.isVisible("use_item")) << "the bag holds an opener";
    ASSERT_TRUE(journey.screen.isVisible("use_vip")) << "the second VIP level opens three at once";
    EXPECT_EQ(journey.screen.text("use_vip"), "Open 3");
    journey.client.frames(3);
    journey.screen.shoot("chest_open_many_question");
    EXPECT_EQ(asked(), 0);
    press("use_vip");
    ASSERT_TRUE(journey.client.runUntil([] { return owned("pi_lucky_chest") == 3; }));
    EXPECT_EQ(owned("pi_chest_opener_5"), 1) << "the VIP level's opening takes no opener";
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("random_chest_popup.rml"); }));
    press("ok");
    ASSERT_TRUE(journey.client.runUntil([&] { return !journey.screen.isOpen("random_chest_popup.rml"); }));

    // "Open one" opens one.
    tapUse("pi_lucky_chest");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("use_all_popup.rml"); }));
    press("use_one");
    ASSERT_TRUE(journey.client.runUntil([] { return owned("pi_lucky_chest") == 2; }));
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("random_chest_popup.rml"); }));
    press("ok");
    ASSERT_TRUE(journey.client.runUntil([&] { return !journey.screen.isOpen("random_chest_popup.rml"); }));

    // The opener's list holds the bag's openers; picking the one of five opens the two chests left.
    tapUse("pi_lucky_chest");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("use_all_popup.rml"); }));
    press("use_item");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("use_btn_pi_chest_opener_5"); }))
        << testing::PrintToString(journey.screen.documents());
    journey.client.frames(3);
    journey.screen.shoot("chest_opener_list");
    press("use_btn_pi_chest_opener_5");
    ASSERT_TRUE(journey.client.runUntil([] { return owned("pi_lucky_chest") == 0; }));
    EXPECT_TRUE(journey.client.runUntil([] { return owned("pi_chest_opener_5") == 0; })) << "the opener is used up";
    EXPECT_EQ(asked(), 3) << "one request for each way";
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("random_chest_popup.rml"); }));
    journey.client.frames(3);
    journey.screen.shoot("chest_opener_result");
}

/// Where sliders are on, a speed-up's cell on a timer's page offers a slider up to the number that the time left
/// needs, and uses that many at once.
TEST_F(ItemUseJourney, ASliderUsesSeveralSpeedUpsAtOnce) {
    const auto userId = User::current()->id();
    journey.sandbox.setRecords(userId, {{"GameFeatureCohort", {{"Global", {{"SliderFeature", serverTime()}}}}}});
    ASSERT_TRUE(journey.client.runUntil([] { return GameFeatureProvince::isActive("SliderFeature"); }));
    const auto stronghold = [] { return City::current()->getBuildingAtSlot(1); };
    const BuildingContext upgrade = BuildingUtils::GetCityBuildingContext(
        {.uid = stronghold()->uid(), .slot_id = 1, .building = stronghold()}, BuildingUtils::kUpgrade);
    BuildingUtils::Upgrade(upgrade, {}, BuildingUtils::GetDefaultUpgradeCallbacks(upgrade));
    ASSERT_TRUE(journey.client.runUntil([&] { return stronghold()->isInProgress() && !stronghold()->_expected(); }));
    const double ends = journey.sandbox.advanceClock(0) + 3600;
    journey.sandbox.setRecords(userId, {{"building", {{SyncedData::MakeKey(1, 1), {{"ends", ends}}}}}});
    ASSERT_TRUE(journey.client.runUntil([&] { return stronghold()->ends() == ends; }));
    journey.client.advance(1.5);
    press("timer_button_1");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("use_btn_pi_speedup_1m"); }));
    // The cell of the minute's speed-up, which holds its use button and its slider.
    Ref<rml::Element> cell = journey.screen.find("use_btn_pi_speedup_1m");
    while (cell && !cell->GetElementById("slider"))
        cell = Ref<rml::Element>(cell->GetParentNode());
    ASSERT_TRUE(cell) << "no slider beside the use button";
    const Ref<rml::Element> slider = cell->GetElementById("slider");
    ASSERT_TRUE(journey.client.runUntil([&] { return slider->IsElementReallyVisible(); }));
    const double minutes = owned("pi_speedup_1m");
    slider->SetValue("3");
    slider->DispatchEvent("change");
    journey.client.frames(2);
    journey.screen.shoot("speedup_slider");
    press("use_btn_pi_speedup_1m");
    // Several at once are used after a question.
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("button_1"); })) << "the question";
    EXPECT_EQ(owned("pi_speedup_1m"), minutes);
    journey.screen.shoot("speedup_slider_question");
    press("button_1");
    ASSERT_TRUE(journey.client.runUntil([&] { return owned("pi_speedup_1m") == minutes - 3; }));
    EXPECT_TRUE(journey.client.runUntil([&] { return stronghold()->ends() <= ends - 180; }));
}

/// Where sliders are on, the bag's skill points and VIP points take a slider too: the count chosen is used after a
/// question, and a popup tells what they gave in all.
TEST_F(ItemUseJourney, ASliderInTheBagUsesSeveralSkillPointsAtOnce) {
    journey.sandbox.setRecords(User::current()->id(),
                               {{"GameFeatureCohort", {{"Global", {{"SliderFeature", serverTime()}}}}}});
    ASSERT_TRUE(journey.client.runUntil([] { return GameFeatureProvince::isActive("SliderFeature"); }));
    const double points = Hero::current()->availableHeroSkillPoints();
    const double owns = owned("pi_hero_skill_point");
    ASSERT_GE(owns, 2);
    openMyItems("misc_tab");
    const std::string button = "use_btn_pi_hero_skill_point";
    for (int drag = 0; drag < 20 && !journey.screen.find(button); ++drag) {
        journey.screen.drag("store_table", {0, drag < 5 ? 300.0f : -300.0f});
        journey.client.advance(0.5);
    }
    Ref<rml::Element> cell = journey.screen.find(button);
    while (cell && !cell->GetElementById("slider"))
        cell = Ref<rml::Element>(cell->GetParentNode());
    ASSERT_TRUE(cell) << "no slider beside the use button";
    const Ref<rml::Element> slider = cell->GetElementById("slider");
    ASSERT_TRUE(journey.client.runUntil([&] { return slider->IsElementReallyVisible(); }));
    slider->SetValue("2");
    slider->DispatchEvent("change");
    journey.client.frames(2);
    press(button);
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("button_1"); })) << "the question";
    journey.screen.shoot("bag_slider_question");
    press("button_1");
    ASSERT_TRUE(journey.client.runUntil([&] { return owned("pi_hero_skill_point") == owns - 2; }));
    EXPECT_TRUE(journey.client.runUntil([&] { return Hero::current()->availableHeroSkillPoints() == points + 2; }));
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("open_x_resource_popup.rml"); }))
        << "what they gave in all";
    journey.client.frames(3);
    journey.screen.shoot("bag_slider_total");
    press("ok");
    EXPECT_TRUE(journey.client.runUntil([&] { return !journey.screen.isOpen("open_x_resource_popup.rml"); }));

    // The VIP points take theirs as well: two of a hundred give 200 points, past the first level's 100.
    const double vipItems = owned("pi_vip_points_100");
    ASSERT_GE(vipItems, 2);
    ASSERT_EQ(SyncedUserVip::current()->vip_level(), 0);
    Ref<rml::Element> vipCell = journey.screen.find("use_btn_pi_vip_points_100");
    for (int drag = 0; drag < 20 && !vipCell; ++drag) {
        journey.screen.drag("store_table", {0, drag < 5 ? 300.0f : -300.0f});
        journey.client.advance(0.5);
        vipCell = journey.screen.find("use_btn_pi_vip_points_100");
    }
    while (vipCell && !vipCell->GetElementById("slider"))
        vipCell = Ref<rml::Element>(vipCell->GetParentNode());
    ASSERT_TRUE(vipCell);
    const Ref<rml::Element> vipSlider = vipCell->GetElementById("slider");
    ASSERT_TRUE(journey.client.runUntil([&] { return vipSlider->IsElementReallyVisible(); }));
    vipSlider->SetValue("2");
    vipSlider->DispatchEvent("change");
    journey.client.frames(2);
    press("use_btn_pi_vip_points_100");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("button_1"); })) << "the question";
    press("button_1");
    ASSERT_TRUE(journey.client.runUntil([&] { return owned("pi_vip_points_100") == vipItems - 2; }));
    EXPECT_TRUE(journey.client.runUntil([] {
        return SyncedUserVip::current()->vip_level() == 1 && SyncedUserVip::current()->number("vip_points"_k) == 200;
    }));

    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("open_x_resource_popup.rml"); }))
        << "what the points gave in all";
    press("ok");
    ASSERT_TRUE(journey.client.runUntil([&] { return !journey.screen.isOpen("open_x_resource_popup.rml"); }));

    // Chests of the treasures open three at once the same way.
    journey.sandbox.setRecords(User::current()->id(),
                               {{"EmpireInventory", {{"404", {{"item_id", 404}, {"item_count", 3}}}}}});
    ASSERT_TRUE(journey.client.runUntil([] { return owned("pi_scholars_chest") == 3; }));
    const double scrolls = owned("pi_research_speedup_5m");
    press("treasures_tab_btn");
    Ref<rml::Element> chestCell = journey.screen.find("use_btn_pi_scholars_chest");
    for (int drag = 0; drag < 20 && !chestCell; ++drag) {
        journey.screen.drag("store_table", {0, drag < 5 ? 300.0f : -300.0f});
        journey.client.advance(0.5);
        chestCell = journey.screen.find("use_btn_pi_scholars_chest");
    }
    ASSERT_TRUE(chestCell) << "the chest's use button";
    while (chestCell && !chestCell->GetElementById("slider"))
        chestCell = Ref<rml::Element>(chestCell->GetParentNode());
    ASSERT_TRUE(chestCell) << "no slider beside the chest";
    const Ref<rml::Element> chestSlider = chestCell->GetElementById("slider");
    ASSERT_TRUE(journey.client.runUntil([&] { return chestSlider->IsElementReallyVisible(); }));
    chestSlider->SetValue("3");
    chestSlider->DispatchEvent("change");
    journey.client.frames(2);
    press("use_btn_pi_scholars_chest");
    ASSERT_TRUE(journey.client.runUntil([&] { return owned("pi_scholars_chest") == 0; }))
        << strings::join(journey.screen.documents(), ", ");
    EXPECT_TRUE(journey.client.runUntil([&] { return owned("pi_research_speedup_5m") == scrolls + 6; }))
        << "two research speed-ups in each";
}

/// Where the shop sells many at once, an item's second buy button asks how many on the number pad and buys them.
/// Where VIP time does not stack, a day of VIP asks before it replaces a shorter running one, and says that it would
/// gain nothing against a longer one.
TEST_F(ItemUseJourney, ADayOfVipAsksBeforeItReplacesTheRunningVipWhereVipTimeDoesNotStack) {
    const std::int64_t user = User::current()->id();
    const double now = journey.sandbox.holdClock();
    journey.sandbox.setRecords(
        user,
        {{"GameFeatureCohort", {{"Global", {{"VipNonStackSubscribeFeature", now}}}}},
         {"UserVip", {{"1", {{"vip_subscription_starts", now - 3600}, {"vip_subscription_expires", now + 3600}}}}},
         {"EmpireInventory", {{"4105", {{"item_id", 4105}, {"item_count", 2}}}}}});
    ASSERT_TRUE(journey.client.runUntil([] {
        return GameFeatureProvince::isActive("VipNonStackSubscribeFeature") && SyncedUserVip::isActive() &&
               owned("pi_vip_1d") == 2;
    }));
    const auto vipEnds = [] { return SyncedUserVip::current()->vip_subscription_expires(); };
    const auto asked = [&] { return std::ranges::count(journey.sandbox.requests(), "inventory/use_vip_subscription"); };

    // An hour left: the day takes its place, once the player agrees.
    openMyItems("misc_tab");
    tapUse("pi_vip_1d");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("vip_subscription_popup.rml"); }));
    EXPECT_EQ(journey.screen.text("title"), "Replace Boost?");
    EXPECT_EQ(journey.screen.text("description"), "VIP Time will replace VIP, whose remaining time is lost.");
    EXPECT_TRUE(journey.screen.isVisible("cancel"));
    journey.screen.shoot("vip_replace_question");
    EXPECT_EQ(asked(), 0) << "nothing is used before the answer";
    press("ok");
    ASSERT_TRUE(journey.client.runUntil([] { return owned("pi_vip_1d") == 1; }));
    EXPECT_TRUE(journey.client.runUntil([&] { return vipEnds() == now + 86400; }))
        << "a day from now, not from the hour's end: " << vipEnds() - now;
    // The passing note says that a day was used, which holds whether the day replaced the hour or was added to it.
    EXPECT_TRUE(journey.client.runUntil([] {
        return std::ranges::any_of(Toasts::getToasts(), [](const Toast& toast) {
            return toast.content.toMarkup().str().find("One day of VIP used") != std::string::npos;
        });
    }));

    // Against two days that are left, a day would gain nothing: the popup says so with one button, and nothing goes.
    journey.sandbox.setRecords(user, {{"UserVip", {{"1", {{"vip_subscription_expires", now + 2 * 86400}}}}}});
    ASSERT_TRUE(journey.client.runUntil([&] { return vipEnds() == now + 2 * 86400; }));
    tapUse("pi_vip_1d");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("vip_subscription_popup.rml"); }));
    EXPECT_EQ(journey.screen.text("title"), "No Gain");
    EXPECT_EQ(journey.screen.text("description"), "Your VIP status already lasts longer than this item would.");
    EXPECT_FALSE(journey.screen.find("cancel")) << "one button only";
    journey.screen.shoot("vip_no_gain");
    press("ok");
    ASSERT_TRUE(journey.client.runUntil([&] { return !journey.screen.isOpen("vip_subscription_popup.rml"); }));
    ASSERT_TRUE(journey.client.settle());
    EXPECT_EQ(owned("pi_vip_1d"), 1);
    EXPECT_EQ(asked(), 1);
}

/// A dungeon boost potion drunk from the item page joins the dungeon's boosts; at the boost limit it first asks to take
/// the place of the boost that runs, and nothing goes until the player agrees.
TEST_F(ItemUseJourney, ADungeonBoostPotionFromTheItemPageJoinsTheBoostsAndAsksBeforeItReplacesOne) {
    const auto boosts = [] {
        const Ref<DungeonBoosts> record = DungeonBoosts::current();
        return record ? record->boosts() : std::vector<DungeonBoost>{};
    };
    const auto asked = [&] {
        return std::ranges::count(journey.sandbox.requests(), "inventory/use_favor_item_with_action");
    };
    ASSERT_EQ(owned("pi_ed_boost_defense"), 1);
    ASSERT_TRUE(boosts().empty());

    // No boost runs: the potion goes at once, for its ten moves from the run's start.
    openMyItems("misc_tab");
    ASSERT_TRUE(useFromPage("pi_ed_boost_defense"));
    ASSERT_TRUE(journey.client.runUntil([&] { return !boosts().empty(); }));
    EXPECT_EQ(boosts(), (std::vector<DungeonBoost>{{"pi_ed_boost_defense", 10}}));
    EXPECT_FALSE(journey.screen.isOpen("confirm_popup.rml"));

    // Another boost runs, and one is the limit: the page asks first, and a cancel keeps both where they were.
    const int potion = FavorItem::GetByUID("pi_ed_boost_defense")->id();
    journey.sandbox.setRecords(
        User::current()->id(),
        {{"DungeonBoosts",
          {{"1", {{"boosts", Value::list({{{"item_uid", "pi_ed_boost_attack"}, {"expire_move", 30}}})}}}}},
         {"EmpireInventory", {{std::to_string(potion), {{"item_id", potion}, {"item_count", 1}}}}}});
    ASSERT_TRUE(journey.client.runUntil([&] {
        return owned("pi_ed_boost_defense") == 1 && boosts() == std::vector<DungeonBoost>{{"pi_ed_boost_attack", 30}};
    }));
    tapUse("pi_ed_boost_defense");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("confirm_popup.rml"); }));
    EXPECT_EQ(journey.screen.text("title"), "Replace Boost?");
    const std::string question = journey.screen.text("description");
    EXPECT_NE(question.find("Stoneskin Tonic will replace"), std::string::npos) << question;
    EXPECT_NE(question.find(localize(FavorItem::GetByUID("pi_ed_boost_attack")->getName())), std::string::npos)
        << question;
    journey.screen.shoot("dungeon_boost_replace");
    press("cancel");
    ASSERT_TRUE(journey.client.settle());
    EXPECT_FALSE(journey.screen.isOpen("confirm_popup.rml"));
    EXPECT_EQ(asked(), 1) << "only the first use was sent";
    EXPECT_EQ(owned("pi_ed_boost_defense"), 1);

    tapUse("pi_ed_boost_defense");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("confirm_popup.rml"); }));
    press("ok");
    ASSERT_TRUE(journey.client.runUntil([] { return owned("pi_ed_boost_defense") == 0; }));
    EXPECT_TRUE(journey.client.runUntil([&] {
        return boosts() == std::vector<DungeonBoost>{{"pi_ed_boost_defense", 10}};
    })) << "the running boost gives way to the new one";
}

TEST_F(ItemUseJourney, TheShopSellsSeveralOfAnItemAtOnceFromTheNumberPad) {
    journey.sandbox.setRecords(User::current()->id(),
                               {{"GameFeatureCohort", {{"Global", {{"GoldStoreMultiBuyFeature", serverTime()}}}}}});
    ASSERT_TRUE(journey.client.runUntil([] { return GameFeatureProvince::isActive("GoldStoreMultiBuyFeature"); }));
    const double before = owned("pi_speedup_5m");
    const double gold = User::current()->favor();
    press("nav_items");
    press("shop_tab");
    press("speed_up_tab");
    const std::string many = "multi_buy_pi_speedup_5m";
    for (int drag = 0; drag < 20 && !journey.screen.isVisible(many); ++drag) {
        journey.screen.drag("store_table", {0, drag < 5 ? 300.0f : -300.0f});
        journey.client.advance(0.5);
    }
    ASSERT_TRUE(journey.screen.isVisible(many));
    EXPECT_FALSE(journey.screen.hasClass(many, "disabled_btn"));
    press(many);
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("kb_input"); })) << "the number pad";
    journey.screen.type("kb_input", "");
    input::Input::GetInstance().pressKey(input::Key::SelectAll);
    journey.screen.type("kb_input", "3");
    journey.screen.shoot("shop_multi_buy");
    press("kb_done");
    ASSERT_TRUE(journey.client.runUntil([&] { return owned("pi_speedup_5m") == before + 3; }));
    EXPECT_EQ(User::current()->favor(), gold - 3 * 40);
}

/// The bestiary's bear egg, tapped while a bear crate is held, opens the crate, which tells which monster its egg
/// hatches; Hatch brings the bear into the bestiary, a hatch that the server fails keeps the crate for another tap, and
/// a second crate, used from the treasures while the bear is kept, only says so.
TEST_F(ItemUseJourney, ABearCratesEggHatchesInTheBestiary) {
    const auto userId = User::current()->id();
    const auto bear = [] { return City::current() ? CityMonsterToggle::Get(City::current()->id(), 2) : nullptr; };
    ASSERT_TRUE(journey.client.runUntil([] {
        return City::current() && CityMonsterToggle::Get(City::current()->id(), 1);
    })) << "the bestiary brings its wolf";
    ASSERT_FALSE(bear()) << "the bear waits for the bestiary's second level";
    journey.sandbox.setRecords(userId, {{"EmpireInventory", {{"411", {{"item_id", 411}, {"item_count", 1}}}}}});
    ASSERT_TRUE(journey.client.runUntil([] { return owned("pi_bestiary_crate_bear") == 1; }));
    BuildingDocuments::TryShow("building_u_bestiary", {}, {}, {{"skip_radial_menu", true}});
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.childTexts("monsters").size() == 2; }));
    EXPECT_EQ(journey.screen.childTexts("monsters").back(), "Cave BearEgg Favourite");
    journey.screen.tap(journey.screen.find("monsters")->Children().back()->GetChildByIdPath({"monster"}));
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("bestiary_crate_popup.rml"); }))
        << strings::join(journey.screen.documents(), ", ");
    EXPECT_EQ(journey.screen.text("title"), "Cave Bear Crate");
    EXPECT_EQ(journey.screen.text("description"),
              "The egg in this crate hatches a Cave Bear of rank 1 in your bestiary.");
    EXPECT_EQ(journey.screen.text("ok"), "Hatch");
    EXPECT_TRUE(journey.screen.isVisible("cancel"));
    journey.client.frames(3);
    journey.screen.shoot("bestiary_crate");

    journey.sandbox.fail({.match = "monster_march_inventory/use_monster_recruit_item", .count = 1});
    press("ok");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("error_popup.rml"); }));
    Popup::Close("error_popup.rml");
    ASSERT_TRUE(journey.client.runUntil([&] { return !journey.screen.isOpen("error_popup.rml"); }));
    EXPECT_FALSE(bear());
    EXPECT_EQ(owned("pi_bestiary_crate_bear"), 1);
    ASSERT_TRUE(journey.screen.isOpen("bestiary_crate_popup.rml")) << "the crate waits for another tap";
    press("ok");
    ASSERT_TRUE(journey.client.runUntil([&] { return bear() && owned("pi_bestiary_crate_bear") == 0; }));
    EXPECT_EQ(bear()->rank_tier(), 1);
    EXPECT_EQ(bear()->current_level(), 1);
    EXPECT_TRUE(journey.client.runUntil([&] { return !journey.screen.isOpen("bestiary_crate_popup.rml"); }));
    EXPECT_TRUE(journey.client.runUntil([&] {
        const std::vector<std::string> rows = journey.screen.childTexts("monsters");
        return rows.size() == 2 && rows.back().find("Egg") == std::string::npos;
    })) << "the bestiary lists the bear hatched";
    journey.screen.shoot("bestiary_bear_hatched");
    closeAllNavDocuments();

    // A second crate finds the bear kept: the popup says so and sends nothing.
    journey.sandbox.setRecords(userId, {{"EmpireInventory", {{"411", {{"item_id", 411}, {"item_count", 1}}}}}});
    ASSERT_TRUE(journey.client.runUntil([] { return owned("pi_bestiary_crate_bear") == 1; }));
    openMyItems("treasures_tab_btn");
    tapUse("pi_bestiary_crate_bear");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("bestiary_crate_popup.rml"); }));
    EXPECT_EQ(journey.screen.text("description"), "Your bestiary keeps a Cave Bear of rank 1 or higher already.");
    EXPECT_FALSE(journey.screen.isVisible("cancel"));
    journey.screen.shoot("bestiary_crate_kept");
    press("ok");
    ASSERT_TRUE(journey.client.runUntil([&] { return !journey.screen.isOpen("bestiary_crate_popup.rml"); }));
    journey.client.advance(1);
    EXPECT_EQ(owned("pi_bestiary_crate_bear"), 1);
}

/// Where gifts go by the player's choice, a keepsake box from the treasures opens the list of the alliance's other
/// members, and the one tapped receives what it holds.
TEST_F(ItemUseJourney, AKeepsakeBoxGoesToTheAllianceMemberChosenFromItsList) {
    const auto userId = User::current()->id();
    journey.sandbox.setRecords(userId,
                               {{"GameFeatureCohort", {{"Global", {{"GiftingSystemV2Feature", serverTime() - 1}}}}}});
    ASSERT_TRUE(journey.client.runUntil([] { return GameFeatureProvince::isActive("GiftingSystemV2Feature"); }));
    ASSERT_EQ(owned("pi_gift_chest"), 1);
    // Without an alliance the box has nobody to go to: a popup asks the player to join one. Closed, it leaves the box;
    // its button leads to the alliances to join.
    for (const std::string_view button : {"close_button", "find_button"}) {
        openMyItems("treasures_tab_btn");
        tapUse("pi_gift_chest");
        ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("alliance_detail_popup.rml"); }))
            << button;
        journey.screen.shoot("keepsake_box_without_alliance");
        press(button);
        ASSERT_TRUE(journey.client.runUntil([&] { return !journey.screen.isOpen("alliance_detail_popup.rml"); }));
        EXPECT_EQ(owned("pi_gift_chest"), 1);
        if (button == "find_button")
            EXPECT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("create_btn"); }))
                << "the alliances to join or found: " << strings::join(journey.screen.documents(), ", ");
        closeAllNavDocuments();
    }
    ASSERT_TRUE(foundAlliance(journey.client, journey.screen, "Oak Shields", "OAK"));
    closeAllNavDocuments();
    // Alone in the alliance, the founder has nobody to give it to: the list says so, and Back leaves the box.
    openMyItems("treasures_tab_btn");
    tapUse("pi_gift_chest");
    ASSERT_TRUE(journey.client.runUntil([&] {
        return journey.screen.text("status") == "Your alliance has no other member to give it to.";
    })) << journey.screen.text("status");
    EXPECT_FALSE(journey.screen.isVisible("gift_btn"));
    ASSERT_TRUE(journey.screen.isOpen("v_giftable_treasure_recipients.rml"));
    journey.screen.pressBack();
    ASSERT_TRUE(journey.client.runUntil([&] { return !journey.screen.isOpen("v_giftable_treasure_recipients.rml"); }));
    EXPECT_EQ(owned("pi_gift_chest"), 1);
    closeAllNavDocuments();

    const Value founderMap = journey.sandbox.savedPlayer(User::current()->id())["records"]["city"]["1"]["map"];
    const TileLocation founderAt{founderMap["province_id"].integer(), founderMap["chunk_id"].integer(),
                                 founderMap["tile_id"].integer()};
    Journey other(journey.sandbox);
    ASSERT_TRUE(other.reachGame());
    const std::int64_t friendId = User::current()->id();
    // On the newcomer's map the founder's city is a stranger's until the join, and an ally's at once after it: the
    // map redraws what it shows when the alliance's news of the join arrives.
    WorldScene::OpenTo(founderAt);
    const auto founderLooks = [&] {
        const Ref<WorldScene> world = WorldScene::GetInstance();
        const Ref<WorldMapTile> tile =
            world ? world->getWorldTileById(founderAt.province_id, founderAt.chunk_id, founderAt.tile_id) : nullptr;
        if (SceneManager::GetInstance().getActiveSceneName() != "Field" || !tile)
            return std::string();
        for (const auto& [name, node] : tile->childNodes)
            if (node && node->getAutomationId().starts_with("worldmap.city."))
                return node->getAutomationId();
        return std::string();
    };
    ASSERT_TRUE(other.client.runUntil([&] { return founderLooks() == "worldmap.city.enemy"; })) << founderLooks();
    ASSERT_TRUE(joinAllianceByTag(other.client, other.screen, "oak"));
    closeAllNavDocuments();
    EXPECT_TRUE(other.client.runUntil([&] { return founderLooks() == "worldmap.city.ally"; })) << founderLooks();
    other.screen.shoot("newcomer_sees_the_founder_as_an_ally");
    const auto theirSpeedups = [&] {
        return journey.sandbox.savedPlayer(friendId)["records"]["EmpireInventory"]["102"]["item_count"].number();
    };
    const double speedups = theirSpeedups();

    journey.client.activate();
    closeAllNavDocuments();
    openMyItems("treasures_tab_btn");
    tapUse("pi_gift_chest");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("gift_btn"); }))
        << strings::join(journey.screen.documents(), ", ");
    EXPECT_EQ(journey.screen.text("status"), "Choose the member who is to get the chest.");
    const std::string friendName = journey.sandbox.savedPlayer(friendId)["records"]["empire"]["1"]["name"].text();
    EXPECT_NE(journey.screen.text("members").find(friendName), std::string::npos) << journey.screen.text("members");
    journey.client.frames(3);
    journey.screen.shoot("gift_recipients");
    // A gift that the server fails keeps the box and the list, whose button takes the next tap.
    journey.sandbox.fail({.match = "giftable_inventory/use_giftable_treasures_item", .count = 1});
    press("gift_btn");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("error_popup.rml"); }));
    Popup::Close("error_popup.rml");
    ASSERT_TRUE(journey.client.runUntil([&] { return !journey.screen.isOpen("error_popup.rml"); }));
    EXPECT_EQ(owned("pi_gift_chest"), 1);
    EXPECT_EQ(theirSpeedups(), speedups);
    ASSERT_TRUE(journey.screen.isVisible("gift_btn"));
    press("gift_btn");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("ok_popup.rml"); }));
    EXPECT_EQ(journey.screen.text("title"), "Gift Sent");
    press("ok");
    EXPECT_TRUE(journey.client.runUntil([] { return owned("pi_gift_chest") == 0; }));
    EXPECT_EQ(theirSpeedups(), speedups + 2) << "the member has what the box held";
    EXPECT_FALSE(journey.screen.isVisible("gift_btn")) << "the list has closed";
}

/// Where skill points go to a hero of the player's choice, a point from the bag asks which hero is to get it, and the
/// hero tapped gets it; a player who closes the question keeps the point.
TEST_F(ItemUseJourney, ASkillPointFromTheBagGoesToTheHeroChosenForIt) {
    static constexpr int kBram = 2;
    static constexpr int kHallSlot = 36;
    // The hall unlocks a second hero with the banner that a new player holds.
    ASSERT_TRUE(journey.client.runUntil([] { return bool(City::current()->getBuildingAtSlot(kHallSlot)); }));
    CityScene::GetInstance()->clickTarget(kHallSlot);
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("herodef_bram_btn"); }));
    press("herodef_bram_btn");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("unlock"); }));
    press("unlock");
    ASSERT_TRUE(journey.client.runUntil([] { return bool(Hero::Get(kBram)); })) << "Bram is unlocked";
    closeAllNavDocuments();
    journey.sandbox.setRecords(User::current()->id(),
                               {{"GameFeatureCohort", {{"Global", {{"ChooseHeroForHeroSkillFI", serverTime() - 1}}}}}});
    ASSERT_TRUE(journey.client.runUntil([] { return GameFeatureProvince::isActive("ChooseHeroForHeroSkillFI"); }));
    const double points = owned("pi_hero_skill_point");
    ASSERT_GE(points, 1);
    const double bramsPoints = Hero::Get(kBram)->availableHeroSkillPoints();

    openMyItems("misc_tab");
    tapUse("pi_hero_skill_point");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("v_hero_select_popup.rml"); }))
        << strings::join(journey.screen.documents(), ", ");
    EXPECT_EQ(journey.screen.text("title"), "Choose a Hero");
    EXPECT_TRUE(journey.screen.find("hero_1") && journey.screen.find("hero_2")) << journey.screen.text("rows");
    journey.client.frames(3);
    journey.screen.shoot("hero_select_popup");
    press("cancel");
    ASSERT_TRUE(journey.client.runUntil([&] { return !journey.screen.isOpen("v_hero_select_popup.rml"); }));
    journey.client.advance(1);
    EXPECT_EQ(owned("pi_hero_skill_point"), points) << "closed, the question uses nothing";

    tapUse("pi_hero_skill_point");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("v_hero_select_popup.rml"); }));
    journey.screen.tap(journey.screen.find("hero_2")->GetElementById("pick"));
    ASSERT_TRUE(journey.client.runUntil([&] { return owned("pi_hero_skill_point") == points - 1; }));
    EXPECT_TRUE(journey.client.runUntil([&] {
        return Hero::Get(kBram)->availableHeroSkillPoints() == bramsPoints + 1;
    })) << "Bram gets the point";
    EXPECT_FALSE(journey.screen.isOpen("v_hero_select_popup.rml"));

    // Energy rations ask the same where their gate says so, and fill the hero chosen.
    journey.sandbox.setRecords(
        User::current()->id(),
        {{"GameFeatureCohort", {{"Global", {{"ChooseHeroForHeroEnergyFI", serverTime() - 1}}}}},
         {"hero", {{"2", {{"energy_x_3600", 10 * 3600}, {"energy_updated_ts", serverTime()}}}}}});
    ASSERT_TRUE(journey.client.runUntil([] {
        return GameFeatureProvince::isActive("ChooseHeroForHeroEnergyFI") && Hero::Get(kBram)->getCurrentEnergy() < 11;
    }));
    const double rations = owned("pi_hero_energy_50");
    ASSERT_GE(rations, 1);
    // A gate that changes takes the bag back to the shop, as the store's own rule has it.
    EXPECT_TRUE(journey.client.runUntil([&] { return journey.screen.hasClass("shop_tab", "selected"); }));
    press("my_items_tab");
    press("misc_tab");
    tapUse("pi_hero_energy_50");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("v_hero_select_popup.rml"); }));
    journey.screen.tap(journey.screen.find("hero_2")->GetElementById("pick"));
    ASSERT_TRUE(journey.client.runUntil([&] { return owned("pi_hero_energy_50") == rations - 1; }));
    EXPECT_TRUE(journey.client.runUntil([] { return Hero::Get(kBram)->getCurrentEnergy() >= 60; })) << "Bram is filled";
}

/// A skill point meant for one hero alone is refused while the player lacks that hero, and keeps; once the hero is
/// unlocked the point goes to that hero without a question.
TEST_F(ItemUseJourney, ASkillPointMeantForOneHeroWaitsForThatHero) {
    static constexpr int kBram = 2;
    static constexpr int kHallSlot = 36;
    const FavorItem* scroll = FavorItem::GetByUID("pi_hero_skill_point_bram");
    ASSERT_TRUE(scroll);
    journey.sandbox.setRecords(
        User::current()->id(),
        {{"GameFeatureCohort", {{"Global", {{"ChooseHeroForHeroSkillFI", serverTime() - 1}}}}},
         {"EmpireInventory", {{std::to_string(scroll->id()), {{"item_id", scroll->id()}, {"item_count", 1}}}}}});
    ASSERT_TRUE(journey.client.runUntil([] {
        return GameFeatureProvince::isActive("ChooseHeroForHeroSkillFI") && owned("pi_hero_skill_point_bram") == 1;
    }));
    ASSERT_FALSE(Hero::Get(kBram));

    openMyItems("misc_tab");
    tapUse("pi_hero_skill_point_bram");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("v_ok_popup.rml"); }))
        << strings::join(journey.screen.documents(), ", ");
    EXPECT_EQ(journey.screen.text("title"), "Wrong Hero");
    EXPECT_EQ(journey.screen.text("content"), "You do not have the hero that this item is for.");
    EXPECT_FALSE(journey.screen.isOpen("v_hero_select_popup.rml")) << "a point for one hero asks no question";
    press("ok_button");
    ASSERT_TRUE(journey.client.runUntil([&] { return !journey.screen.isOpen("v_ok_popup.rml"); }));
    journey.client.advance(1);
    EXPECT_EQ(owned("pi_hero_skill_point_bram"), 1) << "refused, the point is kept";
    EXPECT_EQ(std::ranges::count(journey.sandbox.requests(), "inventory/use_skill_point_item"), 0)
        << "nothing reaches the kingdom";
    closeAllNavDocuments();

    ASSERT_TRUE(journey.client.runUntil([] { return bool(City::current()->getBuildingAtSlot(kHallSlot)); }));
    CityScene::GetInstance()->clickTarget(kHallSlot);
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("herodef_bram_btn"); }));
    press("herodef_bram_btn");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("unlock"); }));
    press("unlock");
    ASSERT_TRUE(journey.client.runUntil([] { return bool(Hero::Get(kBram)); })) << "Bram is unlocked";
    closeAllNavDocuments();
    const double bramsPoints = Hero::Get(kBram)->availableHeroSkillPoints();

    openMyItems("misc_tab");
    tapUse("pi_hero_skill_point_bram");
    ASSERT_TRUE(journey.client.runUntil([] { return owned("pi_hero_skill_point_bram") == 0; }));
    EXPECT_TRUE(journey.client.runUntil([&] {
        return Hero::Get(kBram)->availableHeroSkillPoints() == bramsPoints + 1;
    })) << "Bram gets the point";
    EXPECT_FALSE(journey.screen.isOpen("v_hero_select_popup.rml"));
    EXPECT_FALSE(journey.screen.isOpen("v_ok_popup.rml"));
}

/// Without the choice of hero, a skill point that only another hero reads lies in the bag with no use to offer, while
/// the common scroll beside it can be used by the hero who leads.
TEST_F(ItemUseJourney, ATomeThatOnlyAnotherHeroReadsOffersNoUseToTheHeroWhoLeads) {
    const FavorItem* tome = FavorItem::GetByUID("pi_bram_tome");
    ASSERT_TRUE(tome);
    ASSERT_TRUE(Hero::GetCustomDefinition());
    ASSERT_NE(Hero::GetCustomDefinition()->uid(), tome->subType()) << "the tome is for another hero than the leader";
    ASSERT_FALSE(GameFeatureProvince::isActive("ChooseHeroForHeroSkillFI"));
    ASSERT_GE(owned("pi_hero_skill_point"), 1);
    journey.sandbox.setRecords(
        User::current()->id(),
        {{"EmpireInventory", {{std::to_string(tome->id()), {{"item_id", tome->id()}, {"item_count", 1}}}}}});
    ASSERT_TRUE(journey.client.runUntil([] { return owned("pi_bram_tome") == 1; }));

    openMyItems("misc_tab");
    // The list makes cells only for the rows in view: the player scrolls up, then down, to the row.
    const auto bring = [&](const std::string& button) {
        for (int drag = 0; drag < 20 && !journey.screen.find(button); ++drag) {
            journey.screen.drag("store_table", {0, drag < 5 ? 300.0f : -300.0f});
            journey.client.advance(0.5);
        }
        return bool(journey.screen.find(button));
    };
    ASSERT_TRUE(bring("use_btn_pi_bram_tome")) << "the tome is listed among the player's items";
    EXPECT_TRUE(journey.screen.hasClass("use_btn_pi_bram_tome", "hide"));
    EXPECT_FALSE(journey.screen.isVisible("use_btn_pi_bram_tome")) << "the leader cannot read Bram's tome";
    journey.screen.shoot("bag_tome_of_another_hero");
    ASSERT_TRUE(bring("use_btn_pi_hero_skill_point"));
    EXPECT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("use_btn_pi_hero_skill_point"); }))
        << "the common scroll is for any hero";
    EXPECT_EQ(owned("pi_bram_tome"), 1);
}

/// While a team event runs, its token from the bag opens the choice of the teams of its kind; the team joined shows
/// over the player's city on the map, and a second token finds the player in a team already.
TEST_F(ItemUseJourney, ACrusadersTokenJoinsAnOrderAndTheCityWearsItsColoursOnTheMap) {
    static constexpr int kSun = 1;
    const std::int64_t userId = User::current()->id();
    journey.sandbox.setRecords(userId, {{"empire", {{"1", {{"team_event_type_id", 1}}}}},
                                        {"EmpireInventory", {{"412", {{"item_id", 412}, {"item_count", 2}}}}}});
    ASSERT_TRUE(journey.client.runUntil(
        [] { return EmpireTeamEventType::GetActiveEvent() && owned("pi_team_token_order") == 2; }));

    openMyItems("misc_tab");
    tapUse("pi_team_token_order");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("summer_games_selector.rml"); }))
        << strings::join(journey.screen.documents(), ", ");
    EXPECT_EQ(journey.screen.text("team_status"), "The Crusade is on. Which team does your token join?");
    ASSERT_TRUE(journey.screen.find("join_team_order_sun") && journey.screen.find("join_team_order_moon"));
    journey.client.frames(3);
    journey.screen.shoot("team_selector");

    // A choice that the server fails spends nothing and leaves the teams to choose from again.
    journey.sandbox.fail({.match = "inventory/use_team_event_token", .count = 1});
    press("join_team_order_moon");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("error_popup.rml"); }));
    Popup::Close("error_popup.rml");
    ASSERT_TRUE(journey.client.runUntil([&] { return !journey.screen.isOpen("error_popup.rml"); }));
    EXPECT_EQ(owned("pi_team_token_order"), 2);
    EXPECT_TRUE(journey.screen.isOpen("summer_games_selector.rml"));
    EXPECT_FALSE(journey.screen.hasClass("join_team_order_sun", "disabled"));

    press("join_team_order_sun");
    ASSERT_TRUE(journey.client.runUntil([] { return owned("pi_team_token_order") == 1; }));
    EXPECT_TRUE(journey.client.runUntil([&] { return !journey.screen.isOpen("summer_games_selector.rml"); }));
    bool told = false;
    EXPECT_TRUE(journey.client.runUntil([&] {
        for (const Toast& toast : Toasts::getToasts())
            told = told || (toast.unlocalized_title == "team_joined_title" &&
                            toast.content.toMarkup().str().find("Order of the Sun") != std::string::npos);
        return told;
    })) << "the toast names the team";

    // A second token: one team an event.
    tapUse("pi_team_token_order");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("summer_games_selector.rml"); }));
    press("join_team_order_moon");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("error_popup.rml"); }));
    EXPECT_EQ(journey.screen.text("description"), "You have joined a team of this event already.");
    Popup::Close("error_popup.rml");
    EXPECT_EQ(owned("pi_team_token_order"), 1);
    closeAllNavDocuments();

    // On the map the city wears the order's shield while the Crusade runs.
    const std::optional<TileLocation> placed = City::current()->map();
    ASSERT_TRUE(placed);
    const TileLocation home = *placed;
    WorldScene::OpenTo(home);
    const auto homeTile = [&] {
        const Ref<WorldScene> world = WorldScene::GetInstance();
        const Ref<WorldMapTile> tile =
            world ? world->getWorldTileById(home.province_id, home.chunk_id, home.tile_id) : nullptr;
        return SceneManager::GetInstance().getActiveSceneName() == "Field" && tile && tile->data.user_id() == userId
                   ? tile
                   : Ref<WorldMapTile>();
    };
    const auto wearsSun = [&] {
        const Ref<WorldMapTile> tile = homeTile();
        if (!tile || tile->data.integer("team_icon"_k) != kSun)
            return false;
        for (const Ref<scenegraph::Node>& node : tile->transientNodes)
            if (const auto icon = node.as<scenegraph::SpriteNode>();
                icon && icon->getSprite() &&
                icon->getSprite()->getTextureName().find("team_order_sun") != std::string::npos)
                return true;
        return false;
    };
    ASSERT_TRUE(journey.client.runUntil(wearsSun)) << "the order's shield over the city";
    journey.client.frames(3);
    journey.screen.shoot("team_on_the_map");
}

/// Where the empire keeps a second premium currency, the bar shows it beside the gold, and an item priced in both asks
/// for both before it is bought; short of one, the question leads to the gold store and nothing is bought.
TEST_F(ItemUseJourney, AnItemPricedInGoldAndCrownShardsAsksForBothAndIsBoughtWithBoth) {
    const auto userId = User::current()->id();
    journey.sandbox.setRecords(
        userId,
        {{"GameFeatureCohort",
          {{"Global", {{"MultiCurrInstantFeature", serverTime() - 1}, {"MultiCurrHUDFeature", serverTime() - 1}}}}},
         {"user", {{std::to_string(userId), {{"favor", 1000}}}}},
         {"EmpireCurrency", {{"105", {{"balance", 50}}}}}});
    const LegacyCurrency* shards = LegacyCurrency::GetByUID("cur_crown_shard");
    ASSERT_TRUE(shards);
    ASSERT_TRUE(journey.client.runUntil([&] {
        return GameFeatureProvince::isActive("MultiCurrInstantFeature") && shards->getCount() == 50 &&
               User::current()->favor() == 1000;
    }));
    EXPECT_TRUE(shards->isVisible()) << "the bar shows the shards the empire holds";
    journey.client.frames(3);
    journey.screen.shoot("crown_shards_on_the_bar");

    press("nav_items");
    press("shop_tab");
    press("speed_up_tab");
    for (int drag = 0; drag < 20 && !journey.screen.isVisible("button_pi_research_speedup_8h"); ++drag) {
        journey.screen.drag("store_table", {0, drag < 5 ? 300.0f : -300.0f});
        journey.client.advance(0.5);
    }
    press("button_pi_research_speedup_8h");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("v_multi_currency_confirm_popup.rml"); }))
        << strings::join(journey.screen.documents(), ", ");
    EXPECT_TRUE(journey.screen.find("row_cur_favor") && journey.screen.find("row_cur_crown_shard"));
    journey.client.frames(3);
    journey.screen.shoot("two_currency_confirm");
    press("ok");
    ASSERT_TRUE(journey.client.runUntil([] { return owned("pi_research_speedup_8h") == 1; }));
    EXPECT_TRUE(journey.client.runUntil([&] { return shards->getCount() == 10 && User::current()->favor() == 100; }))
        << shards->getCount() << " shards, " << User::current()->favor() << " gold";

    // Ten shards do not make forty: the question says so and leads to the store, and nothing is bought.
    press("button_pi_research_speedup_8h");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("v_multi_currency_confirm_popup.rml"); }));
    const Ref<rml::Element> shardRow = journey.screen.find("row_cur_crown_shard");
    ASSERT_TRUE(shardRow);
    EXPECT_TRUE(shardRow->GetElementById("amount")->IsClassSet("red_text")) << "short of shards";
    journey.screen.shoot("two_currency_short");
    press("ok");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("gold_store_page.rml"); }));
    for (int back = 0; back < 4 && journey.screen.isOpen("gold_store_page.rml"); ++back) {
        journey.screen.pressBack();
        journey.client.advance(0.5);
    }
    EXPECT_EQ(owned("pi_research_speedup_8h"), 1);
    EXPECT_EQ(shards->getCount(), 10);
}

/// A truce from the combat items first asks the kingdom whether the city holds reinforcements; where that question
/// fails, nothing is used and the button takes the next tap, which raises the truce.
TEST_F(ItemUseJourney, ATruceWhoseCheckFailsIsKeptAndRaisedOnTheNextTap) {
    ASSERT_EQ(owned("pi_truce_8h"), 1);
    openMyItems("combat_tab");
    journey.sandbox.fail({.match = "city/has_defensive_reinforcement", .count = 1});
    tapUse("pi_truce_8h");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("error_popup.rml"); }));
    Popup::Close("error_popup.rml");
    ASSERT_TRUE(journey.client.runUntil([&] { return !journey.screen.isOpen("error_popup.rml"); }));
    ASSERT_TRUE(journey.client.settle());
    EXPECT_EQ(owned("pi_truce_8h"), 1);
    EXPECT_FALSE(Buff::HasActiveBuff("buff_truce"));
    ASSERT_TRUE(useFromPage("pi_truce_8h"));
    EXPECT_TRUE(journey.client.runUntil([] { return Buff::HasActiveBuff("buff_truce"); }));
}

/// A new player's festival basket lasts three days from the start: the bag lists it until then; when it spoils the
/// kingdom takes it away and the bag, open on it, drops it, with the player's other resource packs still there.
TEST_F(ItemUseJourney, TheFestivalBasketLeavesTheBagWhenItSpoils) {
    const Ref<EmpireInventory> basket = EmpireInventory::GetByItemId(204);
    ASSERT_TRUE(basket && basket->item_count() == 1) << "a new player's gift";
    ASSERT_TRUE(basket->isExpirable());
    EXPECT_FALSE(basket->isExpired());
    const double spoils = basket->expire_ts();
    const double now = journey.sandbox.advanceClock(0);
    EXPECT_GT(spoils, now);
    EXPECT_LE(spoils, now + 3 * 24 * 3600);

    const std::string use = "use_btn_pi_festival_food_basket";
    // The list makes cells only for the rows in view: a player scrolls up, then down, looking for the item.
    const auto lookFor = [&](const std::string& button) {
        for (int drag = 0; drag < 20 && !journey.screen.find(button); ++drag) {
            journey.screen.drag("store_table", {0, drag < 5 ? 300.0f : -300.0f});
            journey.client.advance(0.5);
        }
        return bool(journey.screen.find(button));
    };
    openMyItems("resources_tab");
    ASSERT_TRUE(lookFor(use));
    EXPECT_FALSE(journey.screen.hasClass(use, "disabled_btn"));
    journey.screen.shoot("festival_basket_fresh");

    const double wait = spoils - now + 5;
    journey.sandbox.advanceClock(wait);
    journey.client.skip(wait);
    ASSERT_TRUE(journey.client.runUntil([] { return !EmpireInventory::GetByItemId(204); })) << "taken away";
    EXPECT_TRUE(journey.client.runUntil([&] { return !journey.screen.find(use); })) << "the open bag drops it";
    EXPECT_FALSE(lookFor(use)) << "nowhere in the list";
    EXPECT_TRUE(lookFor("use_btn_pi_food_10k")) << "the other packs stay";
    journey.screen.shoot("festival_basket_spoilt");
    closeAllNavDocuments();
    journey.client.advance(0.5);
    openMyItems("resources_tab");
    EXPECT_FALSE(lookFor(use)) << "nor is it back when the bag opens again";
}

} // namespace
} // namespace veldrane
