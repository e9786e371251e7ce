/*
 * Checks the building rules against small sheets and synced records: levels, costs, plots,
 * production, rewards and bundles. A test first defines the rows, features and holdings it needs,
 * then asks the model or opens a popup and compares the answer with worked numbers. What the
 * fixture has set up stays in force unless a test replaces it, such as the stronghold at level 5.
 * Popup tests run a client frame before they read the screen. Request counts add up over a test,
 * so an unchanged count means that nothing more was sent. The last test goes without the fixture,
 * because its client must start before the city has arrived.
 */
#include "BuildingFixture.h"
#include "framework/ui/widgets/Popup.h"
#include "game/buildings/actions/DynamicBuilding.h"
#include "game/buildings/model/BuildingBundle.h"
#include "game/buildings/model/BuildingRewards.h"
#include "game/buildings/model/BuildingSlot.h"
#include "game/buildings/model/ExtraBuildingSlot.h"
#include "game/buildings/model/FreeformBuildingSlotIndex.h"
#include "game/buildings/model/ProductionItem.h"
#include "game/buildings/popups/BuildingPopups.h"
#include "game/items/catalogue/FavorItem.h"

namespace veldrane {
namespace {

using BuildingTest = BuildingFixture;

TEST_F(BuildingTest, OcclusionStopsAtTheFirstHiddenLevelAndARunAnswersWithItsFirstLevel) {
    // An entry with a "level" stands for a run that ends at that level, so building_x has level 1,
    // the run 2 to 5, then 6 and 7. Level 6 is the one that asks for a stronghold at 9.
    defineSheet("Building", R"([{"id": 1, "uid": "building_u_stronghold", "levels": [{"level": 9}]},
        {"id": 2, "uid": "building_x", "levels": [{}, {"level": 5, "benefit": {"luck": 1}},
            {"visible_requirements": {"building_u_stronghold": 9}}, {"city_asset": "palace_1.qdpf"}]}])");
    const Building* kind = Building::GetByUID("building_x");
    EXPECT_EQ(kind->getMaxVisibleLevel(0), 7);
    // With the feature on, the search ends at 5 because level 6 is not met, and level 7 stays
    // hidden behind it although it asks for nothing itself. The argument acts as a floor: a
    // building already at 6 gets 6, not 5.
    setFeature("BuildingOcclusionFeature");
    EXPECT_EQ(kind->getMaxVisibleLevel(0), 5);
    EXPECT_EQ(kind->getMaxVisibleLevel(6), 6);

    // The luck benefit belongs to the whole run 2 to 5, so the lowest level that gives it is 2,
    // not the 5 written in the sheet.
    const BuildingLevel lowest = Building::GetLowestBuildingReqForBonus("luck");
    EXPECT_EQ(lowest.level(), 2);
    EXPECT_EQ(lowest.uid(), "building_x");
    // Levels count from 1, so 0 has no data. Level 1 names no city_asset and therefore has no mesh
    // info, while level 7 does.
    EXPECT_FALSE(kind->getLevel(0));
    EXPECT_FALSE(kind->getMeshInfo(1));
    EXPECT_EQ(kind->getMeshInfo(7)->camera_distance, 2900);
}

TEST_F(BuildingTest, BonusesLowerCostsAndUntieredTimes) {
    defineSheet("Building", R"([{"id": 1, "uid": "building_x", "levels": [
        {"build_time": 100, "costs": {"cur_wood": 50}, "item_cost": {"pi_speedup_1m": 3}},
        {"build_time": 100, "speedup_tiers": {"tier_2": 1}}]}])");
    setFeature("AdvancedSpeedupFeature");
    // A deduction is keyed by a prefix and the full uid, hence the doubled "cur" in the key for
    // cur_wood.
    syncCityBonuses({{"construction_speed", 0.5}, {"deduct_cur_cur_wood", 8}, {"deduct_pi_speedup_1m", 1}});
    const Building* kind = Building::GetByUID("building_x");
    // Deductions are flat amounts: 3 - 1 = 2 speedups and 50 - 8 = 42 wood.
    EXPECT_EQ(kind->getBuildingCosts(source(), 1), (BuildingCosts{{{"pi_speedup_1m", 2}}, {{"cur_wood", 42}}}));
    // A speed bonus divides the time: 100 / 1.5 = 66.7, which becomes 67. Tearing down takes half
    // of that rounded time, so 33.5 and not 33.3.
    EXPECT_EQ(kind->getReducedBuildTime(source(), 1), 67);
    EXPECT_EQ(kind->getDestructTime(source(), 1), 33.5);
    // Level 2 has speedup tiers, so with the advanced feature on its time stays at 100 despite the
    // same speed bonus.
    EXPECT_EQ(kind->getReducedBuildTime(source(), 2), 100);
}

TEST_F(BuildingTest, BuildingNowIsPricedForTheShortfallAndTheTime) {
    defineSheet("Building", R"([{"id": 1, "uid": "building_x", "levels": [
        {"build_time": 300, "costs": {"cur_food": 11000}, "item_cost": {"pi_speedup_1m": 5}}, {"build_time": 900}]}])");
    // Prices are read from the catalogue, so the sums below hold when an item's price changes.
    const auto priceOf = [](const char* uid) { return FavorItem::GetByUID(uid)->getFavorCost().amount; };
    // Holding 3 of the 5 speedups leaves 2 to pay for, which is the factor in the expected sum.
    own("pi_speedup_1m", 3);
    EXPECT_EQ(Building::GetUpgradeBuildNowFavorCosts(source(), "building_x", 1)["cur_favor"],
              priceOf("pi_food_1k") + 1 + 2 * priceOf("pi_speedup_1m"));
    // The 900 seconds of level 2 are exactly 15 minutes, so one 15 minute speedup sets the price.
    EXPECT_EQ(Building::GetTimeFavorCosts(source(), *Building::Get(1), 2)["cur_favor"], priceOf("pi_speedup_15m"));

    // The log line has to be announced before the call that writes it. An unknown uid gives an
    // empty cost map, not a price of zero.
    client.expectLog("UID lookup failed: building_y");
    EXPECT_TRUE(Building::GetUpgradeBuildNowFavorCosts(source(), "building_y", 1).empty());
}

TEST_F(BuildingTest, ExtraPlotsCostMoreOneAfterAnother) {
    // Here both plots wait only for their turn; a plot that waits for a building is another test's.
    defineRow("BuildingSlot", {{"id", 20}, {"unlockable_requirements", Value::map()}});
    // A function rather than a stored map, so that each check sees the plots as they are after the
    // latest sync.
    const auto emptySlots = [] { return BuildingSlot::GetEmptySlots(City::current()->getCurrentBuildings()); };
    EXPECT_EQ(emptySlots()["urban"].size(), 8u);
    // The lookup with at() also proves that the key exists: a location whose plot is taken is
    // listed with no slots, while oracle_temple is not listed at all.
    EXPECT_TRUE(emptySlots().at("stronghold").empty());
    EXPECT_FALSE(emptySlots().contains("oracle_temple"));
    EXPECT_FALSE(BuildingSlot::GetFirstUnlockableSlot("urban"));

    setFeature("NewBuildingPlot2Feature");
    // Being next in turn and being affordable are separate answers: 19 is the first unlockable
    // plot before a shovel is held, but it can be unlocked only with one.
    EXPECT_EQ(BuildingSlot::GetFirstUnlockableSlot("urban"), 19);
    EXPECT_FALSE(BuildingSlot::Get(19)->canUnlockNow());
    own("pi_hephaestus_shovel", 1);
    EXPECT_TRUE(BuildingSlot::Get(19)->canUnlockNow());

    // The record marks plot 19 as opened. It joins the 8 empty urban plots to make 9, and the
    // price for plot 20 rises to two shovels.
    syncRecord("ExtraBuildingSlot", "1.19", {{"type", 0}});
    EXPECT_EQ(emptySlots()["urban"].size(), 9u);
    EXPECT_EQ(ExtraBuildingSlot::GetNextUnlockReqs(20), (CountMap{{"pi_hephaestus_shovel", 2}}));
    // A price needs an item, a colon and a positive count of a known item. These lack the count,
    // give zero, and name an unknown item; each must yield no price rather than a free plot.
    for (const char* malformed : {"pi_hephaestus_shovel", "pi_hephaestus_shovel:0", "pi_nothing:1"}) {
        setConstant("USER", "NEW_URBAN_PLOT_2", malformed);
        EXPECT_FALSE(ExtraBuildingSlot::GetNextUnlockReqs(20)) << malformed;
    }
}

TEST_F(BuildingTest, ALockedPlotSaysWhatItTakes) {
    // No requirement that could be named is in force for plot 19 yet, so the popup has just a
    // general text.
    BuildingSlot::ShowDocument(19);
    client.frame();
    EXPECT_EQ(screen.text("title"), "Coming soon");
    screen.tap("button_0");

    // Level 7 is above the stronghold's 5, so the plot stays locked and the text names the
    // building and the level.
    defineRow("BuildingSlot", {{"id", 19}, {"unlockable_requirements", {{kStronghold, 7}}}});
    BuildingSlot::ShowDocument(19);
    client.frame();
    EXPECT_EQ(screen.text("description"), "This Urban Plot opens once your Stronghold reaches level 7.");
    screen.tap("button_0");

    defineRow("BuildingSlot",
              {{"id", 20}, {"unlock_requirements", {{"pi_hephaestus_shovel", 2}, {"pi_speedup_1m", 1}}}});
    // Both items are held in full, so the popup lists two needs and its button sends the request
    // at once.
    own("pi_hephaestus_shovel", 2);
    own("pi_speedup_1m", 1);
    BuildingSlot::ShowDocument(20);
    client.frame();
    EXPECT_EQ(screen.childTexts("needs").size(), 2u);
    screen.tap("unlock_btn");
    EXPECT_EQ(request("inventory/unlock_city_slot").params["slot_id"].integer(), 20);
}

TEST_F(BuildingTest, APlotOpensWithItsItemOrLeadsToTheItem) {
    setFeature("NewBuildingPlot2Feature");
    BuildingSlot::ShowDocument(19);
    client.frame();
    // Without a shovel the tap must send nothing; it opens the popup about the missing item
    // instead.
    screen.tap(BuildingPopups::kUnlockButton);
    client.frame();
    EXPECT_EQ(client.server().count("inventory/unlock_city_slot"), 0);
    EXPECT_EQ(screen.text("title"), "Item needed");
    Popup::CloseAll();

    // The popup is opened anew after the shovel arrives, and this time the same button sends the
    // request. The item goes out by its numeric id, not by the uid used in the sheets.
    own("pi_hephaestus_shovel", 1);
    BuildingSlot::ShowDocument(19);
    client.frame();
    screen.tap(BuildingPopups::kUnlockButton);
    ScriptedRequest& unlock = request("inventory/unlock_city_slot");
    EXPECT_EQ(unlock.params["slot_id"].integer(), 19);
    EXPECT_EQ(unlock.params["item_id"].integer(), FavorItem::GetByUID("pi_hephaestus_shovel")->id());
    EXPECT_EQ(unlock.params["count"].integer(), 1);
    unlock.answer();

    // The popup holds the item by its uid, so an item that a new sheet lacks is not offered from an old record.
    Popup::CloseAll();
    BuildingSlot::ShowDocument(19);
    client.frame();
    // The sheet is emptied while the popup is open, so the tap has to look the item up again. The
    // count of 1 below is the request answered earlier.
    defineSheet("FavorItem", "[]");
    client.expectLog("The item pi_hephaestus_shovel has gone from the sheets");
    screen.tap(BuildingPopups::kUnlockButton);
    client.frame();
    EXPECT_EQ(client.server().count("inventory/unlock_city_slot"), 1);
}

TEST_F(BuildingTest, AGateGrantsTheBuildingOfEachOfItsSlots) {
    defineRow("BuildingSlot",
              {{"id", 4}, {"location", "oracle_temple"}, {"auto_build_uid", kFarm}, {"free_grant", "FREE"}});
    // Switches the feature, lets one frame deliver the change, and returns the total of grant
    // requests so far.
    const auto grants = [&](bool on) {
        setFeature("ItemConvertFeature", on);
        client.frame();
        return client.server().count("city/grant_building_from_slot");
    };
    // The check starts listening while the feature is off, so nothing is granted until it turns
    // on. Then the two slots behind it get one request each.
    DynamicBuilding::CheckDynamicBuildings();
    EXPECT_EQ(grants(false), 0);
    EXPECT_EQ(grants(true), 2);

    // The feature goes off first so that turning it on is a real change again. The total staying
    // at 2 shows that the listeners are gone.
    DynamicBuilding::RemoveDynamicBuildingsActivateListeners();
    grants(false);
    EXPECT_EQ(grants(true), 2);
}

TEST_F(BuildingTest, FreeformIdsStayClearOfTheServers) {
    // No record has given a start yet, so there is no id to hand out.
    EXPECT_FALSE(FreeformBuildingSlotIndex::GetNextClientId());
    syncRecord("FreeformBuildingSlotIndex", "1", {{"client_slot_start", 100}});
    // Each call uses up an id, so asking twice gives 100 and then 101.
    EXPECT_EQ(FreeformBuildingSlotIndex::GetNextClientId(), 100);
    EXPECT_EQ(FreeformBuildingSlotIndex::GetNextClientId(), 101);
    // A building from the server at 120 lies beyond the next id of 102, so counting goes on after
    // it, at 121.
    syncBuilding(120, kFarm, 1);
    EXPECT_EQ(FreeformBuildingSlotIndex::GetNextClientId(), 121);
}

TEST_F(BuildingTest, ProductionRoundsDownAndARewardWaitsForItsPeriodAndConditions) {
    defineSheet("ProductionItem",
                R"([{"id": 1, "production_bonus_uid": "zeal", "levels": [{"prod_rate": {"a": 10}}]}])");
    syncCityBonuses({{"zeal", 0.15}});
    // 10 * 1.15 = 11.5, cut down to 11. The sheet has no level 2, which gives an empty capacity.
    EXPECT_EQ(ProductionItem::Get(1)->getRate(1), (CountMap{{"a", 11}}));
    EXPECT_TRUE(ProductionItem::Get(1)->getCapacity(2).empty());

    defineSheet("BuildingRewardGenerator", R"([{"uid": "gift", "time_period": 60,
        "custom_requirements": {"excavation_map_count_less_than_equal": 0}}])");
    defineSheet("TreasureMapItem", R"([{"id": 3, "requires_building": true}])");
    defineSheet("Building", R"([{"id": 9, "uid": "building_x", "levels": [{"reward_generator": "gift"}]}])");
    syncBuilding(11, "building_x", 1);
    syncRecord("BuildingRewardTimer", "9", {{"building_id", 9}, {"last_redeemed_time", serverTime() - 60}});
    const auto canRedeem = [] {
        return BuildingRewardTimer::canRedeem(BuildingRewardTimer::GetByBuildingUID("building_x"), "building_x");
    };
    // Exactly 60 seconds have passed and that is not enough: the period must be exceeded, as it is
    // one second later.
    EXPECT_FALSE(canRedeem());
    client.advance(1);
    EXPECT_TRUE(canRedeem());
    // The condition allows no maps at all, so holding one blocks the reward even though its time
    // has come.
    syncRecord("EmpireTreasureMap", "3", {{"type", 2}, {"item_id", 3}, {"item_count", 1}});
    EXPECT_FALSE(canRedeem());
}

TEST_F(BuildingTest, ABundleRaisesWhatStandsAndFillsPlotsByPriority) {
    defineSheet("BuildingSlot", R"([{"id": 11, "location": "urban"}, {"id": 21, "location": "rural"},
        {"id": 22, "location": "rural"}])");
    defineSheet("BuildingBundle", R"([{"uid": "bundle", "levels": [
        {"grant_uid": "building_c_rural_farm", "level": 3, "operation": "ADD", "build_count": 3, "priority": 1},
        {"grant_uid": "building_u_stronghold", "level": 2, "operation": "SET", "build_count": 1, "priority": 2},
        {"grant_uid": "building_c_urban_market", "level": 2, "operation": "SET", "build_count": 1, "priority": 4},
        {"grant_uid": "building_c_urban_barracks", "level": 12, "operation": "SET", "build_count": 1, "priority": 3}]}])");
    // The farm at 21 leaves plot 22 as the one free rural plot, and 11 as the one free urban plot.
    syncBuilding(21, kFarm, 8);
    const auto lines = [](const std::vector<Value>& rows) {
        std::string text;
        for (const Value& row : rows)
            text += row["name_text"].text() + " " + row["to_lv_text"].text() + ";";
        return text;
    };
    const BuildingBundle* bundle = BuildingBundle::GetAll().at(0);
    const BaseBundle::Details details = bundle->getFormattedDetails(nullptr);
    // ADD raises the farm from 8 by 3, and SET asks for barracks at 12; both are held to 10. A new
    // farm on plot 22 starts from nothing and gets 3. The third farm finds no plot and is left out
    // of the lists.
    EXPECT_EQ(lines(details.changed_building), "Farm Level 10;Barracks Level 10;Farm Level 3;");
    // SET never lowers a building here: the stronghold stands at 5, above the 2 asked for, so it
    // is listed as it is.
    EXPECT_EQ(lines(details.unchanged_building), "Stronghold Level 5;");
    // Barracks and marketplace compete for plot 11. Priority 3 goes before 4, although the
    // marketplace comes first in the sheet.
    EXPECT_EQ(lines(details.unbuilt_building), "Marketplace Level 2;");

    // The popup that asks before the bundle's item is used lists the same lines, those that change nothing dimmed.
    defineSheet("FavorItem", R"([{"id": 9, "uid": "pi_bundle", "type": "BaseBundle", "contents": {"bundle": 1}}])");
    Popup::LoadModal("bundle_item_popup.rml",
                     {{"favor_item", FavorItem::GetByUID("pi_bundle")}, {"request_cb", Value::function([] {})}});
    client.frame();
    EXPECT_EQ(screen.childTexts("rows"), (std::vector<std::string>{"Farm Level 10", "Barracks Level 10", "Farm Level 3",
                                                                   "Stronghold Level 5", "Marketplace No free plot"}));
    const Ref<rml::Element> rows = screen.find("rows");
    // Rows 2 and 3 are the last that changes something and the first that does not, so they mark
    // where dimming begins.
    EXPECT_FALSE(rows->Children().at(2)->IsClassSet("muted"));
    EXPECT_TRUE(rows->Children().at(3)->IsClassSet("muted"));
    Popup::CloseAll();

    EXPECT_TRUE(bundle->isUsable());
    // A farm with work in progress makes the whole bundle unusable, not just its own line.
    syncBuilding(21, kFarm, 8, working("upgrade", 60));
    EXPECT_FALSE(bundle->isUsable());

    // A kind held to two buildings: the one that stands, and one more, though three are asked for and plots are free.
    defineSheet("BuildingSlot", R"([{"id": 21, "location": "rural"}, {"id": 22, "location": "rural"},
        {"id": 23, "location": "rural"}])");
    defineSheet("Building", R"([{"id": 5, "uid": "building_x", "location": "rural", "display_name": "Hut",
        "levels": [{"limit": 2}, {"limit": 2}]}])");
    syncBuilding(21, "building_x", 1);
    defineSheet("BuildingBundle", R"([{"uid": "huts", "levels": [
        {"grant_uid": "building_x", "level": 2, "operation": "SET", "build_count": 3, "priority": 1},
        {"grant_uid": "building_none", "level": 2, "operation": "SET", "build_count": 1, "priority": 2}]}])");
    const BaseBundle::Details huts = BuildingBundle::GetAll().at(0)->getFormattedDetails(nullptr);
    // The standing hut rises from 1 to 2 and one more is built at 2, which reaches the limit.
    // Neither the third hut nor the unknown kind shows up as unbuilt.
    EXPECT_EQ(lines(huts.changed_building), "Hut Level 2;Hut Level 2;");
    EXPECT_TRUE(huts.unchanged_building.empty() && huts.unbuilt_building.empty());
}

// A start after work ended away from the client: the first answer carries the finished building ahead of the city.
TEST(BuildingAheadOfItsCity, TakesItsSlotWhenTheCityArrives) {
    constexpr const char* kBarracks = "building_c_urban_barracks";
    TestClient client({.game = true});
    const int barracks = Building::GetByUID(kBarracks)->id();
    // The order matters: the building comes in before the player and the city, so there is no city
    // yet to place it in.
    syncRecord("building", "1.11", {{"building_id", barracks}, {"level", 1}, {"completed_action", "build"}});
    syncPlainPlayer();
    syncBuilding(1, "building_u_stronghold", 5);

    for (const int slot : {1, 11})
        ASSERT_TRUE(City::current()->getBuildingAtSlot(slot)) << "slot " << slot;
    // The early record must end up in its slot once, neither lost nor added a second time when the
    // city arrives.
    EXPECT_EQ(City::current()->getBuildingAtSlot(11)->uid(), kBarracks);
    EXPECT_EQ(City::current()->getBuildingsWithUID(kBarracks).size(), 1);
}

} // namespace
} // namespace veldrane
