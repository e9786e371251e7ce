#include "game/app/utils/BonusText.h"
#include "game/military/heroes/Hero.h"
#include "game/military/heroes/screens/HeroStatsPopup.h"
#include "support/CraftingJourney.h"

#include <cmath>

// Crafting from the pages: the oracle, potions, the core forge, swap tokens and another player's gear.

namespace veldrane {
namespace {

TEST_F(CraftingJourney, TheOracleTurnsIronAndStoneIntoABoostAndHoldsTheOfferBackWhileItRuns) {
    static constexpr int kOracleSlot = 3;
    giveStock({{1, 2}, {7, 1}});
    // The temple stands on its plot once the client has asked for it, soon after the city opens.
    ASSERT_TRUE(journey.client.runUntil([] {
        const Ref<SyncedBuilding> temple = City::current()->getBuildingAtSlot(kOracleSlot);
        return temple && temple->building_id() != 0;
    }));
    CityScene::GetInstance()->moveBuildingIntoScreen(*City::current()->getBuildingAtSlot(kOracleSlot));
    journey.client.frame();
    tapSlot(journey.client, kOracleSlot);
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("convert_btn_oracle_masons_zeal"); }))
        << testing::PrintToString(journey.screen.documents());
    // The store opens on the category of the first offer that the player can take.
    EXPECT_TRUE(journey.screen.hasClass("convert_tab_oracle_boosts", "selected"));
    EXPECT_FALSE(journey.screen.isVisible("no_ingredients"));
    EXPECT_EQ(journey.screen.text("convert_name_oracle_masons_zeal"), "Masons' Zeal");
    EXPECT_EQ(journey.screen.text("convert_progress_oracle_masons_zeal"), "3 of 3 met");
    EXPECT_TRUE(journey.screen.isVisible("convert_btn_oracle_rich_harvest"));
    EXPECT_TRUE(journey.screen.hasClass("convert_btn_oracle_masons_fervour", "disabled"))
        << "a temple of the fifth level and two iron of the second quality";
    EXPECT_EQ(journey.screen.text("convert_running"), "Boosts of this kind running: 0 of 3");
    journey.client.frames(3);
    shoot("oracle_store");

    journey.screen.tap("convert_btn_oracle_masons_zeal");
    ASSERT_TRUE(journey.client.runUntil([] { return Buff::HasActiveBuff("buff_build_speed_10"); }));
    EXPECT_TRUE(journey.client.runUntil([] { return stock(1) == 0; }));
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("convert_running_oracle_masons_zeal"); }))
        << "the boost runs, and its offer waits for it to end";
    EXPECT_TRUE(journey.screen.hasClass("convert_btn_oracle_masons_zeal", "disabled"));
    EXPECT_EQ(journey.screen.text("convert_running"), "Boosts of this kind running: 1 of 3");
    bool toasted = false;
    for (const Toast& toast : Toasts::getToasts())
        toasted = toasted || toast.unlocalized_title == "item_convert_success";
    EXPECT_TRUE(toasted);

    // The gems' tab offers a sapphire for starshards that the player does not have.
    journey.screen.tap("convert_tab_oracle_gems");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("convert_btn_oracle_sapphire"); }));
    EXPECT_TRUE(journey.screen.hasClass("convert_btn_oracle_sapphire", "disabled"));
    EXPECT_FALSE(journey.screen.isVisible("convert_btn_oracle_masons_zeal"));
    // The ore packs that it also takes are too few, and their row leads to where the store sells them.
    EXPECT_TRUE(journey.screen.hasClass("req_pi_ore_10k", "unmet"));
    // Short of the ore that it also takes, its row opens the store's ore packs; Back returns to the oracle.
    const std::string ore = "1." + std::to_string(StaticData::FetchByUID("cur_ore")->id());
    const auto setOre = [&](double amount) {
        journey.sandbox.setRecords(user, {{"CityResource", {{ore, {{"amount", amount}}}}}});
    };
    const double oreBefore = journey.sandbox.savedPlayer(user)["records"]["CityResource"][ore]["amount"].number();
    setOre(100);
    ASSERT_TRUE(journey.client.runUntil([] { return City::current()->getResourceByUID("cur_ore") < 800; }));
    // The open page follows the city's stock as it changes.
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.hasClass("req_cur_ore", "unmet"); }));
    journey.screen.tap("req_cur_ore");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("use_btn_pi_ore_10k"); }))
        << testing::PrintToString(journey.screen.documents());
    EXPECT_TRUE(journey.screen.isOpen("favor_tableview_popup.rml"));
    journey.client.frames(3);
    shoot("oracle_ore_short");
    for (int back = 0; back < 4 && journey.screen.isOpen("favor_tableview_popup.rml"); ++back) {
        journey.screen.pressBack();
        journey.client.advance(0.5);
    }
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("req_pi_ore_10k"); }));
    setOre(oreBefore);
    ASSERT_TRUE(journey.client.runUntil([] { return City::current()->getResourceByUID("cur_ore") >= 800; }));
    ASSERT_TRUE(journey.client.runUntil([&] { return !journey.screen.hasClass("req_cur_ore", "unmet"); }));
    journey.screen.tap("req_pi_ore_10k");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("on_get_more"); }));
    journey.screen.tap("on_get_more");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("button_pi_ore_10k"); }))
        << testing::PrintToString(journey.screen.documents());
    journey.client.frames(3);
    shoot("oracle_ore_in_store");
    closeAllNavDocuments();

    // The same row's other button looks for the ore among the gold store's offers: the store's page for the item,
    // or, where the store searches its offers, the offers that hold ore, until the player asks for all of them.
    const auto askTheSales = [&] {
        CityScene::GetInstance()->moveBuildingIntoScreen(*City::current()->getBuildingAtSlot(kOracleSlot));
        journey.client.frame();
        tapSlot(journey.client, kOracleSlot);
        ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("convert_tab_oracle_gems"); }))
            << testing::PrintToString(journey.screen.documents());
        journey.screen.tap("convert_tab_oracle_gems");
        ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("req_pi_ore_10k"); }));
        journey.screen.tap("req_pi_ore_10k");
        ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("on_sales"); }));
        journey.screen.tap("on_sales");
        ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("gold_store_page.rml"); }))
            << testing::PrintToString(journey.screen.documents());
    };
    askTheSales();
    ASSERT_TRUE(journey.client.runUntil([&] { return bool(journey.screen.find("sale_9001")); }));
    EXPECT_FALSE(journey.screen.isVisible("store_filter"));
    // Back leaves the store for the oracle's page that the row was on (a first press may go to a popup that the
    // kingdom's events put up meanwhile), and from there to the city.
    for (int press = 0; press < 4 && SceneManager::GetInstance().getActiveSceneName() == GoldStoreScene::kName;
         ++press) {
        journey.screen.pressBack();
        journey.client.advance(0.5);
    }
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("convert_tab_oracle_gems"); }))
        << testing::PrintToString(journey.screen.documents());
    EXPECT_TRUE(journey.screen.isVisible("req_pi_ore_10k"));
    closeAllNavDocuments();
    ASSERT_TRUE(journey.client.runUntil([] { return SceneManager::GetInstance().getActiveSceneName() == "City"; }));

    give("GameFeatureCohort", {{"Global", record({{"StoreFrontSearchFeature", serverTime()}})}});
    ASSERT_TRUE(journey.client.runUntil([] { return GameFeatureProvince::isActive("StoreFrontSearchFeature"); }));
    askTheSales();
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("store_filter"); }));
    EXPECT_EQ(journey.screen.text("store_filter_text"), "Offers that hold what you need: 1");
    EXPECT_EQ(GoldStoreScene::getParams()["scroll_to_sale"_k].integer64(), 9003);
    ASSERT_TRUE(journey.client.runUntil([&] { return bool(journey.screen.find("sale_9003")); }));
    EXPECT_FALSE(journey.screen.find("sale_9001")) << "the store's giveaway holds no ore";
    journey.client.frames(3);
    shoot("store_sales_of_ore");
    journey.screen.tap("store_filter_clear");
    EXPECT_TRUE(journey.client.runUntil([&] { return bool(journey.screen.find("sale_9001")); }));
    EXPECT_FALSE(journey.screen.isVisible("store_filter"));
}

TEST_F(CraftingJourney, AVialAndAnIngredientBrewAPotionAtTheirSummedPrice) {
    give("empirebonus", {{std::to_string(user), record({{"unlock_ingredient_slot", 1}})}});
    ASSERT_TRUE(journey.client.runUntil([] { return CraftIngredient::GetOwnedIngredientSlots() == 1; }));
    pushDocument("crafting_potions.rml", Value::map());
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("no_potions"); }));
    EXPECT_EQ(journey.screen.text("vial_cost_1"), "300");
    journey.screen.tap("ingredient_1");
    EXPECT_EQ(journey.screen.text("vial_name_1"), "Burning Fury");
    EXPECT_EQ(journey.screen.text("vial_cost_1"), "400");

    const double before = coins();
    journey.screen.tap("brew_1");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("potion_1"); }));
    EXPECT_EQ(journey.screen.text("potion_name_1"), "Burning Fury");
    EXPECT_EQ(journey.screen.text("potion_count"), "1 of 12");
    EXPECT_FALSE(journey.screen.isVisible("no_potions"));
    EXPECT_TRUE(journey.client.runUntil([&] { return coins() == before - 400; })) << before - coins();
    journey.client.frames(3);
    shoot("crafting_potions");

    // The list comes from the server each time the page opens.
    popDocument();
    pushDocument("crafting_potions.rml", Value::map());
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("potion_1"); }));
    EXPECT_EQ(journey.screen.text("potion_name_1"), "Burning Fury");
}

/// A potion drunk from the shelf works on the city for its vial's time and the duration bonus, and holds the others
/// back until it wears off.
TEST_F(CraftingJourney, APotionDrunkFromTheShelfWorksOnTheCityUntilItWearsOff) {
    give("empirebonus",
         {{std::to_string(user), record({{"unlock_ingredient_slot", 1}, {"potion_duration_increase", 600}})}});
    // The city's alchemy lab stands dark while no potion works.
    give("building", {{"1." + std::to_string(kAlchemyLabSlot),
                       record({{"building_id", Building::GetByUID("building_c_alchemylab")->id()}, {"level", 1}})}});
    ASSERT_TRUE(journey.client.runUntil([] { return bool(labArt()); }));
    EXPECT_FALSE(labShows("active_glow"));
    ASSERT_TRUE(journey.client.runUntil([] { return CraftIngredient::GetOwnedIngredientSlots() == 1; }));
    pushDocument("crafting_potions.rml", Value::map());
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("no_potions"); }));
    journey.screen.tap("ingredient_1");
    journey.screen.tap("brew_1");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.text("potion_count") == "1 of 12"; }));
    journey.screen.tap("brew_1");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.text("potion_count") == "2 of 12"; }));
    EXPECT_FALSE(journey.screen.isVisible("active_potion"));
    EXPECT_EQ(journey.screen.text("potion_categories_1"), "Attack") << "the vial's category";
    EXPECT_FALSE(journey.screen.hasClass("drink_1", "disabled"));

    journey.screen.tap("drink_1");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("active_potion"); }));
    EXPECT_EQ(journey.screen.text("active_potion_name"), "Burning Fury");
    const Ref<CityActivePotion> active = CityActivePotion::GetActivePotion();
    ASSERT_TRUE(active);
    EXPECT_NEAR(active->ends() - active->starts(), 3600 + 600, 0.5) << "the vial's hour and the bonus's ten minutes";
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.text("potion_count") == "1 of 12"; }));
    EXPECT_TRUE(journey.screen.isVisible("potion_1"));
    EXPECT_FALSE(journey.screen.find("potion_2")) << "the potion drunk has left the shelf";
    EXPECT_TRUE(journey.screen.hasClass("drink_1", "disabled"));
    journey.client.frames(3);
    shoot("crafting_potion_drunk");

    // While it works, a tap on the other potion sends nothing; the kingdom would refuse it too.
    journey.screen.tap("drink_1");
    journey.client.frames(5);
    EXPECT_EQ(std::ranges::count(journey.sandbox.requests(), "craftpotion/drink_potion"), 1);
    EXPECT_EQ(journey.sandbox.savedPlayer(user)["notes"]["potions"].size(), 1u);

    // Worn off, it leaves the city and the shelf offers the other potion again.
    journey.sandbox.advanceClock(4201);
    ASSERT_TRUE(journey.client.runUntil([&] { return !journey.screen.isVisible("active_potion"); }));
    EXPECT_FALSE(CityActivePotion::GetActivePotion());
    ASSERT_TRUE(journey.client.runUntil([&] { return !journey.screen.hasClass("drink_1", "disabled"); }));
    journey.screen.tap("drink_1");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("no_potions"); }));
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("active_potion"); }));

    // Back in the city the alchemy lab glows while the potion works, and goes dark once it wears off.
    closeAllNavDocuments();
    ASSERT_TRUE(journey.client.runUntil([] { return SceneManager::GetInstance().getActiveSceneName() == "City"; }));
    ASSERT_TRUE(journey.client.runUntil([] { return labShows("active_glow"); }));
    CityScene::GetInstance()->moveToTarget(kAlchemyLabSlot, 0);
    journey.client.frames(3);
    shoot("alchemy_lab_glowing");
    journey.sandbox.advanceClock(4201);
    ASSERT_TRUE(journey.client.runUntil([] { return !CityActivePotion::GetActivePotion(); }));
    EXPECT_TRUE(journey.client.runUntil([] { return !labShows("active_glow"); }));
    // A tap on the lab opens its page.
    Popup::CloseAll();
    tapSlot(journey.client, kAlchemyLabSlot);
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("build_alchemy_upgrade.rml"); }))
        << testing::PrintToString(journey.screen.documents());
    journey.client.frames(3);
    shoot("alchemy_lab_page");
}

/// The potion shelf comes from the kingdom: when it cannot be read the page says so, and a tap asks again.
TEST_F(CraftingJourney, APotionShelfThatCannotBeReadSaysSoAndIsAskedForAgain) {
    journey.sandbox.fail({.match = "craftpotion/get_potions", .count = 1});
    pushDocument("crafting_potions.rml", Value::map());
    ASSERT_TRUE(journey.client.runUntil(
        [&] { return journey.screen.isVisible("potions_unread") && journey.screen.isOpen("error_popup.rml"); }));
    EXPECT_EQ(journey.screen.text("potions_unread"), "Your potions could not be read.Try again");
    EXPECT_FALSE(journey.screen.isVisible("no_potions")) << "an unread shelf is not an empty one";
    journey.client.frames(3);
    shoot("crafting_potions_unread");
    // The kingdom's refusal is told over the page as any is; once it is closed, the page's own button asks again.
    ASSERT_TRUE(journey.screen.isOpen("error_popup.rml"));
    Popup::CloseAll();
    ASSERT_TRUE(journey.client.runUntil([&] { return !journey.screen.isOpen("error_popup.rml"); }));
    journey.screen.tap("potions_retry_btn");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("no_potions"); }));
    EXPECT_FALSE(journey.screen.isVisible("potions_unread"));
    EXPECT_EQ(journey.screen.text("potion_count"), "0 of 12");
    EXPECT_EQ(std::ranges::count(journey.sandbox.requests(), "craftpotion/get_potions"), 2);
}

TEST_F(CraftingJourney, TooFewCoinsOrAFullPotionShelfBrewNothing) {
    // Short of the vial's 300 coins, no brew goes out until the coins are there.
    give("CityResource", {{"1.5", record({{"amount", 200 * 3600}, {"update_ts", serverTime()}})}});
    ASSERT_TRUE(journey.client.runUntil([] { return coins() < 300; }));
    pushDocument("crafting_potions.rml", Value::map());
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("no_potions"); }));
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("no_coins"); }));
    EXPECT_TRUE(journey.screen.hasClass("brew_1", "disabled"));
    journey.screen.tap("brew_1");
    journey.client.frames(5);
    EXPECT_EQ(std::ranges::count(journey.sandbox.requests(), "craftpotion/craft_potion"), 0);
    give("CityResource", {{"1.5", record({{"amount", 5000 * 3600}, {"update_ts", serverTime()}})}});
    ASSERT_TRUE(journey.client.runUntil([&] { return !journey.screen.isVisible("no_coins"); }));
    EXPECT_FALSE(journey.screen.isVisible("shelf_full"));
    for (int brewed = 1; brewed <= 12; ++brewed) {
        ASSERT_FALSE(journey.screen.hasClass("brew_1", "disabled")) << brewed;
        journey.screen.tap("brew_1");
        const std::string count = std::to_string(brewed) + " of 12";
        ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.text("potion_count") == count; })) << count;
    }
    EXPECT_TRUE(journey.screen.isVisible("potion_12"));
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("shelf_full"); }));
    EXPECT_EQ(journey.screen.text("shelf_full"), "Your potion shelf is full.");
    EXPECT_TRUE(journey.screen.hasClass("brew_1", "disabled"));
    journey.client.frames(3);
    shoot("crafting_potions_full");
    const double before = coins();
    journey.screen.tap("brew_1");
    journey.client.frames(5);
    EXPECT_EQ(std::ranges::count(journey.sandbox.requests(), "craftpotion/craft_potion"), 12);
    EXPECT_EQ(coins(), before);
    // Opened again, the page reads the full shelf from the server and still holds the brew back.
    popDocument();
    pushDocument("crafting_potions.rml", Value::map());
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("shelf_full"); }));
    EXPECT_TRUE(journey.screen.hasClass("brew_1", "disabled"));
}

TEST_F(CraftingJourney, ACoreAndAPieceForgeTimedCoreGearByTheHiddenRecipe) {
    giveStock({{16, 1}, {106, 1}});
    pushDocument("crafting_forge.rml", Value::map());
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("core_16"); }));
    EXPECT_FALSE(journey.screen.isVisible("overview_panel"));
    journey.screen.tap("core_16");
    journey.screen.tap("piece_106");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("overview_panel"); }));
    // A tap on a placed piece takes it out again, and the forge waits for one.
    EXPECT_NE(journey.screen.text("placed_1").find("Fang"), std::string::npos) << journey.screen.text("placed_1");
    journey.screen.tap("placed_1");
    EXPECT_EQ(journey.screen.text("placed_1"), "");
    EXPECT_TRUE(journey.screen.hasClass("forge_btn", "disabled"));
    EXPECT_EQ(journey.screen.text("forge_lasts"), "2d") << "the tide core's own two days";
    journey.screen.tap("piece_106");
    EXPECT_FALSE(journey.screen.hasClass("forge_btn", "disabled"));
    EXPECT_EQ(journey.screen.text("forge_lasts"), "3d") << "the fang recipe's three days";
    EXPECT_EQ(journey.screen.text("core_name"), "Tidebreaker");
    EXPECT_NE(journey.screen.text("overview").find("Hidden recipe"), std::string::npos)
        << "the fang recipe of the tide core: " << journey.screen.text("overview");
    EXPECT_EQ(journey.screen.text("cost"), "2,600") << "the piece's 600 and the hidden recipe's 2,000";
    journey.client.frames(3);
    shoot("crafting_forge");

    const double before = coins();
    journey.screen.tap("forge_btn");
    ASSERT_TRUE(journey.client.runUntil([&] { return !journey.screen.isOpen("crafting_forge.rml"); }));
    const Ref<City> city = City::current();
    ASSERT_TRUE(journey.client.runUntil([&] { return SyncedCrafting::Get(city->id()) != nullptr; }));
    const int slot = SyncedCrafting::Get(city->id())->integer("slot_id"_k);
    EXPECT_TRUE(journey.client.runUntil([&] { return coins() == before - 2600; })) << before - coins();
    EXPECT_EQ(stock(16), 0);
    EXPECT_EQ(stock(106), 0);

    const double finished = journey.sandbox.advanceClock(961);
    ASSERT_TRUE(journey.client.runUntil([&] { return item(slot) && item(slot)->quality() == 6; }));
    EXPECT_TRUE(item(slot)->isCore());
    EXPECT_EQ(item(slot)->getName(), "Tidefang");
    EXPECT_NEAR(item(slot)->number("self_destruct_ts"_k) - finished, 259'200, 60) << "as long as the page said";
    EXPECT_GT(item(slot)->getBenefits().at("troop_attack"), 0.02) << "the core, the piece and the recipe together";
    ASSERT_TRUE(journey.client.runUntil([] { return SyncedCrafting::Get(City::current()->id()) == nullptr; }));
    bool toasted = false;
    for (const Toast& toast : Toasts::getToasts())
        toasted = toasted || toast.unlocalized_title == "toasts_craft_complete_title";
    EXPECT_TRUE(toasted);
}

/// A core without a lifetime forges gear that never breaks, and such gear improves: the dawn core rises to the next
/// quality, becoming the core of that quality, and then climbs by stars, each step charged as the page shows.
TEST_F(CraftingJourney, ADawnCoreForgesLastingGearThatTheHallImprovesByQualityThenStars) {
    give("building",
         {{"1." + std::to_string(kHallSlot), record({{"building_id", 18}, {"level", 3}, {"unlock_time", 0}})}});
    give("CityResource", {{"1.5", record({{"amount", 50'000.0 * 3600}})}});
    giveStock({{25, 1}, {115, 1}});
    ASSERT_TRUE(journey.client.runUntil([] { return City::current()->getCityBonus("vip_instant_fusion_level") == 3; }));

    pushDocument("crafting_craft.rml", Value::map());
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("forge_core_btn"); }));
    journey.screen.tap("forge_core_btn");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("core_25"); }));
    journey.screen.tap("core_25");
    journey.screen.tap("piece_115");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("overview_panel"); }));
    EXPECT_EQ(journey.screen.text("core_name"), "Dawnplate");
    EXPECT_FALSE(journey.screen.isVisible("lasts_row")) << "the dawn core's gear never breaks";
    journey.screen.tap("forge_btn");
    ASSERT_TRUE(journey.client.runUntil([&] { return !journey.screen.isOpen("crafting_forge.rml"); }));
    ASSERT_TRUE(journey.client.runUntil([] { return SyncedCrafting::Get(City::current()->id()) != nullptr; }));
    const int slot = SyncedCrafting::Get(City::current()->id())->integer("slot_id"_k);
    journey.sandbox.advanceClock(301);
    ASSERT_TRUE(journey.client.runUntil([&] { return item(slot) && item(slot)->quality() == 5; }));
    EXPECT_TRUE(item(slot)->isCore());
    EXPECT_EQ(item(slot)->number("self_destruct_ts"_k), 0) << "no break time";
    EXPECT_TRUE(item(slot)->canImprove());
    const double health = item(slot)->getBenefits().at("troop_health");
    EXPECT_GE(health, 0.04 - 1e-9) << "within the dawn core's range";
    EXPECT_LE(health, 0.06 + 1e-9) << "within the dawn core's range";
    EXPECT_GT(item(slot)->getBenefits().at("troop_defense"), 0) << "the scale's share";
    const double defense = item(slot)->getBenefits().at("troop_defense");
    closeAllNavDocuments();
    ASSERT_TRUE(journey.client.settle());
    Popup::CloseAll();

    // From the hall's improve row: the list holds the dawn gear, whose page leads to its improvement.
    CityScene::GetInstance()->moveToTarget(kHallSlot, 0.5);
    journey.client.advance(1);
    ASSERT_TRUE(journey.client.runUntil([&] {
        if (journey.screen.isVisible("improve_gear_quality"))
            return true;
        if (SceneManager::GetInstance().getActiveSceneName() == "City" && Popup::Count() == 0 &&
            !journey.screen.isOpen("build_enchanters_hall_upgrade.rml"))
            tapSlot(journey.client, kHallSlot);
        return false;
    }));
    journey.screen.tap("improve_gear_quality");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible(std::to_string(slot)); }));
    journey.screen.tap(std::to_string(slot));
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("gear_details.rml"); }));
    EXPECT_FALSE(journey.screen.isVisible("item_breaks"));
    ASSERT_TRUE(journey.screen.isVisible("improve_btn"));
    journey.screen.tap("improve_btn");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("improve_gear.rml"); }));
    journey.client.frames(3);
    EXPECT_EQ(journey.screen.text("steps"), "Steps at once: 1") << "a core rises one quality at a time";
    EXPECT_EQ(journey.screen.text("costs"), "Silver6,000");
    EXPECT_NE(journey.screen.text("benefits").find("6%"), std::string::npos)
        << "the next quality's core: " << journey.screen.text("benefits");
    shoot("improve_core_quality");
    double before = coins();
    journey.screen.tap("improve_btn");
    ASSERT_TRUE(journey.client.runUntil([&] { return item(slot)->quality() == 6; }));
    EXPECT_EQ(item(slot)->item_id(), 26) << "the core of the legendary quality";
    EXPECT_TRUE(journey.client.runUntil([&] { return coins() == before - 6'000; })) << before - coins();
    EXPECT_NEAR(item(slot)->getBenefits().at("troop_health"), health + 0.02, 1e-9) << "the roll keeps its place";
    EXPECT_NEAR(item(slot)->getBenefits().at("troop_defense"), defense, 1e-9) << "the scale's share stays";

    // At the legendary quality the core climbs its two stars at once.
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("star_levels_panel"); }));
    EXPECT_TRUE(journey.screen.find("star_level_2"));
    EXPECT_FALSE(journey.screen.find("star_level_3"));
    EXPECT_EQ(journey.screen.text("steps"), "Steps at once: 2");
    EXPECT_EQ(journey.screen.text("costs"), "Silver16,000") << "7,000 and 9,000";
    before = coins();
    journey.screen.tap("improve_btn");
    ASSERT_TRUE(journey.client.runUntil([&] { return item(slot)->getStarLevel() == 2; }));
    EXPECT_TRUE(journey.client.runUntil([&] { return coins() == before - 16'000; })) << before - coins();
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("maxed_out_container"); }));
    EXPECT_FALSE(item(slot)->canImprove());
    EXPECT_NEAR(item(slot)->getResolvedStats().at("troop_health"), health + 0.02 + 0.02, 1e-6)
        << "the second star's stats count";
    EXPECT_FALSE(journey.screen.isVisible("costs_panel")) << "nothing is left to pay for";
    shoot("improve_core_stars");
}

/// The core forge follows what changes while it is open: a core that arrives is offered, the pieces placed before the
/// core stay in when it is chosen, and gear that takes the last slot holds the forge back.
TEST_F(CraftingJourney, TheCoreForgeFollowsTheStockAndTheGearSlotsWhileItIsOpen) {
    give("empire", {{"1", record({{"craft_slots", 1}})}});
    giveStock({{106, 1}});
    ASSERT_TRUE(journey.client.runUntil([] { return Craft::getFreeCraftSlots() == 1; }));
    pushDocument("crafting_forge.rml", Value::map());
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("piece_106"); }));
    EXPECT_TRUE(journey.screen.isVisible("no_cores"));
    journey.screen.tap("piece_106");
    EXPECT_NE(journey.screen.text("placed_1").find("Fang"), std::string::npos) << journey.screen.text("placed_1");
    EXPECT_FALSE(journey.screen.isVisible("overview_panel"));

    giveStock({{16, 1}});
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("core_16"); }));
    EXPECT_FALSE(journey.screen.isVisible("no_cores"));
    journey.screen.tap("core_16");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("overview_panel"); }));
    EXPECT_NE(journey.screen.text("placed_1").find("Fang"), std::string::npos) << "the fang stays in";
    EXPECT_FALSE(journey.screen.hasClass("forge_btn", "disabled"));
    EXPECT_FALSE(journey.screen.isVisible("no_room"));

    giveItem(1, 4, 3);
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("no_room"); }));
    EXPECT_TRUE(journey.screen.hasClass("forge_btn", "disabled"));
}

/// The hero's helmet slot lists both helms the player holds; a tap on the second shows that one, and Equip puts that
/// one on the hero.
TEST_F(CraftingJourney, TheHelmetSlotsListShowsTheTappedHelmAndPutsThatOneOn) {
    giveItem(1, 1, 1);
    giveItem(2, 1, 2);
    ASSERT_TRUE(journey.client.runUntil([] { return item(1) && item(2); }));
    ASSERT_TRUE(journey.client.settle());
    Popup::CloseAll();
    journey.screen.tap("nav_more");
    journey.screen.tap("more_hero");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("hero_equipment_V3.rml"); }));
    const std::string power = journey.screen.text("hero_power");
    journey.screen.tap("slot_1");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("items/2"); }));
    const std::string first = journey.screen.text("item_quality");
    journey.screen.tap("items/2");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.text("item_quality") != first; }))
        << "the second helm shows";
    const std::string second = journey.screen.text("item_quality");
    shoot("hero_helm_list_second");
    journey.screen.tap("equip_btn");
    ASSERT_TRUE(journey.client.runUntil([&] { return !journey.screen.isOpen("hero_equipment_list.rml"); }));
    const Ref<EmpireCraftItem> worn = item(1)->equip_slot() == 1 ? item(1) : item(2);
    EXPECT_EQ(worn->equip_slot(), 1);
    EXPECT_EQ(worn->getQualityTypeName(), second) << "the tapped helm is worn";
    const Ref<EmpireCraftItem> other = worn == item(1) ? item(2) : item(1);
    EXPECT_EQ(other->equip_slot(), 0);
    // A hero's Power is that of its level, not of its gear, and the page says so beside the gear.
    journey.client.frames(3);
    EXPECT_EQ(journey.screen.text("hero_power"), power);
    EXPECT_TRUE(journey.screen.isUncovered("gear_power_note"));
    shoot("hero_helm_worn");

    // The hero's bonuses show the defence that the worn helm's details show, which is what the kingdom counts.
    const double defence = worn->getResolvedStats().at("troop_defense");
    ASSERT_GT(defence, 0);
    ASSERT_TRUE(journey.client.runUntil([&] {
        return std::abs(Hero::current()->getHeroBonus("troop_defense") - defence) < 1e-9;
    })) << "the hero's record carries the helm";
    journey.screen.tap("hero_stats_btn");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen(HeroStatsPopup::kDocument); }));
    journey.client.frames(3);
    EXPECT_NE(journey.screen.text("now_rows").find(localizeBonusByUID(defence, "troop_defense", true)),
              std::string::npos)
        << journey.screen.text("now_rows");
    shoot("hero_stats_helm_worn");
}

TEST_F(CraftingJourney, ASwapTokenFromTheItemPageTurnsAPieceIntoAnotherOfItsQuality) {
    // A fang and a tide core of the third quality, and one token.
    give("EmpireInventory", {{"4198", record({{"item_id", 4198}, {"item_count", 1}})}});
    giveStock({{13, 1}, {103, 1}});
    ASSERT_TRUE(journey.client.runUntil([] { return owned("pi_craft_swap") == 1; }));
    ASSERT_TRUE(journey.client.settle());
    Popup::CloseAll();
    journey.screen.tap("nav_items");
    journey.client.advance(0.5);
    journey.screen.tap("my_items_tab");
    journey.client.advance(0.5);
    journey.screen.tap("misc_tab");
    journey.client.advance(0.5);
    const std::string use = "use_btn_pi_craft_swap";
    for (int drag = 0; drag < 20 && !journey.screen.find(use); ++drag) {
        journey.screen.drag("store_table", {0, drag < 5 ? 300.0f : -300.0f});
        journey.client.advance(0.5);
    }
    journey.screen.tap(use);
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("crafting_cores_pieces.rml"); }));
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("give_103"); }));
    EXPECT_EQ(journey.screen.text("swap_count"), "Swap tokens: 1");
    EXPECT_TRUE(journey.screen.isVisible("give_13"));
    EXPECT_FALSE(journey.screen.isVisible("take_panel"));
    EXPECT_TRUE(journey.screen.hasClass("swap_btn", "disabled"));
    // The sample has one kind of core: nothing else comes at its quality.
    journey.screen.tap("give_13");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("take_panel"); }));
    EXPECT_TRUE(journey.screen.isVisible("no_take"));
    EXPECT_TRUE(journey.screen.hasClass("swap_btn", "disabled"));
    // A fang turns into a scale of its own quality, never one of another.
    journey.screen.tap("give_103");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("take_113"); }));
    EXPECT_FALSE(journey.screen.isVisible("no_take"));
    EXPECT_FALSE(journey.screen.find("take_104"));
    EXPECT_FALSE(journey.screen.find("take_103"));
    journey.screen.tap("take_113");
    ASSERT_TRUE(journey.client.runUntil([&] { return !journey.screen.hasClass("swap_btn", "disabled"); }));
    EXPECT_TRUE(journey.screen.hasClass("take_113", "selected"));
    EXPECT_EQ(journey.screen.text("swap_btn"), "Swap") << "the token held pays";
    journey.client.frames(3);
    shoot("crafting_swap");
    // A swap that the kingdom fails spends nothing and leaves the choice standing, so that the next tap sends it again.
    journey.sandbox.fail({.match = "craft_inventory/use_craft_swap", .count = 1});
    journey.screen.tap("swap_btn");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("error_popup.rml"); }))
        << testing::PrintToString(journey.screen.documents());
    Popup::CloseAll();
    ASSERT_TRUE(journey.client.runUntil([&] { return !journey.screen.hasClass("swap_btn", "disabled"); }));
    EXPECT_TRUE(journey.screen.hasClass("take_113", "selected"));
    EXPECT_EQ(stock(103), 1);
    EXPECT_EQ(owned("pi_craft_swap"), 1);
    journey.screen.tap("swap_btn");
    ASSERT_TRUE(journey.client.runUntil([] { return stock(113) == 1 && stock(103) == 0; }));
    EXPECT_EQ(std::ranges::count(journey.sandbox.requests(), "craft_inventory/use_craft_swap"), 2);
    ASSERT_TRUE(journey.client.runUntil([] { return owned("pi_craft_swap") == 0; }));
    // The scale is held now and nothing is chosen; without a token the swap buys one at the store's price.
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("give_113"); }));
    EXPECT_FALSE(journey.screen.find("give_103"));
    EXPECT_FALSE(journey.screen.isVisible("take_panel"));
    EXPECT_EQ(journey.screen.text("swap_count"), "Swap tokens: 0");
    const auto userId = User::current()->id();
    const auto setFavor = [&](double favor) {
        journey.sandbox.setRecords(userId, {{"user", {{std::to_string(userId), {{"favor", favor}}}}}});
        return journey.client.runUntil([&] { return User::current()->favor() == favor; });
    };
    ASSERT_TRUE(setFavor(150));
    journey.screen.tap("give_113");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("take_103"); }));
    journey.screen.tap("take_103");
    ASSERT_TRUE(journey.client.runUntil([&] { return !journey.screen.hasClass("swap_btn", "disabled"); }))
        << "a token for sale makes the swap";
    EXPECT_NE(journey.screen.text("swap_btn").find("200"), std::string::npos) << journey.screen.text("swap_btn");
    // Short of the token's 200 gold, the page says so, spends nothing and lets the player try again.
    journey.screen.tap("swap_btn");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("confirm_popup.rml"); }));
    EXPECT_EQ(journey.screen.text("title"), "Not Enough Gold");
    journey.client.frames(3);
    shoot("crafting_swap_short_of_gold");
    Popup::CloseAll();
    ASSERT_TRUE(journey.client.runUntil([&] { return !journey.screen.hasClass("swap_btn", "disabled"); }));
    EXPECT_EQ(std::ranges::count(journey.sandbox.requests(), "craft_inventory/use_craft_swap"), 2);
    EXPECT_EQ(stock(113), 1);
    EXPECT_EQ(User::current()->favor(), 150);
    // With the gold, the same tap buys the token and spends it on the swap.
    ASSERT_TRUE(setFavor(450));
    journey.screen.tap("swap_btn");
    ASSERT_TRUE(journey.client.runUntil([] { return stock(103) == 1 && stock(113) == 0; }));
    EXPECT_EQ(stock(13), 1);
    ASSERT_TRUE(journey.client.runUntil([] { return User::current()->favor() == 250; })) << User::current()->favor();
    EXPECT_EQ(owned("pi_craft_swap"), 0) << "the bought token went on the swap";
}

TEST_F(CraftingJourney, AnotherPlayersHeroShowsTheCoreGearItWearsAndTheGemsInIt) {
    journey.screen.tap("nav_scene");
    const auto botCity = [] {
        const Ref<WorldScene> world = WorldScene::GetInstance();
        Ref<WorldMapTile> found;
        for (const auto& [id, tile] : world ? world->getWorldTiles() : decltype(world->getWorldTiles()){})
            if (WorldMapTileData::GetTileType(tile->data) == WorldMapTileData::Type::City &&
                tile->data.user_id() != User::current()->id())
                found = tile;
        return found;
    };
    ASSERT_TRUE(journey.client.runUntil(
        [&] { return SceneManager::GetInstance().getActiveSceneName() == "Field" && botCity(); }));
    const Ref<WorldMapTile> city = botCity();
    const std::int64_t bot = static_cast<std::int64_t>(city->data.user_id());
    const Value heroes = journey.sandbox.savedPlayer(bot)["records"]["hero"];
    ASSERT_TRUE(heroes.isTable() && !heroes.empty());
    std::string heroKey;
    for (const auto& [key, hero] : heroes.fields())
        heroKey = heroKey.empty() ? std::string(key) : heroKey;
    // The rival forged a tide core with a fang, set a ruby in it and wears it; it breaks in two days.
    journey.sandbox.setRecords(bot, {{"craftitem",
                                      {{"1", record({{"slot_id", 1},
                                                     {"item_id", 16},
                                                     {"craft_type", 1},
                                                     {"quality", 6},
                                                     {"piece1_id", 101},
                                                     {"gem1", 206},
                                                     {"equip_hero", Value(heroKey).integer()},
                                                     {"equip_slot", 4},
                                                     {"self_destruct_ts", serverTime() + 2 * 86400}})}}},
                                     {"hero", {{heroKey, record({{"equipment", {{"weapon", "1"}}}})}}}});
    const TileLocation place = city->data.location();
    WorldScene::GetInstance()->moveMapToTile(place.province_id, place.chunk_id, place.tile_id);
    journey.client.advance(0.5);
    tapTile(journey.client, *city);
    journey.client.advance(1);
    tapRadialButton(journey.client, "Info");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("profile_public.rml"); }));
    journey.screen.tap("hero_button");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("hero_equipment_V3.rml"); }));
    ASSERT_TRUE(journey.client.runUntil([&] { return !journey.screen.text("hero_name").empty(); }));
    // The kingdom packs the rival's piece for the page: its weapon slot shows the core's gear, the others stay bare.
    ASSERT_TRUE(journey.client.runUntil([&] {
        const Ref<rml::Element> icon = journey.screen.find("slot_4")->GetElementById("icon");
        return icon && icon->GetAttribute("src") == "core_tide_gear.svg";
    }));
    const Ref<rml::Element> helm = journey.screen.find("slot_1")->GetElementById("icon");
    EXPECT_NE(helm->GetAttribute("src"), "core_tide_gear.svg");
    journey.client.frames(3);
    shoot("other_hero_core_gear");
    // A tap shows what is in the piece: named by its fang, with the ruby in its first slot, and nothing to take out or
    // set, since it is not the player's.
    journey.screen.tap("slot_4");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("hero_equipment_gem_viewer_popup.rml"); }));
    EXPECT_EQ(journey.screen.text("item_name"), "Fanged Tidebreaker");
    EXPECT_EQ(journey.screen.text("gem_row_1").rfind("Ruby (level 6)", 0), 0) << journey.screen.text("gem_row_1");
    EXPECT_FALSE(journey.screen.find("gem_remove_1"));
    EXPECT_FALSE(journey.screen.find("gem_socket_2"));
    // Its open slot is drawn bare, without the sign that offers to fill it.
    const auto rowIcon = [&](const std::string& row) {
        const Ref<rml::Element> found = journey.screen.find(row);
        const auto icons = found ? found->GetElementsByTagName("img") : std::vector<Ref<rml::Element>>();
        return icons.empty() ? std::string() : icons.front()->GetAttribute("src");
    };
    EXPECT_EQ(rowIcon("gem_row_2"), "gem_slot_bare.png");
    journey.client.frames(3);
    shoot("other_hero_gems");
}

/// The frost core belongs to the frost set, and the set keeps the rime piece out. From the hall the player forges the
/// core: the rime placed before the core is taken out once the core is chosen and cannot go in again, while a tusk
/// brings the core's hidden recipe into the stats. The gear that comes of it leads to its set's page, which shows the
/// frost set's refinement.
TEST_F(CraftingJourney, ASetsCoreForgesWithoutThePieceThatTheSetKeepsOutAndItsGearShowsTheSetsRefinement) {
    give("building",
         {{"1." + std::to_string(kHallSlot), record({{"building_id", 18}, {"level", 3}, {"unlock_time", 0}})}});
    giveStock({{36, 1}, {126, 1}, {136, 1}});
    ASSERT_TRUE(journey.client.runUntil([] {
        const Ref<SyncedBuilding> hall = City::current()->getBuildingAtSlot(kHallSlot);
        return hall && hall->getLevel() == 3;
    }));
    ASSERT_TRUE(journey.client.settle());
    Popup::CloseAll();

    CityScene::GetInstance()->moveToTarget(kHallSlot, 0.5);
    journey.client.advance(1);
    ASSERT_TRUE(journey.client.runUntil([&] {
        if (journey.screen.isVisible("craft_gear"))
            return true;
        if (SceneManager::GetInstance().getActiveSceneName() == "City" && Popup::Count() == 0 &&
            !journey.screen.isOpen("build_enchanters_hall_upgrade.rml"))
            tapSlot(journey.client, kHallSlot);
        return false;
    }));
    journey.screen.tap("craft_gear");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("forge_core_btn"); }));
    journey.screen.tap("forge_core_btn");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("core_36"); }));

    // Before a core is chosen the rime goes in like any piece; the frost core takes it out again.
    journey.screen.tap("piece_136");
    EXPECT_NE(journey.screen.text("placed_1").find("Rime"), std::string::npos) << journey.screen.text("placed_1");
    journey.screen.tap("core_36");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("overview_panel"); }));
    EXPECT_EQ(journey.screen.text("core_name"), "Frostcrown");
    EXPECT_EQ(journey.screen.text("placed_1"), "") << "the frost set keeps the rime out";
    EXPECT_TRUE(journey.screen.hasClass("piece_136", "disabled_item"));
    EXPECT_FALSE(journey.screen.hasClass("piece_126", "disabled_item"));
    journey.screen.tap("piece_136");
    EXPECT_EQ(journey.screen.text("placed_1"), "") << "nor does it go in again";
    EXPECT_TRUE(journey.screen.hasClass("forge_btn", "disabled"));

    // The tusk brings the hidden recipe: its row comes first, without its value.
    journey.screen.tap("piece_126");
    EXPECT_NE(journey.screen.text("placed_1").find("Tusk"), std::string::npos) << journey.screen.text("placed_1");
    EXPECT_EQ(journey.screen.text("placed_2"), "");
    const std::string overview = journey.screen.text("overview");
    EXPECT_EQ(overview.rfind("Hidden recipe?", 0), 0) << overview;
    EXPECT_NE(overview.find("Troop defence"), std::string::npos) << overview;
    EXPECT_EQ(journey.screen.text("cost"), "2,100") << "the tusk's 600 and the hidden recipe's 1,500";
    EXPECT_EQ(journey.screen.text("forge_lasts"), "2d");
    EXPECT_FALSE(journey.screen.hasClass("forge_btn", "disabled"));
    journey.client.frames(3);
    shoot("crafting_forge_set_core");

    const double before = coins();
    journey.screen.tap("forge_btn");
    ASSERT_TRUE(journey.client.runUntil([&] { return !journey.screen.isOpen("crafting_forge.rml"); }));
    ASSERT_TRUE(journey.client.runUntil([] { return SyncedCrafting::Get(City::current()->id()) != nullptr; }));
    const std::string slot = std::to_string(SyncedCrafting::Get(City::current()->id())->integer("slot_id"_k));
    EXPECT_TRUE(journey.client.runUntil([&] { return coins() == before - 2100; })) << before - coins();
    EXPECT_EQ(stock(36), 0);
    EXPECT_EQ(stock(126), 0);
    EXPECT_EQ(stock(136), 1) << "the rime stays with the player";

    journey.sandbox.advanceClock(961);
    ASSERT_TRUE(
        journey.client.runUntil([&] { return item(std::stoi(slot)) && item(std::stoi(slot))->quality() == 6; }));
    EXPECT_EQ(item(std::stoi(slot))->getName(), "Tuskcrown");
    Value gear;
    ASSERT_TRUE(journey.client.runUntil([&] {
        gear = journey.sandbox.savedPlayer(user)["records"]["craftitem"][Key(slot)];
        return gear["quality"].integer() == 6;
    }));
    EXPECT_EQ(gear["item_id"].integer(), 36);
    EXPECT_EQ(gear["craft_type"].integer(), 1);
    EXPECT_EQ(gear["hidden_recipe_id"].integer(), 3);
    EXPECT_EQ(gear["piece1_id"].integer(), 126);
    EXPECT_FALSE(gear["piece2_id"].isPresent());
    EXPECT_GT(gear["self_destruct_ts"].number(), 0);

    // The gear's own page leads to its set: the frost set, not yet refined.
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("equipment_btn"); }));
    journey.screen.tap("equipment_btn");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("1"); }));
    journey.screen.tap("1");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("gear_details.rml"); }));
    EXPECT_EQ(journey.screen.text("item_name"), "Tuskcrown");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("set_btn"); }));
    journey.screen.tap("set_btn");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("setbonus_setdetails_popup.rml"); }));
    EXPECT_EQ(journey.screen.text("set_name"), "Frost set");
    EXPECT_NE(journey.screen.text("items").find("Frostcrown"), std::string::npos) << journey.screen.text("items");
    ASSERT_TRUE(journey.screen.isVisible("level_panel"));
    EXPECT_EQ(journey.screen.text("level_value"), "Refinement 0");
    EXPECT_EQ(journey.screen.text("level_text"), "0 / 150");
    journey.client.frames(3);
    shoot("set_details_frost");
}

} // namespace
} // namespace veldrane
