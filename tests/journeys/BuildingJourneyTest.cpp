#include "base/Numbers.h"
#include "base/Strings.h"
#include "framework/core/format/NumberFormatter.h"
#include "framework/data/GameFeatureProvince.h"
#include "framework/data/User.h"
#include "framework/engine/Localizator.h"
#include "framework/net/NetController.h"
#include "framework/scene/SceneManager.h"
#include "framework/scene/navigation/DocumentStack.h"
#include "framework/ui/documents/RocketUtils.h"
#include "framework/ui/widgets/Popup.h"
#include "framework/ui/widgets/Toasts.h"
#include "game/alliance/AllianceUtils.h"
#include "game/app/Globals.h"
#include "game/buildings/actions/BuildingActions.h"
#include "game/buildings/actions/DynamicBuilding.h"
#include "game/buildings/model/Building.h"
#include "game/buildings/model/BuildingSlot.h"
#include "game/buildings/model/ExtraBuildingSlot.h"
#include "game/buildings/model/SyncedBuilding.h"
#include "game/buildings/popups/BuildingPopups.h"
#include "game/buildings/screens/BuildingDocuments.h"
#include "game/buildings/screens/BuildingUICommon.h"
#include "game/buildings/screens/CityBuildingViewModel.h"
#include "game/city/City.h"
#include "game/city/Empire.h"
#include "game/cityscene/CityScene.h"
#include "game/cityscene/buildings/RenderBuilding.h"
#include "game/cityscene/buildings/RenderGiftBuilding.h"
#include "game/cityscene/buildings/views/CompositeBuildingView.h"
#include "game/items/catalogue/FavorItem.h"
#include "game/items/currency/Currency.h"
#include "game/quests/gifts/GlobalGiftController.h"
#include "game/quests/gifts/SecretGiftController.h"
#include "game/store/GoldStoreScene.h"
#include "game/world/WorldMapTile.h"
#include "game/world/WorldScene.h"
#include "game/world/tiles/EmpireTileExpansion.h"
#include "platform/app/ServerTime.h"
#include "platform/gfx/Alert.h"
#include "platform/gfx/TextureCache.h"
#include "platform/gfx/Window.h"
#include "platform/rml/Document.h"
#include "platform/rml/Element.h"
#include "platform/scenegraph/graph/CompositeSprite.h"
#include "support/CityTaps.h"
#include "support/Journey.h"
#include "support/Meetings.h"
#include "support/Pixels.h"
#include "support/WorldTaps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace veldrane {
namespace {

constexpr int kGiftShrineSlot = 34;
/// The sandbox's first secret gift is ready this long after the player's start.
constexpr double kSecretGiftDelay = 120;

Ref<SyncedBuilding> at(int slot) {
    return City::current()->getBuildingAtSlot(slot);
}

double wood() {
    return City::current()->getResourceByUID("cur_wood");
}

BuildingContext upgradeOf(int slot) {
    return BuildingUtils::GetCityBuildingContext({.uid = at(slot)->uid(), .slot_id = slot, .building = at(slot)},
                                                 BuildingUtils::kUpgrade);
}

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

/// Whether the art of the building at that plot has that state switched on.
bool shows(int slot, std::string_view state) {
    const Ref<RenderBuilding> building = CityScene::GetInstance()->getRenderSlotById(slot);
    const Ref<CompositeBuildingView> view = building ? building->getView().as<CompositeBuildingView>() : nullptr;
    return view && view->getComposite()->isStateOn(state);
}

/// A rockfall lies on a plot of every new city. Its clearing callout shows only while the city meets what clearing
/// asks: the stronghold at its second level and the wood that it costs. A tap on the rocks opens nothing.
TEST(BuildingJourney, TheRockfallShowsItsClearingCalloutOnlyWhileTheCityHasWhatClearingAsks) {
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
    CityScene::GetInstance()->warpCameraToSlot(kRocks);
    client.frames(3);
    EXPECT_EQ(at(1)->getLevel(), 1);
    EXPECT_FALSE(rocks->hasObstacleClearRequirements(1)) << "the stronghold stands at its first level";
    client.advance(1.5);
    EXPECT_FALSE(shows(kRocks, "Clear"));
    // The day's login gift may come up over the city meanwhile; it is no answer to the tap.
    const auto opened = [&] {
        std::vector<std::string> documents = screen.documents();
        std::erase(documents, "v_ulv_daily_login_popup.rml");
        return documents;
    };
    const std::vector<std::string> shown = opened();
    tapSlot(client, kRocks);
    client.advance(1);
    EXPECT_EQ(opened(), shown) << "a tap on the rocks opens nothing";
    Popup::CloseAll();

    const std::int64_t user = User::current()->id();
    journey.sandbox.setRecords(user, {{"building", {{"1.1", {{"level", 2}}}}}});
    ASSERT_TRUE(client.runUntil([] { return at(1)->getLevel() == 2; }));
    ASSERT_GE(wood(), 500);
    EXPECT_TRUE(client.advanceUntil([] { return shows(kRocks, "Clear"); }, 3)) << "the rocks may be cleared now";
    ASSERT_TRUE(client.settle());
    Popup::CloseAll();
    CityScene::GetInstance()->warpCameraToSlot(kRocks);
    client.frames(3);
    screen.shoot("rockfall_clear_callout");
    // The callout stands on the rocks, and not on the plot behind them, whose building it would seem to belong to.
    {
        constexpr int kPlotBehind = 12;
        constexpr gfx::Rgba kDisc(0xf5, 0xcf, 0x6b);
        const gfx::Image shot = gfx::Window::GetInstance().capture(1);
        const auto discPixelsAround = [&](int slot) {
            const Ref<CityScene> city = CityScene::GetInstance();
            const PointF centre = city->getCamera()->worldToWindow(city->getRenderSlotById(slot)->getPosition());
            int count = 0;
            for (int y = toInt(centre.y) - 6; y <= toInt(centre.y) + 6; ++y)
                for (int x = toInt(centre.x) - 6; x <= toInt(centre.x) + 6; ++x)
                    count +=
                        x >= 0 && y >= 0 && x < shot.width() && y < shot.height() && gfx::isNear(shot.at(x, y), kDisc);
            return count;
        };
        EXPECT_EQ(discPixelsAround(kPlotBehind), 0) << "the clear callout lies over the plot behind the rocks";
    }

    // Without the wood that clearing costs, the callout goes again.
    journey.sandbox.setRecords(user, {{"CityResource", {{"1.2", {{"amount", 0}}}}}});
    ASSERT_TRUE(client.runUntil([] { return wood() < 500; })) << wood();
    EXPECT_TRUE(client.advanceUntil([] { return !shows(kRocks, "Clear"); }, 3));
}

/// Until the study of trap salvage is done, the wall's page locks its salvage and offers the store in its place.
TEST(BuildingJourney, TheWallsLockedSalvageOffersTheStore) {
    Journey journey;
    ASSERT_TRUE(journey.reachGame());
    TestClient& client = journey.client;
    Screen& screen = journey.screen;
    ASSERT_TRUE(client.settle());
    Popup::CloseAll();
    ASSERT_EQ(City::current()->getCityBonus("trap_salvage_t1_low"), 0);
    BuildingDocuments::TryShow("building_u_wall", {}, {}, {{"skip_radial_menu", true}});
    ASSERT_TRUE(client.runUntil([&] { return screen.isVisible("salvage_locked"); }))
        << testing::PrintToString(screen.documents());
    const std::string locked = screen.text("salvage_locked");
    EXPECT_NE(locked.find("Research trap salvage first."), std::string::npos) << locked;
    const auto storeButton = [&]() -> Ref<rml::Element> {
        for (const Ref<rml::Element>& button : screen.visibleWithClass("gold_btn"))
            if (button->GetParentNode() && button->GetParentNode()->GetId() == "salvage_locked")
                return button;
        return nullptr;
    };
    ASSERT_TRUE(client.advanceUntil([&] { return bool(storeButton()); }, 3));
    screen.shoot("wall_salvage_locked");
    screen.tap(storeButton());
    ASSERT_TRUE(client.runUntil([&] { return screen.isOpen("gold_store_page.rml"); }))
        << testing::PrintToString(screen.documents());
}

/// A building whose level is held until it is won: raiders to beat or soldiers to free. A tap tells what holds it and
/// opens no page; its art shows a sign of which it is.
TEST(BuildingJourney, AHeldBuildingTellsWhoHoldsItAndWhatWinningItGives) {
    Journey journey;
    ASSERT_TRUE(journey.reachGame());
    TestClient& client = journey.client;
    Screen& screen = journey.screen;
    constexpr int kPlot = 44;
    ASSERT_TRUE(client.settle());
    const std::int64_t user = User::current()->id();
    const auto tapThePlot = [&] {
        Popup::CloseAll();
        closeAllNavDocuments();
        CityScene::GetInstance()->moveToTarget(kPlot, 0);
        client.advance(0.4);
        tapSlot(client, kPlot);
    };

    journey.sandbox.setRecords(user,
                               {{"building", {{"1.44", {{"building_id", 93}, {"level", 1}, {"unlock_time", 0}}}}}});
    ASSERT_TRUE(client.runUntil([] { return at(kPlot) && at(kPlot)->uid() == "building_u_raider_camp"; }));
    ASSERT_TRUE(client.settle());
    EXPECT_TRUE(client.advanceUntil([] { return shows(kPlot, "Attack"); }, 3)) << "the camp shows its raiders";
    tapThePlot();
    ASSERT_TRUE(client.advanceUntil([&] { return screen.isOpen("v_attack_popup.rml"); }, 3))
        << testing::PrintToString(screen.documents());
    EXPECT_EQ(screen.text("title"), "Raider Camp");
    EXPECT_EQ(screen.text("held"), "Raiders hold the Raider Camp at level 1.");
    EXPECT_EQ(screen.text("their_power"), "Their strength: 1,200");
    EXPECT_EQ(screen.text("your_power"), "Your strength: " + NumberFormatter::localize(City::current()->getPower()));
    EXPECT_GT(City::current()->getPower(), 0) << "the city's buildings and troops count";
    EXPECT_EQ(screen.text("reward"), "Beaten, they leave it to you as a Watchpost at level 1.");
    EXPECT_FALSE(screen.isOpen("build_general_page.rml"));
    screen.shoot("raider_camp_attack");
    screen.tap("ok");
    ASSERT_TRUE(client.advanceUntil([&] { return !screen.isOpen("v_attack_popup.rml"); }, 3));

    journey.sandbox.setRecords(user, {{"building", {{"1.44", {{"building_id", 94}}}}}});
    ASSERT_TRUE(client.runUntil([] { return at(kPlot) && at(kPlot)->uid() == "building_u_captive_stockade"; }));
    ASSERT_TRUE(client.settle());
    EXPECT_TRUE(client.advanceUntil([] { return shows(kPlot, "Rescue") && !shows(kPlot, "Attack"); }, 3));
    tapThePlot();
    ASSERT_TRUE(client.advanceUntil([&] { return screen.isOpen("v_recruit_popup.rml"); }, 3))
        << testing::PrintToString(screen.documents());
    EXPECT_EQ(screen.text("title"), "Captive Stockade");
    EXPECT_EQ(screen.text("held"), "Soldiers are held in the Captive Stockade.");
    EXPECT_EQ(screen.text("recruits"), "Freed, 40 x " + localize("unit_swordsman_name") + " would join your army.");
    screen.shoot("captive_stockade_recruit");
    screen.tap("ok");
    ASSERT_TRUE(client.advanceUntil([&] { return !screen.isOpen("v_recruit_popup.rml"); }, 3));
}

/// A beast den that the kingdom holds shut until a time says how long it has to wait, counts down, and says when it
/// stands open; the next tap opens the den itself.
TEST(BuildingJourney, ADenHeldShutCountsDownToItsOpening) {
    Journey journey;
    ASSERT_TRUE(journey.reachGame());
    TestClient& client = journey.client;
    Screen& screen = journey.screen;
    constexpr int kDen = 35;
    ASSERT_TRUE(client.runUntil([] { return at(kDen) && at(kDen)->uid() == "building_u_dragon_den"; }));
    ASSERT_TRUE(client.settle());
    const double opens = std::ceil(serverTime()) + 4;
    journey.sandbox.setRecords(User::current()->id(), {{"building", {{"1.35", {{"unlock_time", opens}}}}}});
    ASSERT_TRUE(client.runUntil([&] { return at(kDen)->unlock_time() == opens; }));
    Popup::CloseAll();
    closeAllNavDocuments();
    CityScene::GetInstance()->clickTarget(kDen);
    ASSERT_TRUE(client.advanceUntil([&] { return screen.isOpen("ascended_city_progress_popup.rml"); }, 3))
        << testing::PrintToString(screen.documents());
    EXPECT_FALSE(screen.isOpen("v_beast_main.rml"));
    EXPECT_EQ(screen.text("title"), "Beast Den");
    const std::string waiting = screen.text("progress");
    EXPECT_TRUE(waiting.starts_with("The Beast Den opens in ")) << waiting;
    screen.shoot("den_held_shut");
    ASSERT_TRUE(client.runUntil([&] { return screen.text("progress") == "The Beast Den stands open."; }))
        << screen.text("progress");
    screen.tap("ok");
    ASSERT_TRUE(client.advanceUntil([&] { return !screen.isOpen("ascended_city_progress_popup.rml"); }, 3));
    CityScene::GetInstance()->clickTarget(kDen);
    ASSERT_TRUE(client.advanceUntil([&] { return screen.isOpen("v_beast_main.rml"); }, 3))
        << testing::PrintToString(screen.documents());
}

/// The list of tile buildings follows the player's builders while it is open: while a watch fort goes up on one tile,
/// the list of another says that the builders are busy, and once the kingdom has finished the fort it offers the
/// buildings again.
TEST(BuildingJourney, TheTileBuildingListFollowsTheBuildersWhileItIsOpen) {
    Journey journey;
    ASSERT_TRUE(journey.reachGame());
    TestClient& client = journey.client;
    Screen& screen = journey.screen;
    ASSERT_TRUE(client.settle());
    Popup::CloseAll();
    screen.tap("nav_scene");
    ASSERT_TRUE(client.runUntil(
        [] { return SceneManager::GetInstance().getActiveSceneName() == "Field" && WorldScene::GetInstance(); }));
    const TileLocation home = City::current()->map().value();
    WorldScene::GetInstance()->moveMapToTile(home.province_id, home.chunk_id, home.tile_id);
    std::vector<Ref<WorldMapTile>> open;
    ASSERT_TRUE(client.runUntil([&] {
        open.clear();
        for (const auto& [id, tile] : WorldScene::GetInstance()->getWorldTiles())
            if (tile->data.location().province_id == home.province_id &&
                WorldMapTileData::GetTileType(tile->data) == WorldMapTileData::Type::None && takesBuildings(*tile))
                open.push_back(tile);
        return open.size() >= 2;
    }));
    // The nearest open land first, as the player looks around the city.
    const Ref<WorldMapTile> city =
        WorldScene::GetInstance()->getWorldTileById(home.province_id, home.chunk_id, home.tile_id);
    ASSERT_TRUE(city);
    const auto apart = [from = city->getWorldPosition()](const Ref<WorldMapTile>& tile) {
        const auto to = tile->getWorldPosition();
        return (to.x - from.x) * (to.x - from.x) + (to.y - from.y) * (to.y - from.y);
    };
    std::ranges::sort(open, {}, apart);
    const auto listOf = [&](const Ref<WorldMapTile>& tile) {
        Popup::CloseAll();
        closeAllNavDocuments();
        // A building sent on its way leaves the map for the city.
        if (SceneManager::GetInstance().getActiveSceneName() != "Field") {
            screen.tap("nav_scene");
            if (!client.runUntil([] { return SceneManager::GetInstance().getActiveSceneName() == "Field"; }))
                return false;
        }
        const TileLocation place = tile->data.location();
        WorldScene::GetInstance()->moveMapToTile(place.province_id, place.chunk_id, place.tile_id);
        client.advance(0.5);
        tapTile(client, *tile);
        client.advance(1);
        if (!client.runUntil([&] { return screen.isOpen("v_world_tile_popup.rml"); }, 5) ||
            !screen.isVisible("expansion_btn")) {
            return false;
        }
        screen.tap("expansion_btn");
        return client.runUntil([&] { return screen.isVisible("te_watch_fort"); });
    };
    const auto fort = [] {
        for (const Ref<EmpireTileExpansion>& expansion : EmpireTileExpansion::GetTileExpansions())
            if (expansion->getUID() == "te_watch_fort")
                return expansion;
        return Ref<EmpireTileExpansion>();
    };

    std::size_t built = open.size();
    for (std::size_t i = 0; i < std::min<std::size_t>(open.size(), 8) && !fort(); ++i) {
        if (!listOf(open[i]))
            continue;
        EXPECT_EQ(screen.text("te_watch_fort/state"), "") << "the builders are free";
        screen.tap("te_watch_fort");
        ASSERT_TRUE(client.runUntil([&] { return screen.isVisible("upgrade_btn"); }));
        screen.tap("upgrade_btn");
        // The kingdom may refuse ground that is taken, and says why.
        ASSERT_TRUE(client.runUntil(
            [&] { return fort() || screen.isOpen("error_popup.rml") || screen.isOpen("msg_popup.rml"); }));
        built = i;
    }
    ASSERT_TRUE(fort() && fort()->inBuildAction()) << "no open tile took the fort";

    // Another open tile's list, where the player would put the next building.
    bool listed = false;
    for (std::size_t i = 0; i < std::min<std::size_t>(open.size(), 12) && !listed; ++i)
        listed = i != built && listOf(open[i]);
    ASSERT_TRUE(listed) << "no other tile offers its buildings";
    const std::string busy = screen.text("te_watch_fort/state");
    EXPECT_EQ(busy, "Your builders are busy") << "the builders are at the fort";
    EXPECT_TRUE(screen.hasClass("te_watch_fort/state", "bad"));
    screen.shoot("tile_building_list_builders_busy");

    journey.sandbox.advanceClock(60);
    ASSERT_TRUE(client.runUntil([&] { return !fort()->inBuildAction(); })) << "the kingdom finishes the fort";
    ASSERT_TRUE(client.runUntil([&] { return screen.text("te_watch_fort/state").empty(); }))
        << "the open list offers the fort again: " << screen.text("te_watch_fort/state");
    EXPECT_FALSE(screen.hasClass("te_watch_fort/state", "bad"));
    EXPECT_TRUE(screen.isOpen("build_list.rml"));

    // Short of stone, the next fort's page offers to buy what is missing and finish at once, for gold.
    journey.sandbox.setRecords(User::current()->id(), {{"CityResource", {{"1.3", {{"amount", 0}}}}}});
    ASSERT_TRUE(client.runUntil([] { return City::current()->getResourceByUID("cur_stone") < 300; }));
    screen.tap("te_watch_fort");
    ASSERT_TRUE(client.runUntil([&] {
        return screen.isOpen("build_new_building_page.rml") && screen.isVisible("instant_btn");
    })) << testing::PrintToString(screen.documents());
    EXPECT_EQ(screen.text("instant_title"), localize("building_buy_now"));
    EXPECT_FALSE(screen.text("instant_price").empty());
    EXPECT_TRUE(screen.hasClass("upgrade_btn", RocketUtils::DISABLED_TAG))
        << "without the stone it is not built the plain way";
    screen.shoot("tile_building_buy_now");
}

Ref<RenderGiftBuilding> giftShrine() {
    const Ref<CityScene> scene = CityScene::GetInstance();
    return scene ? scene->getRenderSlotById(kGiftShrineSlot).as<RenderGiftBuilding>() : nullptr;
}

/// Taps the gift shrine, and closes the chest that it opens. Returns what the chest listed.
/// What the chest lists, after its header art, which tells the secret gift from the kingdom's.
std::string collectFromTheShrine(Journey& journey) {
    CityScene::GetInstance()->clickTarget(kGiftShrineSlot);
    if (!journey.client.runUntil([&] { return journey.screen.isVisible("ok_button"); }))
        return {};
    journey.client.frames(3);
    const Ref<rml::Element> header = journey.screen.find("header_icon_img");
    const std::string listed =
        (header ? header->GetAttribute("src") : std::string("no header")) + ": " + journey.screen.text("rewards");
    journey.screen.shoot("gift_shrine_chest");
    journey.screen.tap("ok_button");
    return listed;
}

bool toasted(std::string_view title) {
    return std::ranges::any_of(Toasts::getToasts(),
                               [title](const Toast& toast) { return toast.unlocalized_title == title; });
}

TEST(BuildingJourney, ANewPlayersCemeteryOpensTheGraveyardAndItsShrineHandsOutTheGifts) {
    Journey journey;
    ASSERT_TRUE(journey.reachGame());
    TestClient& client = journey.client;
    ASSERT_TRUE(client.runUntil([] { return at(4) && at(4)->uid() == "building_u_cemetery"; }));
    ASSERT_TRUE(client.runUntil([] { return City::current()->getCityBonus("unlock_graveyard") >= 1; }));

    CityScene::GetInstance()->clickTarget(4);
    ASSERT_TRUE(client.runUntil([&] { return journey.screen.isVisible("graveyard_desc"); }));
    EXPECT_FALSE(journey.screen.isVisible("more_heroes"));
    journey.screen.tap("nav_back_btn");
    ASSERT_TRUE(client.runUntil([&] { return !journey.screen.isVisible("graveyard_desc"); }));

    // The shrine stands from the start. The first secret gift is ready two minutes after it, and the kingdom's gift
    // some minutes after the login, by the player: until then a tap on the shrine opens nothing.
    ASSERT_TRUE(client.runUntil([] { return giftShrine() && at(kGiftShrineSlot); }));
    EXPECT_EQ(at(kGiftShrineSlot)->uid(), "building_u_gift_shrine");
    CityScene::GetInstance()->clickTarget(kGiftShrineSlot);
    client.advance(1);
    EXPECT_FALSE(journey.screen.isVisible("ok_button"));
    const double speedups = FavorItem::GetByUID("pi_speedup_5m")->getCount();
    const double quarterHours = FavorItem::GetByUID("pi_speedup_15m")->getCount();

    // The kingdom's clock goes on past both; the client takes the new time from its next answer, which also brings
    // the kingdom's gift, and its own clock follows to the secret gift's time.
    journey.sandbox.advanceClock(GlobalGiftController::kStartMaxDelay + 60);
    bool answered = false;
    NetController::GetInstance().netRequest({.controller = "gift",
                                             .action = "get_active_secret_gift",
                                             .callback = [&](const Value&) { answered = true; },
                                             ._noqueue = true});
    ASSERT_TRUE(client.runUntil([&] { return answered; }));
    ASSERT_TRUE(client.runUntil([] {
        return GlobalGiftController::getInstance().getStatus() != GlobalGiftController::Status::None;
    })) << "the kingdom's gift was announced";
    client.skip(kSecretGiftDelay + 5);
    ASSERT_TRUE(client.runUntil([] {
        const std::optional<SecretGift> secret = SecretGiftController::GetInstance().getActiveSecretGift();
        return secret && secret->completion_time <= serverTime() &&
               GlobalGiftController::getInstance().getStatus() == GlobalGiftController::Status::Active;
    }));
    CityScene::GetInstance()->warpCameraToSlot(kGiftShrineSlot);
    client.frames(3);
    journey.screen.shoot("gift_shrine_ready");
    const int kingdomGift = GlobalGiftController::getInstance().getGift()->globalgift_id;
    ASSERT_TRUE(client.runUntil([&] {
        return journey.sandbox.savedPlayer(User::current()->id())["notes"]["globalgift_displayed"].integer() ==
               kingdomGift;
    })) << "the shrine tells the kingdom that it shows the gift";

    // A collect that the server fails gives the gift back as it was, and the shrine takes another tap.
    const int secretGift = SecretGiftController::GetInstance().getActiveSecretGift()->gift_id;
    journey.sandbox.fail({.match = "gift/collect_secret_gift", .count = 1});
    EXPECT_EQ(collectFromTheShrine(journey), "gifts_secret_open.png: 5 Minute Speed-Up x1");
    // The server's error and the chest close in whichever order they came.
    ASSERT_TRUE(client.runUntil([&] {
        if (Popup::Count() == 0)
            return true;
        if (Popup::GetPopup("error_popup.rml"))
            Popup::Close("error_popup.rml");
        else if (journey.screen.isVisible("ok_button"))
            journey.screen.tap("ok_button");
        return false;
    })) << strings::join(journey.screen.documents(), ", ");
    ASSERT_TRUE(client.runUntil([&] {
        const std::optional<SecretGift> back = SecretGiftController::GetInstance().getActiveSecretGift();
        return back && back->gift_id == secretGift && back->completion_time <= serverTime();
    })) << "the failed collect gives the gift back";
    EXPECT_EQ(FavorItem::GetByUID("pi_speedup_5m")->getCount(), speedups);
    EXPECT_EQ(std::ranges::count(journey.sandbox.requests(), "gift/collect_secret_gift"), 1);

    // A tap takes the secret gift first, whose toast waits for the chest to close.
    EXPECT_EQ(collectFromTheShrine(journey), "gifts_secret_open.png: 5 Minute Speed-Up x1");
    ASSERT_TRUE(client.runUntil([] { return toasted("secretgift_toast_title"); }));
    ASSERT_TRUE(client.runUntil([&] { return FavorItem::GetByUID("pi_speedup_5m")->getCount() == speedups + 1; }));
    ASSERT_TRUE(client.runUntil([] {
        const std::optional<SecretGift> next = SecretGiftController::GetInstance().getActiveSecretGift();
        return next && next->completion_time > serverTime();
    })) << "the next one comes ten minutes on";

    // The next tap takes the kingdom's gift, which each player takes once.
    ASSERT_TRUE(client.runUntil([&] { return !journey.screen.isVisible("ok_button"); }));
    EXPECT_EQ(collectFromTheShrine(journey), "gifts_ilvara_open.png: 15 Minute Speed-Up x1");
    ASSERT_TRUE(client.runUntil([] { return toasted("globalgift_toast_title"); }));
    ASSERT_TRUE(client.runUntil([&] { return FavorItem::GetByUID("pi_speedup_15m")->getCount() == quarterHours + 1; }));
    EXPECT_TRUE(client.runUntil([] {
        return GlobalGiftController::getInstance().getStatus() == GlobalGiftController::Status::None;
    })) << "the gift is off the offer";
}

/// The shrine's secret gift that the server will not hand over is asked for five times more, and then the player is
/// told; a seventh fetch is never sent.
TEST(BuildingJourney, ASecretGiftThatCannotBeFetchedIsAskedForFiveTimesMoreAndThenToldOf) {
    Journey journey;
    journey.sandbox.fail({.match = "gift/get_active_secret_gift"});
    ASSERT_TRUE(journey.reachGame());
    const auto errorText = [] {
        const Ref<rml::Document> popup = Popup::GetPopup("error_popup.rml");
        return popup ? popup->GetData()["description"_k].text() : "";
    };
    ASSERT_TRUE(journey.client.runUntil([&] { return errorText() == "secretgift_cannot_fetch_gift"; }))
        << errorText() << "; asked " << std::ranges::count(journey.sandbox.requests(), "gift/get_active_secret_gift")
        << "; " << strings::join(journey.screen.documents(), ", ");
    ASSERT_TRUE(journey.client.settle());
    EXPECT_EQ(std::ranges::count(journey.sandbox.requests(), "gift/get_active_secret_gift"), 6);
    EXPECT_FALSE(SecretGiftController::GetInstance().getActiveSecretGift());
    journey.client.frames(2);
    journey.screen.shoot("secret_gift_fetch_failed");
}

/// The second extra town plot waits for the stronghold's second level: a tap on it says so, and once the stronghold
/// stands there, the plot shows that it can be opened and a tap offers it for a shovel.
TEST(BuildingJourney, APlotThatWaitsForTheStrongholdSaysSoAndOpensOnceItStandsAtThatLevel) {
    constexpr int kPlot = 20;
    Journey journey;
    ASSERT_TRUE(journey.reachGame());
    TestClient& client = journey.client;
    Screen& screen = journey.screen;
    const auto tapPlotUntil = [&](const std::function<bool()>& done) {
        return client.runUntil([&] {
            if (done())
                return true;
            CityScene::GetInstance()->moveToTarget(kPlot, 0);
            client.frame();
            tapSlot(client, kPlot);
            client.advance(0.5);
            return false;
        });
    };
    const auto offered = [] {
        const Ref<RenderBuilding> plot = CityScene::GetInstance()->getRenderSlotById(kPlot);
        const Ref<CompositeBuildingView> art = plot ? plot->getView().as<CompositeBuildingView>() : nullptr;
        return art && art->getComposite()->isStateOn("unlockable");
    };

    EXPECT_FALSE(offered());
    ASSERT_TRUE(tapPlotUntil([&] { return screen.isVisible("description"); }));
    EXPECT_EQ(screen.text("description"), "This Urban Plot opens once your Stronghold reaches level 2.");
    screen.shoot("plot_waits_for_stronghold");
    screen.tap("button_0");

    BuildingUtils::Upgrade(upgradeOf(1), {}, BuildingUtils::GetDefaultUpgradeCallbacks(upgradeOf(1)));
    ASSERT_TRUE(client.runUntil([] { return !at(1)->_expected(); }));
    bool finished = false;
    at(1)->useFreeSpeedup([&](const Value&) { finished = true; });
    ASSERT_TRUE(client.runUntil([&] { return finished && at(1)->getLevel() == 2; }));
    Popup::CloseAll();
    ASSERT_TRUE(client.runUntil(offered)) << "the plot shows that it can be opened";

    const FavorItem* shovel = FavorItem::GetByUID("pi_hephaestus_shovel");
    ASSERT_TRUE(client.runUntil([&] { return shovel->getCount() > 0; }));
    ASSERT_TRUE(tapPlotUntil([&] { return screen.isVisible(BuildingPopups::kUnlockButton); }));
    screen.shoot("plot_offered");
    screen.tap(BuildingPopups::kUnlockButton);
    ASSERT_TRUE(client.runUntil([] { return !BuildingSlot::Get(kPlot)->isExtraSlotLocked(); }));
    EXPECT_FALSE(offered());
}

/// A member of an alliance asks it for help with the stronghold's work from the stronghold's page; once asked, the page
/// no longer offers it.
TEST(BuildingJourney, AMemberAsksTheAllianceForHelpWithTheStrongholdsWorkFromItsPage) {
    Journey journey;
    ASSERT_TRUE(journey.reachGame());
    TestClient& client = journey.client;
    Screen& screen = journey.screen;
    ASSERT_TRUE(foundAlliance(client, screen, "Night Owls", "OWL"));
    closeAllNavDocuments();
    ASSERT_TRUE(client.settle());
    Popup::CloseAll();

    BuildingUtils::Upgrade(upgradeOf(1), {}, BuildingUtils::GetDefaultUpgradeCallbacks(upgradeOf(1)));
    ASSERT_TRUE(client.runUntil([] { return !at(1)->_expected() && at(1)->isInAction(); }));
    Popup::CloseAll();
    CityScene::GetInstance()->clickTarget(1);
    ASSERT_TRUE(client.runUntil([&] { return screen.isVisible("help_btn"); }));
    EXPECT_EQ(screen.text("help_btn"), localize("building_ask_help"));
    EXPECT_EQ(screen.text("work_title"), localize("building_work_upgrade"));
    ASSERT_TRUE(client.advanceUntil([&] { return screen.isUncovered("help_btn"); }, 2));
    screen.shoot("stronghold_ask_help");
    screen.tap("help_btn");
    const std::string mark = AllianceUtils::formatHelpKey(g_kBuildingHelp, 1);
    ASSERT_TRUE(client.runUntil([&] {
        const auto found = City::current()->user_helps.find(mark);
        return found != City::current()->user_helps.end() && found->second == mark;
    })) << "the sandbox took the request";
    EXPECT_TRUE(client.runUntil([&] { return !screen.isVisible("help_btn"); })) << "help is asked once";
    EXPECT_TRUE(screen.isVisible("speedup_btn"));
}

/// The far field plot takes a shovel as well as a sickle: its popup lists both with what the player holds, offers the
/// unlock only while both are at hand, and the sandbox takes both.
TEST(BuildingJourney, AFieldPlotThatTakesTwoItemsListsBothAndOpensOnlyWithBoth) {
    constexpr int kPlot = 30;
    Journey journey;
    ASSERT_TRUE(journey.reachGame());
    TestClient& client = journey.client;
    Screen& screen = journey.screen;
    const std::int64_t user = User::current()->id();
    const FavorItem* shovel = FavorItem::GetByUID("pi_hephaestus_shovel");
    const FavorItem* sickle = FavorItem::GetByUID("pi_hephaestus_sickle");
    const auto holdSickles = [&](int count) {
        journey.sandbox.setRecords(user,
                                   {{"EmpireInventory", {{std::to_string(sickle->id()), {{"item_count", count}}}}}});
        ASSERT_TRUE(client.runUntil([&] { return sickle->getCount() == count; }));
    };
    const auto openPopup = [&] {
        return client.runUntil([&] {
            if (screen.isOpen(BuildingPopups::kUnlockPlot))
                return true;
            CityScene::GetInstance()->moveToTarget(kPlot, 0);
            client.frame();
            tapSlot(client, kPlot);
            client.advance(0.5);
            return false;
        });
    };
    ASSERT_TRUE(client.runUntil([&] { return shovel->getCount() == 1; }));
    ASSERT_NO_FATAL_FAILURE(holdSickles(0));

    ASSERT_TRUE(openPopup());
    EXPECT_EQ(screen.text("title"), "Unlock Rural Plot");
    EXPECT_EQ(screen.text("description"), "These open one more plot in the fields.");
    const std::string needs = screen.text("needs");
    for (const FavorItem* item : {shovel, sickle})
        EXPECT_NE(needs.find(item->localizedName()), std::string::npos) << needs;
    EXPECT_TRUE(screen.hasClass(BuildingPopups::kUnlockButton, "disabled")) << "the sickle is missing";
    screen.shoot("plot_two_items_missing");
    screen.tap(BuildingPopups::kUnlockButton);
    client.advance(0.5);
    EXPECT_TRUE(BuildingSlot::Get(kPlot)->isExtraSlotLocked());
    screen.tap("cancel");
    ASSERT_TRUE(client.runUntil([&] { return !screen.isOpen(BuildingPopups::kUnlockPlot); }));

    ASSERT_NO_FATAL_FAILURE(holdSickles(1));
    ASSERT_TRUE(openPopup());
    EXPECT_FALSE(screen.hasClass(BuildingPopups::kUnlockButton, "disabled"));
    screen.shoot("plot_two_items");
    screen.tap(BuildingPopups::kUnlockButton);
    ASSERT_TRUE(client.runUntil([] { return !BuildingSlot::Get(kPlot)->isExtraSlotLocked(); }));
    EXPECT_TRUE(client.runUntil([&] { return shovel->getCount() == 0 && sickle->getCount() == 0; }))
        << "the sandbox takes both";
}

/// A war academy's information lists, level by level, only the bonuses that the academy's kind shows, up to the level
/// after its own.
TEST(BuildingJourney, AWarAcademysInformationListsTheTroopCapacityOfItsLevels) {
    Journey journey;
    ASSERT_TRUE(journey.reachGame());
    TestClient& client = journey.client;
    constexpr int kSlot = 12;
    BuildingUtils::UpgradeNow(upgradeOf(1), {{"cur_favor", 1}});
    ASSERT_TRUE(client.runUntil([] { return at(1)->getLevel() == 2 && !at(1)->inInstantAction(); }));
    BuildingUtils::BuildNow(BuildingUtils::GetCityBuildingContext(
                                {.uid = "building_c_urban_waracademy", .slot_id = kSlot}, BuildingUtils::kBuild),
                            {{"cur_favor", 1}});
    ASSERT_TRUE(client.runUntil([] { return at(kSlot) && at(kSlot)->isValid() && !at(kSlot)->inInstantAction(); }));
    EXPECT_EQ(at(kSlot)->getLevel(), 1);
    ASSERT_TRUE(client.settle());
    Popup::CloseAll();

    CityScene::GetInstance()->moveToTarget(kSlot, 0);
    client.advance(0.4);
    tapSlot(client, kSlot);
    ASSERT_TRUE(client.advanceUntil([&] { return journey.screen.isVisible("info_btn"); }, 3))
        << testing::PrintToString(journey.screen.documents());
    journey.screen.tap("info_btn");
    ASSERT_TRUE(client.runUntil([&] { return journey.screen.isOpen("build_dynamic_information_popup.rml"); }));
    client.frames(3);
    const std::string levels = journey.screen.text("popup_frame");
    EXPECT_NE(levels.find("Troop Capacity"), std::string::npos) << levels;
    EXPECT_NE(levels.find("500"), std::string::npos) << levels;
    EXPECT_NE(levels.find("1,000"), std::string::npos) << "the next level" << levels;
    EXPECT_EQ(levels.find("1,500"), std::string::npos) << "no level beyond the next" << levels;
    EXPECT_EQ(levels.find("Power"), std::string::npos) << "only the kind's own bonuses" << levels;
    journey.screen.shoot("war_academy_information");
}

/// Short of wood, a new embassy is bought with what it lacks from its page. When the kingdom fails that purchase the
/// plot is empty again and nothing was taken; the next try stands the embassy at once.
TEST(BuildingJourney, AnEmbassyBoughtWithWhatItLacksLeavesThePlotEmptyWhenTheKingdomFails) {
    Journey journey;
    ASSERT_TRUE(journey.reachGame());
    TestClient& client = journey.client;
    Screen& screen = journey.screen;
    constexpr int kSlot = 12;
    journey.sandbox.setRecords(User::current()->id(), {{"CityResource", {{"1.2", {{"amount", 0}}}}}});
    ASSERT_TRUE(client.runUntil([] { return City::current()->getResourceByUID("cur_wood") < 1; }));
    ASSERT_TRUE(client.settle());
    Popup::CloseAll();
    const double favor = Currency::GetByUID("cur_favor")->getCount();
    const auto purchases = [&] { return std::ranges::count(journey.sandbox.requests(), "city/build_now"); };
    const auto asked = purchases();

    const auto openEmbassyPage = [&] {
        closeAllNavDocuments();
        CityScene::GetInstance()->moveToTarget(kSlot, 0);
        client.advance(0.4);
        tapSlot(client, kSlot);
        if (!client.advanceUntil([&] { return screen.isVisible("building_c_urban_embassy"); }, 3))
            return false;
        screen.tap("building_c_urban_embassy");
        return client.advanceUntil([&] { return screen.isVisible("instant_btn"); }, 3);
    };
    const auto buy = [&] {
        screen.tap("instant_btn");
        // A purchase may ask first what it costs.
        (void)client.advanceUntil([&] { return screen.isOpen("msg_popup.rml") || purchases() > asked; }, 2);
        if (screen.isOpen("msg_popup.rml"))
            screen.tap("ok");
    };
    ASSERT_TRUE(openEmbassyPage()) << testing::PrintToString(screen.documents());
    EXPECT_TRUE(screen.isOpen("build_new_building_page.rml"));
    screen.shoot("embassy_buy_missing");
    journey.sandbox.fail({.match = "city/build_now", .count = 1});
    buy();
    ASSERT_TRUE(client.runUntil([&] { return purchases() == asked + 1; }));
    ASSERT_TRUE(client.settle());
    client.advance(1);
    EXPECT_TRUE(!at(kSlot) || !at(kSlot)->isValid() || at(kSlot)->getLevel() == 0)
        << "the embassy that the kingdom did not give is taken back";
    EXPECT_EQ(Currency::GetByUID("cur_favor")->getCount(), favor);
    Popup::CloseAll();

    ASSERT_TRUE(openEmbassyPage()) << testing::PrintToString(screen.documents());
    buy();
    ASSERT_TRUE(client.runUntil([] { return at(kSlot) && at(kSlot)->isValid() && at(kSlot)->getLevel() == 1; }));
    EXPECT_TRUE(client.runUntil([] { return !at(kSlot)->inInstantAction() && !at(kSlot)->isInProgress(); }))
        << "bought outright";
    EXPECT_EQ(at(kSlot)->uid(), "building_c_urban_embassy");
    EXPECT_LT(Currency::GetByUID("cur_favor")->getCount(), favor);
    EXPECT_EQ(purchases(), asked + 2);
}

/// The embassy's second level takes a stone column, which no store sells yet: its upgrade page lists the column with a
/// button that tells where columns come from, and the upgrade waits.
TEST(BuildingJourney, AnEmbassyLevelThatTakesAStoneColumnTellsWhereColumnsComeFrom) {
    Journey journey;
    ASSERT_TRUE(journey.reachGame());
    TestClient& client = journey.client;
    Screen& screen = journey.screen;
    constexpr int kSlot = 12;
    BuildingUtils::UpgradeNow(upgradeOf(1), {{"cur_favor", 1}});
    ASSERT_TRUE(client.runUntil([] { return at(1)->getLevel() == 2 && !at(1)->inInstantAction(); }));
    BuildingUtils::BuildNow(BuildingUtils::GetCityBuildingContext({.uid = "building_c_urban_embassy", .slot_id = kSlot},
                                                                  BuildingUtils::kBuild),
                            {{"cur_favor", 1}});
    ASSERT_TRUE(client.runUntil([] { return at(kSlot) && at(kSlot)->isValid() && !at(kSlot)->inInstantAction(); }));
    ASSERT_TRUE(client.settle());
    Popup::CloseAll();

    CityScene::GetInstance()->moveToTarget(kSlot, 0);
    client.advance(0.4);
    tapSlot(client, kSlot);
    ASSERT_TRUE(client.advanceUntil([&] { return screen.isVisible("upgrade_btn"); }, 3))
        << testing::PrintToString(screen.documents());
    screen.tap("upgrade_btn");
    const FavorItem* column = FavorItem::GetByUID("pi_stone_column");
    ASSERT_TRUE(column);
    const std::string button = "right_btn_" + std::to_string(column->id());
    ASSERT_TRUE(client.advanceUntil([&] { return screen.isVisible(button); }, 3))
        << testing::PrintToString(screen.documents());
    EXPECT_TRUE(screen.hasClass("upgrade_btn", "disabled")) << "the column is missing";
    ASSERT_TRUE(client.advanceUntil([&] { return screen.isUncovered(button); }, 2));
    screen.shoot("embassy_stone_column");
    screen.tap(button);
    ASSERT_TRUE(client.advanceUntil([&] { return screen.isOpen("msg_popup.rml"); }, 2));
    EXPECT_EQ(screen.text("title"), "Not on sale yet");
    const std::string told = screen.text("description") + " " + screen.text("description_2");
    EXPECT_NE(told.find("This upgrade takes Stone Column."), std::string::npos) << told;
    EXPECT_NE(told.find("Look for Stone Column among the rewards of events."), std::string::npos) << told;
    screen.shoot("embassy_stone_column_told");
    EXPECT_EQ(at(kSlot)->getLevel(), 1);
}

/// The war academy's third level takes a drill standard, which no store sells on its own: its upgrade page offers the
/// bundle that holds one, and once the standard is held the upgrade begins and takes it.
TEST(BuildingJourney, AWarAcademyLevelThatTakesADrillStandardOffersTheBundleThatHoldsOne) {
    Journey journey;
    ASSERT_TRUE(journey.reachGame());
    TestClient& client = journey.client;
    Screen& screen = journey.screen;
    constexpr int kSlot = 12;
    const std::int64_t user = User::current()->id();
    journey.sandbox.setRecords(
        user, {{"building",
                {{"1.1", {{"level", 4}}},
                 {"1." + std::to_string(kSlot), {{"building_id", 47}, {"level", 2}, {"unlock_time", 0}}}}}});
    ASSERT_TRUE(client.runUntil([] { return at(1)->getLevel() == 4 && at(kSlot) && at(kSlot)->getLevel() == 2; }));
    ASSERT_TRUE(client.settle());
    Popup::CloseAll();

    const FavorItem* standard = FavorItem::GetByUID("pi_drill_standard");
    ASSERT_TRUE(standard);
    const std::string button = "right_btn_" + std::to_string(standard->id());
    const auto openUpgrade = [&] {
        closeAllNavDocuments();
        CityScene::GetInstance()->moveToTarget(kSlot, 0);
        client.advance(0.4);
        tapSlot(client, kSlot);
        return client.advanceUntil([&] { return screen.isVisible("upgrade_btn"); }, 3);
    };
    ASSERT_TRUE(openUpgrade()) << testing::PrintToString(screen.documents());
    screen.tap("upgrade_btn");
    ASSERT_TRUE(client.advanceUntil([&] { return screen.isVisible(button); }, 3))
        << testing::PrintToString(screen.documents());
    EXPECT_TRUE(screen.hasClass(button, "gold_btn")) << "sold in bundles only";
    EXPECT_TRUE(screen.hasClass("upgrade_btn", "disabled")) << "the standard is missing";
    ASSERT_TRUE(client.advanceUntil([&] { return screen.isUncovered(button); }, 2));
    screen.shoot("war_academy_drill_standard");
    screen.tap(button);
    ASSERT_TRUE(client.runUntil([&] { return screen.isOpen("gold_store_page.rml"); }))
        << testing::PrintToString(screen.documents());
    EXPECT_EQ(GoldStoreScene::getParams()["scroll_to_sale"_k].integer64(), 9019) << "the drill yard bundle";
    // Where the store searches sales by what they hold, the same button finds the bundle by the standard.
    const auto leaveStore = [&] {
        for (int back = 0; back < 4 && screen.isOpen("gold_store_page.rml"); ++back) {
            screen.pressBack();
            (void)client.runUntil([&] { return !screen.isOpen("gold_store_page.rml"); });
        }
    };
    leaveStore();
    journey.sandbox.setRecords(user,
                               {{"GameFeatureCohort", {{"Global", {{"StoreFrontSearchFeature", serverTime() - 1}}}}}});
    ASSERT_TRUE(client.runUntil([] { return GameFeatureProvince::isActive("StoreFrontSearchFeature"); }));
    ASSERT_TRUE(client.settle());
    Popup::CloseAll();
    ASSERT_TRUE(openUpgrade());
    screen.tap("upgrade_btn");
    ASSERT_TRUE(client.advanceUntil([&] { return screen.isVisible(button) && screen.isUncovered(button); }, 3));
    screen.tap(button);
    ASSERT_TRUE(client.runUntil([&] { return screen.isOpen("gold_store_page.rml"); }))
        << testing::PrintToString(screen.documents());
    EXPECT_EQ(GoldStoreScene::getParams()["scroll_to_sale"_k].integer64(), 9019) << "found by the standard";
    // The player buys the bundle through the test store, and the standard arrives with it.
    const auto inCard = [&](std::string_view id) -> Ref<rml::Element> {
        const Ref<rml::Element> cell = screen.find("sale_9019");
        for (const Ref<rml::Element>& frame :
             cell ? cell->GetElementsByTagName("iframe") : std::vector<Ref<rml::Element>>())
            if (const Ref<rml::Document> document = frame->GetContentDocument())
                if (Ref<rml::Element> found = document->GetElementById(id))
                    return found;
        return nullptr;
    };
    const auto buy = [&] { return inCard("buy_button"); };
    ASSERT_TRUE(client.runUntil([&] { return bool(buy()); }));
    // The kingdom sends the card's own touches with the offer: a dedication in its colour and a stronger value line.
    const Ref<rml::Element> dedication = inCard("sale_dedication");
    ASSERT_TRUE(dedication);
    EXPECT_EQ(dedication->GetInnerRML().str(), "Stitched for the drill yard of " + Empire::current()->getName());
    EXPECT_EQ(dedication->GetAttribute("style"), "color: #8a5a12;");
    EXPECT_TRUE(inCard("gold_value")->IsClassSet("sale_line_strong"));
    client.frames(3);
    screen.shoot("war_academy_drill_bundle");
    buy()->Click();
    ASSERT_TRUE(client.runUntil([] { return bool(gfx::Alert::Top()); }));
    gfx::Alert::Top()->dismiss(gfx::AlertResult::Confirm);
    ASSERT_TRUE(client.runUntil([&] { return standard->getCount() == 1; }));
    leaveStore();
    ASSERT_TRUE(client.settle());
    Popup::CloseAll();
    ASSERT_TRUE(openUpgrade());
    screen.tap("upgrade_btn");
    ASSERT_TRUE(client.advanceUntil([&] { return screen.isOpen("build_upgrade_page.rml"); }, 3));
    ASSERT_TRUE(client.runUntil([&] { return !screen.hasClass("upgrade_btn", "disabled"); }))
        << screen.text("requirements");
    EXPECT_FALSE(screen.isVisible(button)) << "the standard is held";
    screen.tap("upgrade_btn");
    ASSERT_TRUE(client.runUntil([] { return at(kSlot)->isInProgress(); }));
    EXPECT_TRUE(client.runUntil([&] { return standard->getCount() == 0; })) << "the work takes the standard";
}

/// The war academy's second level asks first, with its banner: what the level gives and that the troop capacity stays
/// as it is until the work is done. Cancel starts nothing; Yes starts the work, and the capacity waits for its end.
TEST(BuildingJourney, TheWarAcademysSecondLevelAsksFirstWithItsBanner) {
    Journey journey;
    ASSERT_TRUE(journey.reachGame());
    TestClient& client = journey.client;
    Screen& screen = journey.screen;
    constexpr int kSlot = 12;
    BuildingUtils::UpgradeNow(upgradeOf(1), {{"cur_favor", 1}});
    ASSERT_TRUE(client.runUntil([] { return at(1)->getLevel() == 2 && !at(1)->inInstantAction(); }));
    BuildingUtils::BuildNow(BuildingUtils::GetCityBuildingContext(
                                {.uid = "building_c_urban_waracademy", .slot_id = kSlot}, BuildingUtils::kBuild),
                            {{"cur_favor", 1}});
    ASSERT_TRUE(client.runUntil([] { return at(kSlot) && at(kSlot)->isValid() && !at(kSlot)->inInstantAction(); }));
    journey.sandbox.setRecords(User::current()->id(), {{"building", {{"1.1", {{"level", 3}}}}}});
    ASSERT_TRUE(client.runUntil([] { return at(1)->getLevel() == 3; }));
    ASSERT_TRUE(client.settle());
    Popup::CloseAll();
    closeAllNavDocuments();
    ASSERT_TRUE(client.runUntil([] { return City::current()->getCityBonus("max_troop_count") == 500; }))
        << "the first level's capacity";

    const auto askToUpgrade = [&] {
        CityScene::GetInstance()->moveToTarget(kSlot, 0);
        client.advance(0.4);
        tapSlot(client, kSlot);
        ASSERT_TRUE(client.advanceUntil([&] { return screen.isVisible("upgrade_btn"); }, 3))
            << testing::PrintToString(screen.documents());
        screen.tap("upgrade_btn");
        ASSERT_TRUE(client.advanceUntil([&] { return screen.isOpen("build_upgrade_page.rml"); }, 3));
        ASSERT_TRUE(client.advanceUntil([&] { return screen.isUncovered("upgrade_btn"); }, 3));
        screen.tap("upgrade_btn");
        ASSERT_TRUE(client.advanceUntil([&] { return screen.isOpen(BuildingUICommon::kBannerWarning); }, 3))
            << testing::PrintToString(screen.documents());
    };
    ASSERT_NO_FATAL_FAILURE(askToUpgrade());
    EXPECT_EQ(screen.text("title"), "Raise the war academy");
    EXPECT_EQ(screen.text("description"), "Troop Capacity rises to 1,000 once the work is done.");
    EXPECT_EQ(screen.text("message"), "Until then it stays at 500. Go on?");
    client.frames(3);
    screen.shoot("war_academy_banner_warning");
    screen.tap("cancel");
    ASSERT_TRUE(client.advanceUntil([&] { return !screen.isOpen(BuildingUICommon::kBannerWarning); }, 3));
    client.advance(0.5);
    EXPECT_FALSE(at(kSlot)->isInProgress()) << "cancel starts nothing";

    closeAllNavDocuments();
    ASSERT_NO_FATAL_FAILURE(askToUpgrade());
    screen.tap("ok");
    ASSERT_TRUE(client.runUntil([] { return at(kSlot)->isInProgress(); })) << "yes starts the work";
    client.advance(1);
    EXPECT_EQ(City::current()->getCityBonus("max_troop_count"), 500) << "the capacity waits for the work's end";
}

/// While the kingdom keeps the farm's last level a surprise, the farm's page tells only that it waits for the next
/// stronghold: no figures, no costs, no Upgrade, and "???" for that level in the information; once the surprise is over
/// the level shows what it gives and takes.
TEST(BuildingJourney, AFarmLevelKeptASurpriseShowsOnlyWhatItWaitsFor) {
    Journey journey;
    ASSERT_TRUE(journey.reachGame());
    TestClient& client = journey.client;
    Screen& screen = journey.screen;
    constexpr int kFarm = 21;
    const std::int64_t user = User::current()->id();
    journey.sandbox.setRecords(user,
                               {{"building", {{"1.1", {{"level", 9}}}, {"1.21", {{"level", 9}}}}},
                                {"GameFeatureCohort", {{"Global", {{"FarmCropRotationTeaser", serverTime() - 1}}}}}});
    ASSERT_TRUE(client.runUntil([] {
        return at(kFarm)->getLevel() == 9 && at(1)->getLevel() == 9 &&
               GameFeatureProvince::isActive("FarmCropRotationTeaser");
    }));
    ASSERT_TRUE(client.settle());
    Popup::CloseAll();
    const auto openFarm = [&] {
        closeAllNavDocuments();
        client.advance(0.4);
        CityScene::GetInstance()->moveToTarget(kFarm, 0);
        client.advance(0.3);
        tapSlot(client, kFarm);
        tapSlot(client, kFarm);
        ASSERT_TRUE(client.advanceUntil([&] { return screen.isOpen("build_upgrade_page.rml"); }, 3))
            << testing::PrintToString(screen.documents());
        ASSERT_TRUE(client.settle());
    };
    ASSERT_NO_FATAL_FAILURE(openFarm());
    const std::string hidden = screen.text("requirements");
    EXPECT_EQ(hidden.rfind("Stronghold level 10", 0), 0u) << hidden;
    EXPECT_EQ(hidden.find("Wood"), std::string::npos) << "no costs while it is a surprise: " << hidden;
    EXPECT_EQ(screen.text("figures"), "") << "what the level gives stays hidden";
    EXPECT_TRUE(screen.hasClass("upgrade_btn", "disabled"));
    EXPECT_FALSE(screen.isVisible("build_price")) << "nor how long its work would take: " << screen.text("build_time");
    EXPECT_FALSE(screen.isVisible("instant_btn")) << "nor a price to finish it at once";
    client.frames(3);
    screen.shoot("farm_level_surprise");
    closeAllNavDocuments();
    client.advance(0.4);
    tapSlot(client, kFarm);
    ASSERT_TRUE(client.advanceUntil([&] { return screen.isVisible("info_btn"); }, 3))
        << testing::PrintToString(screen.documents());
    screen.tap("info_btn");
    ASSERT_TRUE(client.advanceUntil([&] { return bool(screen.find("popup_frame")); }, 3))
        << testing::PrintToString(screen.documents());
    client.frames(3);
    EXPECT_NE(screen.text("popup_frame").find("???"), std::string::npos) << screen.text("popup_frame");
    screen.shoot("farm_level_surprise_information");

    journey.sandbox.setRecords(user, {{"GameFeatureCohort", {{"Global", {{"FarmCropRotationTeaser", false}}}}}});
    ASSERT_TRUE(client.runUntil([] { return !GameFeatureProvince::isActive("FarmCropRotationTeaser"); }));
    ASSERT_NO_FATAL_FAILURE(openFarm());
    const std::string requirements = screen.text("requirements");
    EXPECT_NE(requirements.find("Stronghold level 10"), std::string::npos) << requirements;
    EXPECT_NE(requirements.find("Wood"), std::string::npos) << requirements;
    EXPECT_NE(screen.text("figures"), "");
    EXPECT_TRUE(screen.isVisible("build_price"));
    EXPECT_NE(screen.text("build_time"), "");
}

/// While the kingdom hides the levels that the city is not yet ready for, the farm's information ends with the next
/// level kept a surprise; once they are shown again, every level shows what it gives.
TEST(BuildingJourney, HiddenLevelsEndTheFarmsInformationWithTheNextOneKeptASurprise) {
    Journey journey;
    ASSERT_TRUE(journey.reachGame());
    TestClient& client = journey.client;
    Screen& screen = journey.screen;
    constexpr int kFarm = 21;
    const std::int64_t user = User::current()->id();
    // The farm's third level shows only once the stronghold stands at its third.
    journey.sandbox.setRecords(user,
                               {{"building", {{"1.21", {{"level", 2}}}}},
                                {"GameFeatureCohort", {{"Global", {{"BuildingOcclusionFeature", serverTime() - 1}}}}}});
    ASSERT_TRUE(client.runUntil(
        [] { return at(kFarm)->getLevel() == 2 && GameFeatureProvince::isActive("BuildingOcclusionFeature"); }));
    ASSERT_TRUE(client.settle());
    const auto information = [&] {
        Popup::CloseAll();
        closeAllNavDocuments();
        client.advance(0.4);
        CityScene::GetInstance()->moveToTarget(kFarm, 0);
        client.advance(0.3);
        tapSlot(client, kFarm);
        if (!client.advanceUntil([&] { return screen.isVisible("info_btn"); }, 3))
            return std::string("no page: ") + testing::PrintToString(screen.documents());
        screen.tap("info_btn");
        if (!client.advanceUntil([&] { return bool(screen.find("popup_frame")); }, 3))
            return std::string("no information: ") + testing::PrintToString(screen.documents());
        client.frames(3);
        return screen.text("popup_frame");
    };
    const std::string hidden = information();
    // The level table's last row is the third level, with each of its three figures hidden.
    EXPECT_TRUE(hidden.ends_with("3?????????")) << hidden;
    screen.shoot("farm_hidden_levels_information");

    journey.sandbox.setRecords(user, {{"GameFeatureCohort", {{"Global", {{"BuildingOcclusionFeature", false}}}}}});
    ASSERT_TRUE(client.runUntil([] { return !GameFeatureProvince::isActive("BuildingOcclusionFeature"); }));
    const std::string shown = information();
    EXPECT_EQ(shown.find("???"), std::string::npos) << shown;
}

/// Where the kingdom turns on the newer information and the page banners, the farm's information lists only the levels
/// about its own, up to the next, and its page carries a banner over its head.
TEST(BuildingJourney, TheNewerInformationListsTheLevelsAboutTheFarmsOwnAndItsPageCarriesABanner) {
    Journey journey;
    ASSERT_TRUE(journey.reachGame());
    TestClient& client = journey.client;
    Screen& screen = journey.screen;
    constexpr int kFarm = 21;
    const std::int64_t user = User::current()->id();
    journey.sandbox.setRecords(user, {{"building", {{"1.21", {{"level", 2}}}}}});
    ASSERT_TRUE(client.runUntil([] { return at(kFarm)->getLevel() == 2; }));
    ASSERT_TRUE(client.settle());
    const auto levelRows = [&]() -> int {
        Popup::CloseAll();
        closeAllNavDocuments();
        client.advance(0.4);
        CityScene::GetInstance()->moveToTarget(kFarm, 0);
        client.advance(0.3);
        tapSlot(client, kFarm);
        if (!client.advanceUntil([&] { return screen.isVisible("info_btn"); }, 3))
            return -1;
        screen.tap("info_btn");
        if (!client.advanceUntil([&] { return bool(screen.find("popup_frame")); }, 3))
            return -2;
        client.frames(3);
        // The head row names the columns.
        return static_cast<int>(screen.visibleWithClass("table_row").size()) - 1;
    };
    EXPECT_EQ(levelRows(), Building::GetByUID("building_c_rural_farm")->getMaxLevel()) << "every level, at first";

    journey.sandbox.setRecords(
        user,
        {{"GameFeatureCohort",
          {{"Global",
            {{"BuildingInfoRevampFeature", serverTime() - 1}, {"BuildingHeaderBannerFeature", serverTime() - 1}}}}}});
    ASSERT_TRUE(client.runUntil([] {
        return GameFeatureProvince::isActive("BuildingInfoRevampFeature") &&
               GameFeatureProvince::isActive("BuildingHeaderBannerFeature");
    }));
    EXPECT_EQ(levelRows(), 3) << "the first, the farm's own second, and the next";
    screen.shoot("farm_newer_information");

    Popup::CloseAll();
    closeAllNavDocuments();
    client.advance(0.4);
    tapSlot(client, kFarm);
    ASSERT_TRUE(client.advanceUntil([&] { return screen.isVisible("build_header_bg"); }, 3))
        << testing::PrintToString(screen.documents());
    EXPECT_EQ(screen.find("build_header_bg")->GetAttribute("src"), "building_hq_01_header.png");
    EXPECT_TRUE(gfx::TextureCache::GetInstance().exists("building_hq_01_header.png"))
        << "the banner is drawn as the placeholder";
    client.frames(3);
    screen.shoot("farm_page_banner");
}

/// The multi-level upgrade of the stronghold, open while the storehouse that holds it back is at work, offers its
/// levels as soon as the storehouse's work is done.
TEST(BuildingJourney, TheSeveralLevelsPopupOffersTheLevelsOnceTheBuildingThatHeldThemBackIsDone) {
    Journey journey;
    ASSERT_TRUE(journey.reachGame());
    TestClient& client = journey.client;
    Screen& screen = journey.screen;
    journey.sandbox.setRecords(User::current()->id(),
                               {{"building",
                                 {{"1.1", {{"level", 4}}},
                                  {"1.2", {{"building_id", 2}, {"level", 4}, {"unlock_time", 0}}},
                                  {"1.11", {{"building_id", 8}, {"level", 3}, {"unlock_time", 0}}}}},
                                {"CityResource",
                                 {{"1.1", {{"amount", 5'000 * 3600}}},
                                  {"1.2", {{"amount", 5'000 * 3600}}},
                                  {"1.3", {{"amount", 5'000 * 3600}}},
                                  {"1.4", {{"amount", 5'000 * 3600}}}}}});
    ASSERT_TRUE(client.runUntil([] {
        return at(1)->getLevel() == 4 && at(2)->getLevel() == 4 && at(11) && at(11)->getLevel() == 3 &&
               City::current()->getResourceByUID("cur_ore") >= 4'000;
    }));
    BuildingUtils::Upgrade(upgradeOf(11), {}, BuildingUtils::GetDefaultUpgradeCallbacks(upgradeOf(11)));
    ASSERT_TRUE(client.runUntil([] { return at(11)->isInProgress() && !at(11)->_expected(); }));
    ASSERT_TRUE(client.settle());
    Popup::CloseAll();
    BuildingUtils::ShowMultiUpgrade(1);
    ASSERT_TRUE(client.advanceUntil([&] { return screen.isVisible("redirect"); }, 2));
    EXPECT_EQ(screen.text("no_plan"), "Another building holds this one back.");
    EXPECT_FALSE(screen.isVisible("plan"));

    ASSERT_TRUE(at(11)->ends());
    journey.sandbox.advanceClockPast(*at(11)->ends());
    ASSERT_TRUE(client.runUntil([] { return at(11)->getLevel() == 4 && !at(11)->isInProgress(); }));
    ASSERT_TRUE(client.advanceUntil([&] { return screen.isVisible("plan"); }, 3)) << screen.text("no_plan");
    EXPECT_FALSE(screen.isVisible("redirect"));
    EXPECT_EQ(screen.text("levels").rfind("Level 4 to ", 0), 0u) << screen.text("levels");
    EXPECT_FALSE(screen.hasClass("ok", "disabled"));
    client.frames(3);
    screen.shoot("multi_upgrade_freed");

    // The levels' time is paid in speed-ups: without them the popup holds its Upgrade back, and gives it back with
    // them.
    Value none = Value::map();
    Value held = Value::map();
    for (const char* uid : {"pi_speedup_1m", "pi_speedup_5m", "pi_speedup_15m", "pi_speedup_60m", "pi_speedup_3h",
                            "pi_speedup_8h", "pi_speedup_24h", "pi_build_speedup_10m"}) {
        const FavorItem* item = FavorItem::GetByUID(uid);
        ASSERT_TRUE(item) << uid;
        none.set(Key(std::to_string(item->id())), {{"item_id", item->id()}, {"item_count", 0}});
        held.set(Key(std::to_string(item->id())), {{"item_id", item->id()}, {"item_count", item->getCount()}});
    }
    journey.sandbox.setRecords(User::current()->id(), {{"EmpireInventory", none}});
    ASSERT_TRUE(client.advanceUntil([&] { return screen.hasClass("ok", "disabled"); }, 3)) << screen.text("needs");
    journey.sandbox.setRecords(User::current()->id(), {{"EmpireInventory", held}});
    EXPECT_TRUE(client.advanceUntil([&] { return !screen.hasClass("ok", "disabled"); }, 3)) << screen.text("needs");
}

/// The altar's information lists, level by level, the blessings its higher levels give, and leaves out the two that
/// only mark its flame and the troops' defence it feeds.
TEST(BuildingJourney, TheAltarsInformationListsTheBlessingsOfItsHigherLevels) {
    Journey journey;
    ASSERT_TRUE(journey.reachGame());
    TestClient& client = journey.client;
    Screen& screen = journey.screen;
    constexpr int kAltar = 49;
    ASSERT_TRUE(client.runUntil([] { return at(kAltar) && at(kAltar)->uid() == "building_c_urban_altar"; }))
        << "a new city is given its altar";
    ASSERT_TRUE(client.settle());
    ASSERT_TRUE(client.runUntil([&] {
        if (screen.isVisible("info_btn") && screen.isOpen("build_altar_upgrade.rml"))
            return true;
        Popup::CloseAll();
        closeAllNavDocuments();
        CityScene::GetInstance()->moveToTarget(kAltar, 0);
        client.frame();
        tapSlot(client, kAltar);
        client.advance(0.5);
        return false;
    })) << testing::PrintToString(screen.documents());
    screen.tap("info_btn");
    ASSERT_TRUE(client.advanceUntil([&] { return bool(screen.find("popup_frame")); }, 3))
        << testing::PrintToString(screen.documents());
    client.frames(3);
    const std::string information = screen.text("popup_frame");
    // One row for each level, then the blessings that the second and third levels add.
    EXPECT_EQ(static_cast<int>(screen.visibleWithClass("table_row").size()) - 1,
              Building::GetByUID("building_c_urban_altar")->getMaxLevel())
        << information;
    const std::size_t second = information.find("Level 2");
    const std::size_t third = information.find("Level 3");
    ASSERT_NE(second, std::string::npos) << information;
    ASSERT_NE(third, std::string::npos) << information;
    EXPECT_NE(information.find("Altar Blessing Attack", second), std::string::npos) << information;
    EXPECT_NE(information.find("5%", second), std::string::npos) << information;
    EXPECT_NE(information.find("10%", third), std::string::npos) << information;
    for (const char* left : {"Troop Defence of the Altar", "Altar Lit"})
        EXPECT_EQ(information.find(left), std::string::npos) << left << ": " << information;
    screen.shoot("altar_information");
}

/// The archaeology lab has a plot of its own that opens with a blueprint. The city's build list marks it locked while
/// the player lacks one and ready to unlock once they hold it; a tap on its row offers it, the kingdom takes the
/// blueprint and opens the plot, and the list then offers the lab to build.
TEST(BuildingJourney, TheArchaeologyLabsPlotOpensFromTheBuildListWithItsBlueprint) {
    constexpr int kLabPlot = 94;
    constexpr int kTownPlot = 11;
    Journey journey;
    ASSERT_TRUE(journey.reachGame());
    TestClient& client = journey.client;
    Screen& screen = journey.screen;
    ASSERT_TRUE(client.settle());
    const std::string row = "slot_" + std::to_string(kLabPlot);
    // The player taps an empty town plot and turns to the list of the whole city.
    const auto cityList = [&] {
        Popup::CloseAll();
        closeAllNavDocuments();
        const bool opened = client.runUntil([&] {
            if (screen.isOpen("build_list.rml"))
                return true;
            CityScene::GetInstance()->moveToTarget(kTownPlot, 0);
            client.frame();
            tapSlot(client, kTownPlot);
            client.advance(0.5);
            return false;
        });
        if (!opened)
            return std::string("no list: ") + testing::PrintToString(screen.documents());
        screen.tap("city_tab");
        if (!client.advanceUntil([&] { return screen.isVisible(row); }, 3))
            return std::string("no row for the plot");
        return screen.text(row + "/state");
    };
    EXPECT_EQ(cityList(), "Locked");
    EXPECT_FALSE(screen.hasClass(row + "/state", "good"));
    EXPECT_EQ(screen.text(row + "/name"), "Archaeology Lab");

    const FavorItem& blueprint = *FavorItem::GetByUID("pi_archaeology_lab_blueprint");
    const std::string id = std::to_string(blueprint.id());
    journey.sandbox.setRecords(User::current()->id(),
                               {{"EmpireInventory", {{id, {{"item_id", blueprint.id()}, {"item_count", 1}}}}}});
    ASSERT_TRUE(client.runUntil([&] { return blueprint.getCount() == 1; }));
    EXPECT_EQ(cityList(), "Ready to unlock");
    EXPECT_TRUE(screen.hasClass(row + "/state", "good"));
    screen.shoot("archaeology_plot_ready");

    screen.tap(row);
    ASSERT_TRUE(client.advanceUntil([&] { return screen.isVisible(BuildingPopups::kUnlockButton); }, 3))
        << testing::PrintToString(screen.documents());
    EXPECT_EQ(screen.text("description"), "Use 1 x Archaeology Lab Blueprint to open the Archaeology Lab.");
    EXPECT_EQ(screen.text(BuildingPopups::kUnlockButton), "Unlock Archaeology Lab");
    screen.shoot("archaeology_plot_offered");
    screen.tap(BuildingPopups::kUnlockButton);
    ASSERT_TRUE(client.runUntil([] { return !BuildingSlot::Get(kLabPlot)->isExtraSlotLocked(); }))
        << "the kingdom opens the plot";
    EXPECT_EQ(blueprint.getCount(), 0) << "and takes the blueprint";
    EXPECT_EQ(
        journey.sandbox.savedPlayer(User::current()->id())["records"]["EmpireInventory"][id]["item_count"].integer(),
        0);
    EXPECT_EQ(cityList(), "Ready to build");
}

} // namespace
} // namespace veldrane
