/*
 * Walks through the building pages as a player would, from city list and plots to upgrades,
 * special buildings and the context menu. Tests sync the city, open a page through the game's own
 * entry points, tap elements by id, and then check the visible text or the request that reached
 * the server. Opening and tapping need time to pass before the page can be read, which settle
 * provides. Since time moves with it, timers shown on a page are already a little shorter than the
 * record that was synced.
 */
#include "BuildingFixture.h"
#include "base/Json.h"
#include "framework/engine/Localizator.h"
#include "framework/scene/navigation/DocumentStack.h"
#include "framework/ui/views/PageView.h"
#include "framework/ui/widgets/Popup.h"
#include "framework/ui/widgets/Toasts.h"
#include "framework/ui/widgets/effects/AnimationUtils.h"
#include "game/buildings/menu/BuildingContextUI.h"
#include "game/buildings/menu/BuildingMenuView.h"
#include "game/buildings/menu/BuildingOverlays.h"
#include "game/buildings/screens/BuildingDocuments.h"
#include "game/buildings/screens/BuildingRouting.h"
#include "game/buildings/screens/BuildingUpgradeHelper.h"
#include "game/buildings/screens/CityBuildingViewModel.h"
#include "game/buildings/screens/PageRegistry.h"
#include "game/city/monsters/MonsterToggle.h"
#include "game/rules/requirements/Requirements.h"
#include <fmt/core.h>
#include <gmock/gmock.h>

namespace veldrane {
namespace {

class BuildingPages : public BuildingFixture {
protected:
    // The base class has already synced the player and the stronghold when the scenes are
    // initialised.
    BuildingPages() { SceneManager::GetInstance().initializeManagedScenes(); }

    // The slot must hold a building, because the view model is dereferenced without a check.
    static Value dataOf(int slot) { return CityBuildingViewModel::Get(at(slot))->toValue(); }

    // Advances the client by one second, so that pages opened or changed just before can be read.
    // Tests with timers have to count this second.
    void settle() { client.advance(1); }
    void showPage(int slot) {
        BuildingDocuments::TryShow(at(slot)->uid(), dataOf(slot));
        settle();
    }
    void showUpgrade(int slot) {
        BuildingUtils::showUpgradeBuilding(dataOf(slot));
        settle();
    }
    // Suits taps that change a page. Where a request is expected next, a bare screen.tap is
    // enough, as request runs a frame itself.
    void tap(std::string_view id) {
        screen.tap(id);
        settle();
    }
};

TEST_F(BuildingPages, AnEmptyPlotLeadsThroughTheListToTheBuildRequest) {
    syncBuilding(11, kBarracks, 1);
    // Lowers the fixture's stronghold from level 5 to level 2 for this test.
    syncBuilding(1, kStronghold, 2);
    BuildingUtils::showBuildingList(12);
    settle();
    tap("city_tab");
    EXPECT_EQ(screen.text("slot_11/name"), "Barracks");
    tap("plot_tab");
    tap("building_c_urban_livingquarters");
    screen.tap("upgrade_btn");

    // The slot is the one the list was opened for, carried through both pages to the request.
    EXPECT_EQ(request("city/build").params["slot_id"_k].integer(), 12);
    // The plot counts as under construction as soon as the request is out, before any more time
    // passes.
    EXPECT_TRUE(at(12)->inBuildAction());
    settle();
    EXPECT_FALSE(screen.isOpen("build_new_building_page.rml"));
    EXPECT_FALSE(screen.isOpen("build_list.rml"));
}

/// The city's list names its buildings: a rockfall in the way and a ruin waiting for repair are neither listed while
/// they stand nor offered as plots once gone.
TEST_F(BuildingPages, TheCityListLeavesOutObstaclesAndRuins) {
    syncBuilding(11, kBarracks, 1);
    syncBuilding(92, "building_u_fallen_rocks", 1);
    syncBuilding(39, "building_u_ruined_watchpost", 1);
    BuildingUtils::showBuildingList(12);
    settle();
    tap("city_tab");
    // The barracks proves that the tab is filled, so the two absences below are not merely those
    // of an empty list.
    EXPECT_EQ(screen.text("slot_11/name"), "Barracks");
    EXPECT_FALSE(screen.find("slot_92")) << "the rockfall is listed as a building";
    EXPECT_FALSE(screen.find("slot_39")) << "the ruined watchpost is listed as a building";
    screen.shoot("build_list_city");

    // Once the rocks are cleared their place is no plot to build on either; the repaired watchpost is a building.
    syncBuilding(39, "building_u_watchpost", 1);
    // The list stays open while these records change, so it has to follow them without being shown
    // again.
    deleteRecord("building", at(92)->key());
    settle();
    EXPECT_FALSE(screen.find("slot_92")) << "the cleared rockfall is offered as a plot";
    ASSERT_TRUE(screen.find("slot_39"));
    EXPECT_EQ(screen.text("slot_39/name"), localize("building_u_watchpost_display_name"));
}

TEST_F(BuildingPages, TheFooterStandsOnlyWhileItHasAButton) {
    syncBuilding(21, kFarm, 1);
    showPage(21);
    EXPECT_TRUE(screen.isVisible("upgrade_btn"));
    EXPECT_TRUE(screen.isVisible("building_footer"));
    // A cave of one level, which can be neither raised, razed nor looked up, has nothing to put there.
    syncBuilding(8, "building_u_dungeon", 1);
    showPage(8);
    EXPECT_FALSE(screen.isVisible("upgrade_btn"));
    EXPECT_FALSE(screen.isVisible("building_footer"));
}

TEST_F(BuildingPages, TheRequirementRowsFollowTheCity) {
    syncBuilding(21, kFarm, 2);
    // Ten wood are too few for the next level, while 5,000 later suffice.
    syncResource("cur_wood", 10);
    showPage(21);
    tap("upgrade_btn");
    EXPECT_TRUE(screen.hasClass("left_num_cur_wood", "red_text"));
    EXPECT_TRUE(screen.isVisible("right_btn_cur_wood"));
    EXPECT_TRUE(screen.hasClass("upgrade_btn", "disabled"));
    // The title of the instant button tells whether missing resources are bought along with the
    // time.
    EXPECT_EQ(screen.text("instant_title"), "Buy and finish");

    // The element is kept to compare it afterwards: the row must be updated in place, not rebuilt,
    // when the amount changes.
    const auto row = screen.find("req_cell_cur_wood");
    syncResource("cur_wood", 5000);
    settle();
    EXPECT_EQ(screen.find("req_cell_cur_wood"), row);
    EXPECT_EQ(screen.text("left_num_cur_wood"), "5,000");
    EXPECT_FALSE(screen.isVisible("right_btn_cur_wood"));
    EXPECT_EQ(screen.text("instant_title"), "Finish now");

    screen.tap("upgrade_btn");
    EXPECT_EQ(request("city/upgrade").params["slot_id"_k].integer(), 21);
}

TEST_F(BuildingPages, AFlickeringButtonKeepsItsLabelOnTop) {
    syncBuilding(21, kFarm, 1);
    showPage(21);
    tap("upgrade_btn");
    flickerOnElement(screen.find("upgrade_btn")->GetOwnerDocument(), {.rml_id = "upgrade_btn"});
    client.advance(0.5);
    // Without this the two checks below would also pass with no overlay at all.
    ASSERT_TRUE(hasFlickerOnElement(screen.find("upgrade_btn")->GetOwnerDocument(), "upgrade_btn"));
    // The overlay tints the face; the words stay readable above it, and a tap on them still reaches the button.
    EXPECT_TRUE(screen.isUncovered("start_title"));
    EXPECT_TRUE(screen.isUncovered("build_time"));
}

TEST_F(BuildingPages, AMissingResourceLeadsToItsStoreOrIsBoughtWithTheTime) {
    syncBuilding(21, kFarm, 2);
    syncResource("cur_wood", 10);
    showUpgrade(21);
    tap("right_btn_cur_wood");
    EXPECT_TRUE(screen.isOpen("favor_tableview_popup.rml"));
    // Leaves the store again, so that the instant button of the upgrade page below can be tapped.
    popDocument();
    settle();

    screen.tap("instant_btn");
    // The level rises as soon as the request has been taken, although the wood was never topped
    // up.
    request("city/upgrade_now");
    EXPECT_EQ(at(21)->getLevel(), 3);
}

TEST_F(BuildingPages, AFullQueueShowsItsRowUntilTheWorkEnds) {
    syncBuilding(21, kFarm, 5);
    // The quarry's work occupies the building queue, which is what holds the farm back.
    syncBuilding(22, kQuarry, 2, working("upgrade", 1000));
    showUpgrade(21);
    // Of the 1000 seconds one went by in showUpgrade, and 999 seconds are 16:39.
    EXPECT_EQ(screen.text("build_queue_timer"), "Free in 16:39");
    EXPECT_FALSE(screen.isVisible("instant_btn")) << "the stronghold is too low";

    // False in both fields ends the work in the record and thereby frees the queue.
    syncBuilding(22, kQuarry, 3, {{"action", false}, {"ends", false}});
    settle();
    EXPECT_FALSE(screen.isVisible("build_queue"));
}

TEST_F(BuildingPages, TheQueueRowOfAResearchPageIsTimedByItsOwnType) {
    defineSheet("Research",
                R"([{"id": 1, "uid": "research_a", "type": 0}, {"id": 2, "uid": "research_b", "type": 1}])");
    // The two studies run at once in queues of different types, with 50 and 600 seconds left. The
    // page below is of type 1, so it must show the second; picking the earliest end would give 50
    // seconds.
    for (const auto& [key, seconds] : {std::pair("1", 50), std::pair("2", 600)})
        syncRecord("research", key,
                   {{"level", 1}, {"ends", serverTime() + seconds}, {"completion_time", serverTime() + seconds}});
    RequirementResult result;
    result.fail(RequirementKind::kResearchQueue);
    const BuildingUpgradeHelper::Page page{.research_type = 1};
    // The container carries the id that the requirement markup is put into.
    const auto document = screen.openMarkup("<div id='requirements'/>");
    document->SetElementRML("requirements", BuildingUpgradeHelper::get_requirements(result, page));

    // The markup must be in the document first, since this call fills the timer in its elements.
    // No time is advanced in between, hence the full 10:00.
    BuildingUpgradeHelper::update_requirements(result, page, document);
    EXPECT_EQ(screen.text("build_queue_timer"), "Free in 10:00");
}

TEST_F(BuildingPages, WorkUnderWayCanBeFinishedFreeNearItsEnd) {
    // Opening the page uses one second, leaving 304, and the button still offers an ordinary
    // speed-up. After six more, at 298, the same button sends the free request.
    syncBuilding(21, kFarm, 2, working("upgrade", 305));
    showPage(21);
    EXPECT_EQ(screen.text("speedup_btn"), "Speed up");
    EXPECT_FALSE(screen.isVisible("upgrade_btn"));
    client.advance(6);
    screen.tap("speedup_btn");
    request("speedup_inventory/use_free_building_speedup");
}

TEST_F(BuildingPages, WarningsComeInTurnAndAnyRefusalStopsTheUpgrade) {
    setFeature("ProvinceInviteFeature");
    // The gate equals the stronghold's level of 5, so the invitation warning applies to this
    // player.
    setConstant("USER", "PROVINCE_INVITE_RECEIVE_LEVEL_GATE", "5");
    defineRow("FavorItem", {{"id", 9001}, {"uid", "pi_new_epic_teleport"}});
    // The item has to be defined before it can be owned, because own looks up its id.
    own("pi_new_epic_teleport", 1);
    // Ample resources, the wall and the storehouse leave the warnings as what stands between the
    // tap and the upgrade.
    for (const char* resource : {"cur_food", "cur_wood", "cur_stone", "cur_ore", "cur_coin"})
        syncResource(resource, 1e6);
    syncBuilding(2, kWall, 5);
    syncBuilding(11, "building_c_urban_storehouse", 5);
    showUpgrade(1);

    // The first warning is accepted in both rounds. The second is refused in round one and
    // accepted in round two, and the check at the top of the loop shows that the refusal started
    // nothing.
    for (const char* secondAnswer : {"button_0", "button_1"}) {
        EXPECT_FALSE(at(1)->isUpgrade());
        screen.tap("upgrade_btn");
        screen.tap("button_1");
        EXPECT_EQ(screen.text("title"), "Invitations to provinces");
        screen.tap(secondAnswer);
    }
    request("city/upgrade");
}

TEST_F(BuildingPages, AKindIsOpenedOnItsOwnSlotOrOnAFreeOne) {
    syncBuilding(21, kFarm, 1);
    syncBuilding(22, kQuarry, 1, {{"unlock_time", 1}});

    // No mine stands in the city and slots 21 and 22 are taken, so the build page opens for slot
    // 23. The quarry exists and gets the upgrade page on its own slot.
    BuildingUtils::OpenBuildOrUpgradePopup("building_c_rural_mine");
    settle();
    EXPECT_EQ(screen.document("build_new_building_page.rml")->GetData()["slot_id"_k].integer(), 23);

    BuildingUtils::OpenBuildOrUpgradePopup(kQuarry);
    settle();
    EXPECT_EQ(screen.document("build_upgrade_page.rml")->GetData()["slot"_k].integer(), 22);
}

TEST_F(BuildingPages, AReadyExtractorIsCollectedOnceHoweverOftenItIsTapped) {
    defineSheet("ProductionItem", R"([{"id": 1, "levels": [{"prod_rate": {"cur_dark_energy": 60}}]}])");
    syncBuilding(21, "building_c_urban_fuelextractor", 1);
    // The part of the key after the dot is the slot, here 21. Production began an hour ago and has
    // not been collected.
    syncRecord("CityBuildingProduction", "1.21",
               {{"produce_id", 1}, {"produce_level", 1}, {"start_ts", serverTime() - 3600}, {"collect_ts", 0}});
    showPage(21);
    // Opened again while the first collection is still unanswered, which must not send a second
    // request.
    showPage(21);
    EXPECT_FALSE(screen.isOpen("build_fuel_extractor_upgrade"));
    request("city/collect_production_item").answer({{"cur_dark_energy", 60}});
    settle();
    EXPECT_EQ(client.server().count("city/collect_production_item"), 1);
    // Exactly one toast is asserted before it is read, so the repeated tap did not announce the
    // gain twice either.
    ASSERT_EQ(Toasts::getToasts().size(), 1u);
    EXPECT_THAT(Toasts::getToasts()[0].title.toMarkup().str(), testing::HasSubstr("60 "));
}

TEST_F(BuildingPages, EveryRegisteredDocumentOpens) {
    for (const PageRegistry::Entry& entry : PageRegistry::All()) {
        // Entries without a document name have nothing to open and are passed over.
        if (entry.rml_name.empty())
            continue;
        // All documents get the stronghold's data, which is why each has to show level 5 whatever
        // building it belongs to.
        const auto page = pushDocument(entry.rml_name, dataOf(1));
        ASSERT_TRUE(page) << entry.uid;
        EXPECT_EQ(page->GetElementById("level")->GetInnerText(), "Level 5") << entry.uid;
        // Closed before the next entry, so that the documents do not pile up.
        closeAllNavDocuments();
    }
}

TEST_F(BuildingPages, WhatStandsInThePagesWayIsExplained) {
    // The academy is still being built, so its page gives way to a popup that explains what is
    // needed.
    syncBuilding(11, "building_c_urban_academy", 1, working("build", 100));
    BuildingDocuments::TryShow("building_c_urban_academy");
    EXPECT_EQ(screen.text("description"), localize("more_requirement_academy_content"));
    Popup::CloseAll();

    BuildingDocuments::TryShow("building_u_treasury", dataOf(1));
    BuildingDocuments::TryShow("building_u_portal", dataOf(1));
    // For the treasury and the portal no explanation pops up, in contrast to the cemetery below.
    EXPECT_EQ(Popup::Count(), 0);

    EXPECT_TRUE(BuildingDocuments::IsLocked("building_u_cemetery"));
    BuildingDocuments::TryShow("building_u_cemetery", dataOf(1));
    EXPECT_EQ(screen.text("message"), "The graveyard is not open yet.");
    Popup::CloseAll();

    // This bonus is what the cemetery's lock depends on: the same call that brought the message
    // now opens the page.
    syncCityBonuses({{"unlock_graveyard", 1}});
    BuildingDocuments::TryShow("building_u_cemetery", dataOf(1));
    settle();
    EXPECT_TRUE(screen.isOpen("build_graveyard_upgrade.rml"));

    BuildingDocuments::TryShow("building_u_dragon_den", dataOf(1), {}, {{"title", "building_gives"}});
    settle();
    EXPECT_TRUE(screen.isOpen("v_beast_main.rml"));
}

TEST_F(BuildingPages, TheInformationPageMarksTheCurrentLevel) {
    syncBuilding(21, kFarm, 2);
    showPage(21);
    tap("info_btn");
    // A resource building has an information popup of its own, unlike the stronghold further down.
    EXPECT_TRUE(screen.isOpen("resource_building_info_popup.rml"));
    EXPECT_EQ(screen.text("building_desc"), "Grows food for your people.");
    // Without an abbreviation level in the sheets, amounts show in full.
    EXPECT_EQ(screen.text("resourcebonus_you_own"), "10,001");
}

TEST_F(BuildingPages, TheInformationPageHeadsFurtherBonusesOnlyOverLevelsThatBringThem) {
    // Closes whatever the previous call left open, so the text returned belongs to this slot
    // alone. It is the text of the whole popup, headings included.
    const auto information = [&](int slot) {
        Popup::CloseAll();
        closeAllNavDocuments();
        settle();
        BuildingUtils::ShowInfo(dataOf(slot));
        settle();
        EXPECT_TRUE(screen.isOpen("build_information_popup.rml"));
        return screen.text("popup_frame");
    };
    const std::string heading = localize("building_info_more_bonuses");
    // The stronghold's level 2 opens a further slot; the banner stand's first further bonus comes with its first
    // level, before the levels that its page tells, and is not headed; its third level's crown slot is.
    syncBuilding(1, kStronghold, 1);
    EXPECT_NE(information(1).find(heading), std::string::npos);
    syncBuilding(10, "building_u_banner_stand", 1);
    const std::string stand = information(10);
    const std::size_t further = stand.find(heading);
    // Asserted because substr below throws when given npos.
    ASSERT_NE(further, std::string::npos) << stand;
    // The rest of the text is compared exactly, so a further bonus listed for level 1 or any
    // additional level would show up here.
    EXPECT_EQ(stand.substr(further), heading + "Level 3Crown banner slot") << stand;
}

TEST_F(BuildingPages, TheWatchtowersTableHidesWhatItHasNotFilledAndItsMoreInformationOpensTheLevels) {
    syncBuilding(14, "building_c_urban_watchtower", 3);
    showPage(14);
    const Ref<rml::Element> table = screen.find("march_table");
    ASSERT_TRUE(table);
    // Adds a row with a hidden cell by hand to check that the table's own styles do not make such
    // a cell visible again.
    table->AppendChildFromRML(markup("<div class='tower_row'><div id='unfilled' class='hidden'>x</div></div>"), true);
    settle();
    EXPECT_FALSE(screen.isVisible("unfilled"));
    ASSERT_TRUE(screen.isVisible("march_table/info_btn"));
    screen.shoot("watchtower_page");
    tap("march_table/info_btn");
    EXPECT_TRUE(screen.isOpen("build_information_popup.rml"));
}

TEST_F(BuildingPages, SalvageIsHeldToTheWallsRoomEvenAboveTheHealLimit) {
    // Both kinds of trap share one capacity group, so they compete for the same room on the wall.
    defineSheet("Unit", R"([{"id": 1, "uid": "trap_a", "name": "Pits", "location": "wall", "cap_group": "trap_cap"},
                            {"id": 2, "uid": "trap_b", "name": "Spikes", "location": "wall", "cap_group": "trap_cap"}])");
    syncRecord("city_unit", "1.1", {{"injured_count", 7}});
    syncRecord("city_unit", "1.2", {{"injured_count", 8}});
    syncBuilding(2, kWall, 1);
    showPage(2);
    EXPECT_TRUE(screen.isVisible("salvage_locked"));
    EXPECT_FALSE(screen.isVisible("salvageable_traps_top"));
    EXPECT_TRUE(screen.isVisible("salvage_research_btn")) << "no Go to the study that brings the salvage";
    closeAllNavDocuments();
    // Without a study that brings it, the locked salvage offers no Go that would lead nowhere.
    defineSheet("Research", "[]");
    showPage(2);
    EXPECT_TRUE(screen.isVisible("salvage_locked"));
    EXPECT_FALSE(screen.isVisible("salvage_research_btn"));
    screen.shoot("wall_salvage_without_study");
    closeAllNavDocuments();

    // Unlocks the salvage and leaves room for 10 traps, fewer than the 7 + 8 injured.
    syncCityBonuses({{"trap_salvage_t1_low", 1}, {"trap_capacity", 10}});
    showPage(2);
    // The salvage panel is a view model held in the page's scope; its cells are reached through it
    // and not by element id.
    const auto panel = screen.document("build_wall_upgrade.rml")->GetScope()["salvage_view"_k].as<ViewModel>();
    // Stands in for typing: the change event is fired on the input field of the given row.
    const auto ask = [&](int row, const char* count) {
        ValueChangeEvent entered(count);
        panel->child("unit_table").cell(row)->child("unit_input_field").fireEvent(entered);
    };
    ask(1, "7");
    ask(2, "20");
    settle();
    // The first row takes its 7. The second asks for 20 with 8 injured, but the wall has room for
    // only 3 more, so 10 are chosen in all.
    EXPECT_EQ(screen.text("total_queued_text"), "Chosen: 10");
    screen.tap("salvage_btn");
    request("city/heal_traps");
}

TEST_F(BuildingPages, ReplacingABannerWhoseBoostRunsAsksFirst) {
    defineSheet("CraftBanner",
                R"([{"id": 1, "uid": "banner_war", "name": "War", "type": "War", "image": "icon_banner.svg"},
                                   {"id": 2, "uid": "banner_peace", "name": "Peace", "type": "peace"}])");
    syncRecord("CityBanner", "1.1", {{"banner_id", 1}, {"slot_id", 1}});
    const double now = serverTime();
    // The boost runs for 30 seconds and then cools down until second 60. The key holds the type in
    // lower case although the sheet spells it "War".
    syncRecord("CityBannerActivation", "1.war",
               {{"activate_time", now}, {"deactivate_time", now + 30}, {"cooldown_time", now + 60}});
    pushDocument("build_banner_stand_upgrade.rml", dataOf(1));
    settle();
    EXPECT_EQ(screen.text("banner_slot_1/button_text"), "Active");
    tap("banner_slot_1/choose");
    EXPECT_TRUE(screen.isVisible("banner_war/banner_active"));
    // While the war banner's boost runs, choosing another asks for confirmation, and cancelling
    // leaves everything as it was.
    screen.tap("banner_peace/equip");
    screen.tap("cancel");

    // With the two seconds already spent this makes 32, past the boost's end but still within the
    // cooldown. Replacing the banner then goes to the server without a question.
    client.advance(30);
    EXPECT_TRUE(screen.isVisible("banner_war/banner_cooldown"));
    screen.tap("banner_peace/equip");
    request("citybanner/equip_banner").answer();
    settle();
    EXPECT_FALSE(screen.isOpen("banner_list.rml"));
    EXPECT_TRUE(screen.isOpen("build_banner_stand_upgrade.rml"));
}

TEST_F(BuildingPages, TheBestiaryListsItsMonstersFavouritesFirstInTheirOrderAndThenTheEggs) {
    // The priorities are chosen to differ from the expected order: Roc leads as a favourite
    // despite the lowest, Elk with 9 comes before Yak with 3, and Imp is last despite its 5,
    // because it has no record and is still an egg.
    defineSheet("MonsterToggle", R"([{"id": 1, "uid": "monster_a", "name": "Imp", "type": "None", "priority": 5},
                                     {"id": 2, "uid": "monster_b", "name": "Roc", "type": "None", "priority": 1},
                                     {"id": 3, "uid": "monster_c", "name": "Elk", "type": "None", "priority": 9},
                                     {"id": 4, "uid": "monster_d", "name": "Yak", "type": "None", "priority": 3}])");
    syncRecord("CityMonsterToggle", "1.2", {{"current_level", 3}, {"is_favorite", true}});
    syncRecord("CityMonsterToggle", "1.3", {{"current_level", 1}});
    syncRecord("CityMonsterToggle", "1.4", {{"current_level", 2}});
    BuildingDocuments::TryShow("building_u_bestiary", dataOf(1));
    settle();
    // Each row ends with the text of its favourite mark.
    EXPECT_EQ(screen.childTexts("monsters"), (std::vector<std::string>{"RocLevel 3 Favourite", "ElkLevel 1 Favourite",
                                                                       "YakLevel 2 Favourite", "ImpEgg Favourite"}));
    tap("favorite_tab");
    EXPECT_EQ(screen.childTexts("monsters"), std::vector<std::string>{"RocLevel 3 Favourite"});
}

TEST_F(BuildingPages, TheBestiaryOffersTheFavouriteMarkOnlyWhereTheCityAllowsIt) {
    // The constant names the city bonus that allows favourites. That bonus is not granted at
    // first.
    defineSheet("CitySheetConstants", R"({"FAVORITE_MONSTER_TOGGLE_BONUS": "pick_favourites"})");
    defineSheet("MonsterToggle", R"([{"id": 2, "uid": "monster_b", "name": "Roc", "type": "None"}])");
    syncRecord("CityMonsterToggle", "1.2", {{"current_level", 1}});
    BuildingDocuments::TryShow("building_u_bestiary", dataOf(1));
    settle();
    ASSERT_EQ(screen.text("monsters/state"), "Level 1");
    EXPECT_FALSE(screen.isVisible("monsters/favorite"));
    // The hidden mark cannot be tapped, so the page's handler is called directly to show that it
    // refuses by itself too.
    callScript(screen.document("build_bestiary_upgrade.rml"), "onClickedFavorite", 2);
    settle();
    EXPECT_EQ(client.server().count("city/toggle_favorite_monster"), 0) << "nor is a favourite sent for";

    syncRecord("citybonus", "1", {{"pick_favourites", 1}});
    // The page is closed and opened anew, so it is built with the bonus in place.
    closeAllNavDocuments();
    BuildingDocuments::TryShow("building_u_bestiary", dataOf(1));
    settle();
    ASSERT_TRUE(screen.isVisible("monsters/favorite"));
    tap("monsters/favorite");
    EXPECT_EQ(request("city/toggle_favorite_monster").params["toggle_id"_k].integer(), 2);
}

TEST_F(BuildingPages, TheBestiaryShowsTheBenefitsOfAMonstersLevel) {
    defineSheet("ConsumableBonusItem", R"([{"id": 1, "uid": "imp_boost", "benefits": {"construction_speed": 0.25}}])");
    // Only level 2 brings a bonus item, so the popup has to look up the benefits of the level it
    // is given.
    defineSheet("MonsterToggle", R"([{"id": 1, "uid": "monster_a", "name": "Imp",
                                      "levels": [{"level": 1}, {"level": 2, "consumable_bonus_item": "imp_boost"}]}])");
    BuildingDocuments::TryShow("building_u_bestiary", dataOf(1));
    settle();
    const Value imp(MonsterToggle::GetByUID("monster_a"));
    callScript(screen.document("build_bestiary_upgrade.rml"), "showBenefitsClicked", 2, imp);
    settle();
    ASSERT_TRUE(screen.isOpen("monster_toggle_benefits_popup.rml"));
    EXPECT_EQ(screen.text("boost_name"), localize("bonus_construction_speed"));
    // The benefit of 0.25 is shown as 25 in a formatted text, so the number is searched for and
    // the format left open.
    EXPECT_NE(screen.text("boost_value").find("25"), std::string::npos) << screen.text("boost_value");
}

TEST_F(BuildingPages, TheContextMenuOffersWhatFitsTheBuildingsState) {
    // Writes the menu as one line: each action without the first 12 characters of its uid, a star
    // if it is active, and a dash for an empty place. The place of an action is thus checked along
    // with its presence.
    const auto offered = [](int slot) {
        std::string uids;
        const BuildingMenu menu = BuildingContextUI::GetViewModel(at(slot)).value();
        for (const auto& button : menu.actions)
            uids += button ? std::string(button->action_uid.substr(12)) + (button->action_active ? "* " : " ") : "- ";
        return uids;
    };
    syncBuilding(21, kFarm, 2);
    syncBuilding(22, kFarm, 10);
    syncBuilding(23, kFarm, 2, working("upgrade", 100));
    EXPECT_EQ(offered(21), "default upgrade* - - ");
    // At level 10 there is no upgrade left, and its place stays empty instead of being filled by
    // another action.
    EXPECT_EQ(offered(22), "default - - - ");
    EXPECT_EQ(offered(23), "default - speed_up* - ");
    // An idle building has no action to run at once, whereas the header of the busy one can be
    // tapped below.
    EXPECT_FALSE(BuildingContextUI::CheckAndInvokeActionCallback(BuildingContextUI::GetViewModel(at(21))->actions));

    const auto menu = PageView::LoadPopup(BuildingMenuView::kName)->view<BuildingMenuView>();
    menu->hangBelow({160, 200});
    menu->initWithData(at(23));
    menu->playIntroAnimation();
    settle();
    screen.tap("menu_header");
    // About 99 of the 100 seconds are left, near enough to the end for the free speed-up.
    request("speedup_inventory/use_free_building_speedup");
}

TEST_F(BuildingPages, APointerHoldsItsSlotOnlyWhileItIsShown) {
    // A pointer that could not be shown must not be remembered, or it would block the slot for a
    // later one.
    Popup::SetAllPopupsDisabled(true);
    BuildingDocuments::AddBuildingPointer(at(1), "city_invasion_indicator");
    EXPECT_FALSE(BuildingDocuments::GetBuildingPointer(1));

    Popup::SetAllPopupsDisabled(false);
    BuildingDocuments::AddBuildingPointer(at(1), "city_invasion_indicator");
    // Adding the same pointer again must not open a second popup.
    BuildingDocuments::AddBuildingPointer(at(1), "city_invasion_indicator");
    EXPECT_EQ(Popup::Count(), 1);
    BuildingDocuments::updateBuildingPointers();
    // Closing the popup releases the slot without a separate call to remove the pointer.
    Popup::CloseAll();
    EXPECT_FALSE(BuildingDocuments::GetBuildingPointer(1));
}

/// The portal's page follows the city's bonuses as they come: an unlock or a trial that starts while it is open shows
/// at once, and so does one that ends.
TEST_F(BuildingPages, ThePortalsPageFollowsTheBonusesThatOpenIt) {
    // The user has access to the portal, yet without a city bonus the page still shows travel as
    // shut.
    syncRecord("user", "1", {{"portal_access", true}});
    syncBuilding(38, "building_u_portal", 1);
    showPage(38);
    ASSERT_TRUE(screen.isOpen("build_portal_intro.rml"));
    EXPECT_EQ(screen.text("portal_state"), localize("portal_confirmation_desc"));
    EXPECT_TRUE(screen.hasClass("portal_travel_btn", "disabled_btn"));

    // The cases run in this order on the same open page, so each starts from the state the
    // previous one left. The last sets both bonuses to 0 and has to shut the portal again.
    const struct {
        Value bonus;
        const char* state;
        bool shut;
    } cases[] = {
        {Value{{"unlock_portal", 1}}, "portal_state_open", false},
        {Value{{"unlock_portal", 0}, {"preview_2nd_city", 1}}, "portal_state_trial", false},
        {Value{{"unlock_portal", 0}, {"preview_2nd_city", 0}}, "portal_confirmation_desc", true},
    };
    for (const auto& each : cases) {
        // Doubled braces are literal ones to fmt, so the first case yields {"citybonus": {"1":
        // {"unlock_portal": 1}}}.
        syncRecords(fmt::format(R"({{"citybonus": {{"1": {}}}}})", json::encode(each.bonus)));
        // One frame is all the page gets to follow the change, without being reopened.
        client.frame();
        EXPECT_EQ(screen.text("portal_state"), localize(each.state)) << json::encode(each.bonus);
        EXPECT_EQ(screen.hasClass("portal_travel_btn", "disabled_btn"), each.shut) << json::encode(each.bonus);
    }
}

} // namespace
} // namespace veldrane
