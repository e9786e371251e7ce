#include "support/ItemUseJourney.h"

// Items: locked chests, the shop, sales' contents, resource packs, bundles, speed-ups and a refused teleport.

namespace veldrane {
namespace {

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

    // The card's third thing lies at the foot of the screen, under the gold that the card holds: a thumb brings it up.
    journey.screen.drag("store_list", {0, -150.0f});
    journey.client.advance(0.5);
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
    // The store's list is scrolled on to bring the sale's foot into view, as a player's thumb would.
    journey.screen.drag("store_list", {0, -180.0f});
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
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("v_world_tile_popup.rml"); }));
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
        ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("v_world_tile_popup.rml"); }))
            << strings::join(journey.screen.documents(), ", ");
        press("teleport_btn");
        ASSERT_TRUE(journey.client.runUntil([&] {
            const Ref<TeleportMenuRenderer> menu = WorldRadialMenu::current().as<TeleportMenuRenderer>();
            return menu && menu->data() && menu->data()->item_uid == "pi_new_epic_teleport" &&
                   world->menuLayer()->findNamedSubNode("btn_confirm_radial_Image1");
        })) << "the placement menu takes the beginner's teleport";
        const Ref<scenegraph::Node> confirm = world->menuLayer()->findNamedSubNode("btn_confirm_radial_Image1");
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

} // namespace
} // namespace veldrane
