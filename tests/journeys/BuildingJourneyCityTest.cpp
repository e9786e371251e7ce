#include "support/BuildingJourney.h"

// Buildings in the city: building, upgrading, cancelling, buying, moving, pulling down, and the rockfall.

namespace veldrane {
namespace {

TEST(BuildingJourney, ANewPlayerBuildsUpgradesCancelsAndUnlocks) {
    Journey journey;
    ASSERT_TRUE(journey.reachGame());
    TestClient& client = journey.client;
    const auto confirmed = [&](int slot) { return client.runUntil([&] { return !at(slot)->_expected(); }); };

    const double woodAtStart = wood();
    BuildingUtils::Build(BuildingUtils::GetCityBuildingContext({.uid = "building_c_urban_barracks", .slot_id = 11},
                                                               BuildingUtils::kBuild));
    ASSERT_TRUE(confirmed(11));
    EXPECT_NEAR(wood(), woodAtStart - 200, 20);
    at(11)->cancel();
    ASSERT_TRUE(client.runUntil([] { return at(11)->building_id() == 0; }));

    BuildingUtils::Upgrade(upgradeOf(1), {}, BuildingUtils::GetDefaultUpgradeCallbacks(upgradeOf(1)));
    ASSERT_TRUE(confirmed(1));
    bool finished = false;
    at(1)->useFreeSpeedup([&](const Value&) { finished = true; });
    ASSERT_TRUE(client.runUntil([&] { return finished; }));
    EXPECT_EQ(at(1)->getLevel(), 2);
    journey.screen.tap("ok");

    BuildingUtils::UpgradeNow(upgradeOf(21), {{"cur_favor", 1}});
    ASSERT_TRUE(client.runUntil([] { return !at(21)->inInstantAction(); }));
    EXPECT_EQ(at(21)->getLevel(), 2);

    DynamicBuilding::CheckDynamicBuildings();
    ASSERT_TRUE(client.runUntil([] { return at(3) && at(3)->isValid(); }));

    const FavorItem* shovel = FavorItem::GetByUID("pi_hephaestus_shovel");
    ASSERT_TRUE(client.runUntil([&] { return shovel->getCount() > 0; }));
    ExtraBuildingSlot::UnlockSlotWith(19, shovel->id(), 1);
    ASSERT_TRUE(client.runUntil([] { return !BuildingSlot::Get(19)->isExtraSlotLocked(); }));
    EXPECT_EQ(shovel->getCount(), 0);

    // The multi-level upgrade, from the button beside the upgrade on the stronghold's upgrade page, offers the
    // stronghold two levels at once; one fewer, and back to two.
    Popup::CloseAll();
    closeAllNavDocuments();
    CityScene::GetInstance()->moveToTarget(1, 0);
    client.advance(0.4);
    tapSlot(client, 1);
    tapSlot(client, 1);
    ASSERT_TRUE(client.advanceUntil([&] { return journey.screen.isVisible("multi_btn"); }, 3));
    journey.screen.tap("multi_btn");
    ASSERT_TRUE(client.advanceUntil([&] { return journey.screen.isVisible("levels"); }, 2));
    client.frames(2);
    EXPECT_EQ(journey.screen.text("levels"), "Level 2 to 4");
    journey.screen.tap("fewer");
    EXPECT_EQ(journey.screen.text("levels"), "Level 2 to 3");
    journey.screen.tap("more");
    EXPECT_EQ(journey.screen.text("levels"), "Level 2 to 4");
    journey.screen.tap("ok");
    ASSERT_TRUE(client.runUntil([] { return at(1)->getLevel() == 4; }));
    EXPECT_EQ(at(2)->getLevel(), 3);
    EXPECT_EQ(at(23)->getLevel(), 2);

    // The stronghold's fifth level asks for the wall at level 4 and a storehouse at level 3, which the player is given.
    journey.sandbox.setRecords(User::current()->id(),
                               {{"building",
                                 {{"1.2", {{"building_id", 2}, {"level", 4}, {"unlock_time", 0}}},
                                  {"1.11", {{"building_id", 8}, {"level", 3}, {"unlock_time", 0}}}}},
                                {"CityResource",
                                 {{"1.1", {{"amount", 5'000 * 3600}}},
                                  {"1.2", {{"amount", 5'000 * 3600}}},
                                  {"1.3", {{"amount", 5'000 * 3600}}},
                                  {"1.4", {{"amount", 5'000 * 3600}}}}}});
    ASSERT_TRUE(client.runUntil([] {
        return at(2)->getLevel() == 4 && at(11) && at(11)->getLevel() == 3 &&
               City::current()->getResourceByUID("cur_ore") >= 4'000;
    }));

    // While the storehouse is at work the stronghold's next level waits for it: the popup says so, and its way on
    // leads to the storehouse.
    BuildingUtils::Upgrade(upgradeOf(11), {}, BuildingUtils::GetDefaultUpgradeCallbacks(upgradeOf(11)));
    ASSERT_TRUE(confirmed(11));
    ASSERT_TRUE(at(11)->isInProgress());
    Popup::CloseAll();
    BuildingUtils::ShowMultiUpgrade(1);
    ASSERT_TRUE(client.advanceUntil([&] { return journey.screen.isVisible("redirect"); }, 2));
    EXPECT_EQ(journey.screen.text("no_plan"), "Another building holds this one back.");
    journey.screen.tap("redirect");
    ASSERT_TRUE(client.advanceUntil([&] { return journey.screen.isVisible("yes"); }, 2));
    journey.screen.shoot("multi_upgrade_redirect");
    journey.screen.tap("yes");
    EXPECT_TRUE(client.advanceUntil([] { return bool(CityScene::GetInstance()->handSpriteNode()); }, 3))
        << "the hand points at the storehouse";
    at(11)->cancel();
    ASSERT_TRUE(client.runUntil([] { return !at(11)->isInProgress(); }));

    // The storehouse's work fills the build queue again: the farm's upgrade button shows that work in its place, and
    // finishes it free, as it is short enough.
    BuildingUtils::Upgrade(upgradeOf(11), {}, BuildingUtils::GetDefaultUpgradeCallbacks(upgradeOf(11)));
    ASSERT_TRUE(confirmed(11));
    ASSERT_TRUE(City::current()->isBuildQueueFull(true));
    Popup::CloseAll();
    closeAllNavDocuments();
    CityScene::GetInstance()->moveToTarget(21, 0);
    client.advance(0.4);
    tapSlot(client, 21);
    tapSlot(client, 21);
    ASSERT_TRUE(client.advanceUntil([&] { return journey.screen.isVisible("upgrade_btn"); }, 3));
    journey.screen.tap("upgrade_btn");
    ASSERT_TRUE(client.advanceUntil([&] { return journey.screen.isOpen(BuildingPopups::kQueueFull); }, 2))
        << testing::PrintToString(journey.screen.documents());
    EXPECT_EQ(journey.screen.text("ok"), localize("building_finish_free"));
    // The builders are at work on the storehouse's next level, which the popup names.
    EXPECT_EQ(journey.screen.text("name"),
              localize("building_name_and_level", {{"name", localize(at(11)->getName())}, {"level", 4}}));
    ASSERT_EQ(at(11)->getLevel(), 3);
    journey.screen.shoot("build_queue_full");
    // Help from elsewhere brings the work's end nearer while the popup shows it: its bar follows.
    const std::string before = journey.screen.text("time");
    journey.sandbox.setRecords(User::current()->id(), {{"building", {{"1.11", {{"ends", serverTime() + 20}}}}}});
    ASSERT_TRUE(client.runUntil([] { return at(11)->ends() && *at(11)->ends() < serverTime() + 30; }));
    EXPECT_TRUE(client.advanceUntil(
        [&] { return journey.screen.text("time") != before && journey.screen.text("time").find("00:") == 0; }, 2))
        << before << " then " << journey.screen.text("time");
    EXPECT_FALSE(at(21)->isInProgress()) << "the farm waits for the queue";
    journey.screen.tap("ok");
    ASSERT_TRUE(client.runUntil([] { return at(11)->getLevel() == 4 && !at(11)->isInProgress(); }));
    EXPECT_TRUE(client.advanceUntil([&] { return !journey.screen.isOpen(BuildingPopups::kQueueFull); }, 2))
        << "the popup goes with the work it showed";
    EXPECT_FALSE(at(21)->isInProgress());
    Popup::CloseAll();
    closeAllNavDocuments();

    // Work that takes longer than the free time: the stronghold's page offers the speed-ups in place of the free
    // finish, and a quarter-hour one ends its eight minutes.
    BuildingUtils::Upgrade(upgradeOf(1), {}, BuildingUtils::GetDefaultUpgradeCallbacks(upgradeOf(1)));
    ASSERT_TRUE(confirmed(1));
    ASSERT_TRUE(at(1)->isInAction());
    Popup::CloseAll();
    CityScene::GetInstance()->clickTarget(1);
    ASSERT_TRUE(client.runUntil([&] { return journey.screen.isVisible("speedup_btn"); }));
    EXPECT_EQ(journey.screen.text("speedup_btn"), localize("building_speed_up"));
    journey.screen.tap("speedup_btn");
    ASSERT_TRUE(client.runUntil([&] { return journey.screen.isVisible("use_btn_pi_speedup_15m"); }));
    journey.screen.shoot("stronghold_speedups");
    // The store offers the alliance's help too; a player in no alliance is told to find one first, and stays.
    ASSERT_TRUE(journey.screen.isVisible("use_btn_help"));
    journey.screen.tap("use_btn_help");
    ASSERT_TRUE(client.runUntil([&] { return journey.screen.isOpen("alliance_timerhelp_popup.rml"); }));
    EXPECT_EQ(journey.screen.text("title"), localize("alliance_timerhelp_title"));
    client.advance(0.3);
    journey.screen.shoot("speedup_alliance_help_alone");
    journey.screen.tap(journey.screen.document("alliance_timerhelp_popup.rml")->GetElementById("close"));
    ASSERT_TRUE(client.runUntil([&] { return !journey.screen.isOpen("alliance_timerhelp_popup.rml"); }));
    EXPECT_TRUE(journey.screen.isVisible("use_btn_pi_speedup_15m"));
    const double quarterHours = FavorItem::GetByUID("pi_speedup_15m")->getCount();
    journey.screen.tap("use_btn_pi_speedup_15m");
    ASSERT_TRUE(client.runUntil([] { return at(1)->getLevel() == 5 && !at(1)->isInAction(); }));
    EXPECT_EQ(FavorItem::GetByUID("pi_speedup_15m")->getCount(), quarterHours - 1);

    // The level's news opened while the store covered the stronghold's page, and stays in front of the page that the
    // store's close shows again.
    ASSERT_TRUE(client.advanceUntil([&] { return journey.screen.isOpen(BuildingPopups::kStrongholdLevelUp); }, 2));
    EXPECT_TRUE(journey.screen.isOpen("build_stronghold_upgrade.rml"));
    EXPECT_TRUE(client.advanceUntil([&] { return journey.screen.isUncovered("ok"); }, 2));
    journey.screen.shoot("stronghold_level_news_over_its_page");
    journey.screen.tap("ok");
    EXPECT_TRUE(client.advanceUntil([&] { return !journey.screen.isOpen(BuildingPopups::kStrongholdLevelUp); }, 2));

    // Past level 5 the beginner's teleport is lost, and the player still holds it: the upgrade asks first.
    journey.sandbox.setRecords(User::current()->id(),
                               {{"building", {{"1.2", {{"level", 5}}}, {"1.11", {{"level", 4}}}}},
                                {"CityResource",
                                 {{"1.1", {{"amount", 5'000 * 3600}}},
                                  {"1.2", {{"amount", 5'000 * 3600}}},
                                  {"1.3", {{"amount", 5'000 * 3600}}},
                                  {"1.4", {{"amount", 5'000 * 3600}}}}}});
    ASSERT_TRUE(client.runUntil([] {
        return at(2)->getLevel() == 5 && at(11)->getLevel() == 4 &&
               City::current()->getResourceByUID("cur_ore") >= 4'000;
    }));
    ASSERT_GT(FavorItem::GetByUID("pi_new_epic_teleport")->getCount(), 0);
    closeAllNavDocuments();
    CityScene::GetInstance()->moveToTarget(1, 0);
    client.advance(0.4);
    tapSlot(client, 1);
    tapSlot(client, 1);
    ASSERT_TRUE(client.advanceUntil([&] { return journey.screen.isVisible("upgrade_btn"); }, 3));
    journey.screen.tap("upgrade_btn");
    ASSERT_TRUE(client.advanceUntil([&] { return journey.screen.isOpen("msg_popup.rml"); }, 2));
    EXPECT_EQ(journey.screen.text("description"),
              "After this upgrade your beginner's teleports are lost (you hold 1). Go on?");
    journey.screen.shoot("beginner_teleport_warning");
    EXPECT_FALSE(at(1)->isInProgress()) << "nothing starts before the player answers";
    journey.screen.tap("button_1");
    EXPECT_TRUE(client.runUntil([] { return at(1)->isInProgress(); }));

    // Asked for the alliance's help on the running upgrade, the popup for a player in no alliance leads from its
    // button to the page that finds one.
    Popup::CloseAll();
    closeAllNavDocuments();
    CityScene::GetInstance()->clickTarget(1);
    ASSERT_TRUE(client.runUntil([&] { return journey.screen.isVisible("speedup_btn"); }));
    journey.screen.tap("speedup_btn");
    ASSERT_TRUE(client.runUntil([&] { return journey.screen.isVisible("use_btn_help"); }));
    journey.screen.tap("use_btn_help");
    ASSERT_TRUE(client.runUntil([&] { return journey.screen.isOpen("alliance_timerhelp_popup.rml"); }));
    client.advance(0.3);
    journey.screen.tap(journey.screen.document("alliance_timerhelp_popup.rml")->GetElementById("find"));
    EXPECT_TRUE(client.runUntil([&] { return journey.screen.isOpen("alliance_noalliance.rml"); }))
        << strings::join(journey.screen.documents(), ", ");
}

TEST(BuildingJourney, AFreeFinishThatTheServerRefusesLeavesNoLevelNewsBehind) {
    Journey journey;
    ASSERT_TRUE(journey.reachGame());
    TestClient& client = journey.client;

    BuildingUtils::Upgrade(upgradeOf(1), {}, BuildingUtils::GetDefaultUpgradeCallbacks(upgradeOf(1)));
    ASSERT_TRUE(client.runUntil([] { return !at(1)->_expected() && at(1)->isInAction(); }));
    Popup::CloseAll();
    closeAllNavDocuments();
    CityScene::GetInstance()->clickTarget(1);
    ASSERT_TRUE(client.runUntil([&] { return journey.screen.isVisible("speedup_btn"); }));
    ASSERT_EQ(journey.screen.text("speedup_btn"), localize("building_finish_free"));
    ASSERT_TRUE(client.advanceUntil([&] { return journey.screen.isUncovered("speedup_btn"); }, 2));

    // The refusal may come back within the tap's own frames, so the levels that the stronghold shows on the way are
    // heard rather than waited for.
    std::vector<int> levelsShown;
    const Connection shown =
        at(1)->_addUpdateListener([&](SyncedData& record) { levelsShown.push_back(record.number("level"_k)); });
    journey.sandbox.fail({.match = "speedup_inventory/use_free_building_speedup", .count = 1});
    journey.screen.tap("speedup_btn");
    ASSERT_TRUE(client.runUntil([&] { return std::ranges::find(levelsShown, 1) != levelsShown.end(); }, 20))
        << "the refused finish takes the level back; shown " << testing::PrintToString(levelsShown);
    EXPECT_EQ(levelsShown.front(), 2) << "the client expects the finish before the server answers";
    EXPECT_EQ(at(1)->getLevel(), 1);
    EXPECT_TRUE(at(1)->isInAction()) << "the refused finish leaves the upgrade running at the old level";
    client.advance(1);
    EXPECT_EQ(at(1)->getLevel(), 1);
    EXPECT_FALSE(journey.screen.isOpen(BuildingPopups::kStrongholdLevelUp))
        << "no news of a level that the server did not give";
    journey.screen.shoot("free_finish_refused");

    // Asked again, the server gives the level, and its news comes.
    Popup::CloseAll();
    closeAllNavDocuments();
    CityScene::GetInstance()->clickTarget(1);
    ASSERT_TRUE(client.runUntil([&] { return journey.screen.isVisible("speedup_btn"); }));
    ASSERT_TRUE(client.advanceUntil([&] { return journey.screen.isUncovered("speedup_btn"); }, 2));
    journey.screen.tap("speedup_btn");
    ASSERT_TRUE(client.runUntil([] { return at(1)->getLevel() == 2 && !at(1)->isInAction(); }));
    EXPECT_TRUE(client.advanceUntil([&] { return journey.screen.isOpen(BuildingPopups::kStrongholdLevelUp); }, 2));
}

TEST(BuildingJourney, ABuildingIsBoughtOutrightMovedAndDemolished) {
    Journey journey;
    ASSERT_TRUE(journey.reachGame());
    TestClient& client = journey.client;
    const auto press = [&](std::string_view id) {
        client.advance(0.5);
        journey.screen.tap(id);
    };

    // Short of wood, the farm's upgrade page offers the wood items beside the missing amount, and one used from there
    // covers the upgrade. The icons down the city's left side stand over the farm, so the player brings it to the
    // middle first.
    journey.sandbox.setRecords(User::current()->id(), {{"CityResource", {{"1.2", {{"amount", 0}}}}}});
    ASSERT_TRUE(client.runUntil([] { return wood() < 100; }));
    CityScene::GetInstance()->moveToTarget(21, 0);
    client.advance(0.3);
    tapSlot(client, 21);
    tapSlot(client, 21);
    ASSERT_TRUE(client.advanceUntil([&] { return journey.screen.isVisible("right_btn_cur_wood"); }, 3));
    journey.screen.tap("right_btn_cur_wood");
    ASSERT_TRUE(client.advanceUntil([&] { return journey.screen.isVisible("use_btn_pi_wood_1k"); }, 3));
    journey.screen.shoot("farm_wood_items");
    journey.screen.tap("use_btn_pi_wood_1k");
    ASSERT_TRUE(client.runUntil([] { return wood() >= 1'000; }));
    // The page's own button opens the rest of the wood packs at once, after a question, and only those of wood.
    const auto packs = [](std::string_view uid) { return FavorItem::GetByUID(uid)->getCount(); };
    ASSERT_GT(packs("pi_wood_10k"), 0);
    const double stone = packs("pi_stone_10k");
    ASSERT_TRUE(client.advanceUntil([&] { return journey.screen.isVisible("use_all_big_btn"); }, 3));
    journey.screen.tap("use_all_big_btn");
    ASSERT_TRUE(client.advanceUntil([&] { return journey.screen.isVisible("button_1"); }, 3)) << "the question";
    journey.screen.shoot("farm_use_all_wood");
    journey.screen.tap("button_1");
    ASSERT_TRUE(client.runUntil([&] { return packs("pi_wood_1k") == 0 && packs("pi_wood_10k") == 0; }));
    EXPECT_TRUE(client.runUntil([] { return wood() >= 1'000 + 4 * 1'000 + 10'000; }));
    EXPECT_EQ(packs("pi_stone_10k"), stone);
    for (int back = 0; back < 3 && journey.screen.isOpen("favor_tableview_popup.rml"); ++back) {
        journey.screen.pressBack();
        client.advance(0.5);
    }
    EXPECT_TRUE(client.advanceUntil([&] { return !journey.screen.isVisible("right_btn_cur_wood"); }, 2));
    EXPECT_TRUE(journey.screen.isVisible("upgrade_btn"));
    closeAllNavDocuments();
    client.advance(0.4);

    BuildingUtils::BuildNow(
        BuildingUtils::GetCityBuildingContext({.uid = "building_c_rural_farm", .slot_id = 24}, BuildingUtils::kBuild),
        {{"cur_favor", 1}});
    ASSERT_TRUE(client.runUntil([] { return !at(24)->inInstantAction(); }));
    ASSERT_TRUE(at(24)->isValid());
    EXPECT_TRUE(CityBuildingViewModel::Get(at(24), true)->goToUpgrade);

    const SyncedBuilding::TileCoords tile{7, 9, 1};
    BuildingUtils::Move(24, SyncedBuilding::GetTileId(tile));
    ASSERT_TRUE(client.runUntil([&] { return at(24)->getTileCoords() == tile; }));

    CityScene::GetInstance()->clickTarget(24);
    press("demolish_btn");
    press("ok");
    ASSERT_TRUE(client.runUntil([] { return at(24)->isDestroy(); }));
    journey.sandbox.advanceClock(10);
    ASSERT_TRUE(client.runUntil([] { return at(24)->building_id() == 0; }));
    EXPECT_EQ(SceneManager::GetInstance().getActiveSceneName(), "City");
}

/// Pulling the prison down first asks, since its captives go free; No keeps it, and Yes goes on to the usual
/// demolition.
TEST(BuildingJourney, ThePrisonAsksBeforeItIsPulledDownSinceItsCaptivesGoFree) {
    Journey journey;
    ASSERT_TRUE(journey.reachGame());
    TestClient& client = journey.client;
    Screen& screen = journey.screen;
    constexpr int kPrison = 48;
    ASSERT_TRUE(client.runUntil([] { return at(kPrison) && at(kPrison)->uid() == "building_c_urban_prison"; }));
    ASSERT_TRUE(client.settle());
    const auto askToDemolish = [&] {
        Popup::CloseAll();
        closeAllNavDocuments();
        client.advance(0.4);
        CityScene::GetInstance()->clickTarget(kPrison);
        ASSERT_TRUE(client.advanceUntil([&] { return screen.isVisible("demolish_btn"); }, 3))
            << testing::PrintToString(screen.documents());
        screen.tap("demolish_btn");
        ASSERT_TRUE(client.advanceUntil([&] { return screen.isOpen("msg_popup.rml"); }, 3));
        EXPECT_EQ(screen.text("description"), "Any captured heroes will go free.");
    };
    ASSERT_NO_FATAL_FAILURE(askToDemolish());
    screen.shoot("prison_demolish_question");
    screen.tap("button_1");
    client.advance(0.5);
    EXPECT_FALSE(screen.isOpen("msg_popup.rml"));
    EXPECT_FALSE(screen.isOpen("build_demolish_popup.rml")) << "No keeps the prison";

    ASSERT_NO_FATAL_FAILURE(askToDemolish());
    screen.tap("button_0");
    ASSERT_TRUE(client.advanceUntil([&] { return screen.isOpen("build_demolish_popup.rml"); }, 3));
    client.advance(0.5);
    screen.tap("ok");
    ASSERT_TRUE(client.runUntil([] { return at(kPrison)->isDestroy(); }));
    journey.sandbox.advanceClock(10);
    ASSERT_TRUE(client.runUntil([] { return at(kPrison)->building_id() == 0; }));
}

/// A treasury whose first level is still being built keeps its vault shut: a tap on it says that it is not open yet.
/// Once the work is done, the same tap opens the vault's deposits.
TEST(BuildingJourney, ATreasuryStillBeingBuiltSaysItIsNotOpenYetAndOpensOnceItStands) {
    Journey journey;
    ASSERT_TRUE(journey.reachGame());
    TestClient& client = journey.client;
    Screen& screen = journey.screen;
    constexpr int kTreasury = 45;
    ASSERT_TRUE(client.settle());
    Popup::CloseAll();
    const auto tapTheTreasury = [&] {
        Popup::CloseAll();
        closeAllNavDocuments();
        CityScene::GetInstance()->moveToTarget(kTreasury, 0);
        client.advance(0.4);
        tapSlot(client, kTreasury);
    };
    tapTheTreasury();
    ASSERT_TRUE(client.advanceUntil([&] { return screen.isOpen("build_new_building_page.rml"); }, 3))
        << testing::PrintToString(screen.documents());
    ASSERT_TRUE(client.advanceUntil([&] { return screen.isVisible("build_btn"); }, 3));
    screen.tap("build_btn");
    ASSERT_TRUE(
        client.runUntil([] { return at(kTreasury) && at(kTreasury)->isInProgress() && !at(kTreasury)->_expected(); }));
    EXPECT_EQ(at(kTreasury)->uid(), "building_u_treasury");
    EXPECT_EQ(City::current()->getCityBonus("unlock_treasury"), 0);

    tapTheTreasury();
    ASSERT_TRUE(client.advanceUntil([&] { return screen.isOpen("build_popup_no_image.rml"); }, 3))
        << testing::PrintToString(screen.documents());
    EXPECT_EQ(screen.text("title"), "Treasury");
    EXPECT_EQ(screen.text("message"), "The treasury is not open yet.");
    EXPECT_FALSE(screen.isOpen("build_treasury_upgrade.rml"));
    screen.shoot("treasury_not_open_yet");
    screen.tap("ok");
    ASSERT_TRUE(client.advanceUntil([&] { return !screen.isOpen("build_popup_no_image.rml"); }, 3));

    bool finished = false;
    at(kTreasury)->useFreeSpeedup([&](const Value&) { finished = true; });
    ASSERT_TRUE(
        client.runUntil([&] { return finished && at(kTreasury)->getLevel() == 1 && !at(kTreasury)->isInProgress(); }));
    ASSERT_TRUE(client.runUntil([] { return City::current()->getCityBonus("unlock_treasury") > 0; }));
    ASSERT_TRUE(client.settle());
    tapTheTreasury();
    ASSERT_TRUE(client.advanceUntil([&] { return screen.isOpen("build_treasury_upgrade.rml"); }, 3))
        << testing::PrintToString(screen.documents());
    EXPECT_FALSE(screen.isOpen("build_popup_no_image.rml"));
}

/// A rockfall lies on a plot of every new city. A tap on it says what clearing it takes; once the stronghold stands at
/// its second level it shows its clearing mark, and Clear takes the wood and the rocks.
TEST(BuildingJourney, TheRockfallIsClearedOnceTheCityHasWhatItTakes) {
    Journey journey;
    ASSERT_TRUE(journey.reachGame());
    TestClient& client = journey.client;
    Screen& screen = journey.screen;
    constexpr int kRocks = 92;
    ASSERT_TRUE(client.runUntil([] { return at(kRocks) && at(kRocks)->uid() == "building_u_fallen_rocks"; }));
    ASSERT_TRUE(client.settle());
    Popup::CloseAll();
    const Building* rocks = Building::GetByUID("building_u_fallen_rocks");
    ASSERT_TRUE(rocks && rocks->isObstacle());
    const auto tapTheRocks = [&] {
        Popup::CloseAll();
        CityScene::GetInstance()->warpCameraToSlot(kRocks);
        client.frames(3);
        tapSlot(client, kRocks);
        return client.advanceUntil([&] { return screen.isOpen(BuildingPopups::kClearObstacle); }, 3);
    };
    EXPECT_EQ(at(1)->getLevel(), 1);
    EXPECT_FALSE(rocks->hasObstacleClearRequirements(1)) << "the stronghold stands at its first level";
    client.advance(1.5);
    EXPECT_FALSE(shows(kRocks, "Clear"));
    ASSERT_TRUE(tapTheRocks()) << "a tap on the rocks offers no clearing";
    EXPECT_TRUE(screen.hasClass(BuildingPopups::kClearButton, "disabled"));

    const std::int64_t user = User::current()->id();
    journey.sandbox.setRecords(user, {{"building", {{"1.1", {{"level", 2}}}}}});
    ASSERT_TRUE(client.runUntil([] { return at(1)->getLevel() == 2; }));
    ASSERT_GE(wood(), 500);
    ASSERT_TRUE(rocks->hasObstacleClearRequirements(1));
    ASSERT_TRUE(client.settle());
    client.advance(1.5);
    EXPECT_TRUE(shows(kRocks, "Clear")) << "the rocks show no clearing mark";
    ASSERT_TRUE(tapTheRocks());
    EXPECT_FALSE(screen.hasClass(BuildingPopups::kClearButton, "disabled"));
    screen.shoot("rockfall_clearing");
    const double before = wood();
    screen.tap(BuildingPopups::kClearButton);
    ASSERT_TRUE(client.runUntil([] { return !at(kRocks) || at(kRocks)->building_id() == 0; }));
    EXPECT_NEAR(wood(), before - 500, 20);
    EXPECT_FALSE(screen.isOpen(BuildingPopups::kClearObstacle));
    Popup::CloseAll();
    client.advance(1);
    screen.shoot("rockfall_cleared");
    const std::vector<std::string> shown = screen.documents();
    tapSlot(client, kRocks);
    client.advance(1);
    EXPECT_EQ(screen.documents(), shown) << "a tap on the cleared ground opened something";
}

} // namespace
} // namespace veldrane
