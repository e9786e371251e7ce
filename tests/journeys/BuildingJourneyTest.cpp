#include "framework/ui/widgets/Popup.h"
#include "game/buildings/actions/BuildingActions.h"
#include "game/buildings/actions/DynamicBuilding.h"
#include "game/buildings/model/BuildingSlot.h"
#include "game/buildings/model/ExtraBuildingSlot.h"
#include "game/buildings/model/SyncedBuilding.h"
#include "game/buildings/screens/CityBuildingViewModel.h"
#include "game/city/City.h"
#include "game/cityscene/CityScene.h"
#include "game/items/catalogue/FavorItem.h"
#include "support/Journey.h"

#include <gtest/gtest.h>

namespace veldrane {
namespace {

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

    Popup::CloseAll();
    BuildingUtils::ShowMultiUpgrade(1);
    client.frames(2);
    journey.screen.tap("ok");
    ASSERT_TRUE(client.runUntil([] { return at(1)->getLevel() == 4; }));
    EXPECT_EQ(at(2)->getLevel(), 3);
    EXPECT_EQ(at(23)->getLevel(), 2);
}

TEST(BuildingJourney, ABuildingIsBoughtOutrightMovedAndDemolished) {
    Journey journey;
    ASSERT_TRUE(journey.reachGame());
    TestClient& client = journey.client;
    const auto press = [&](std::string_view id) {
        client.advance(0.5);
        journey.screen.tap(id);
    };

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

TEST(BuildingJourney, ANewPlayersCemeteryOpensTheGraveyard) {
    Journey journey;
    ASSERT_TRUE(journey.reachGame());
    TestClient& client = journey.client;
    ASSERT_TRUE(client.runUntil([] { return at(4) && at(4)->uid() == "building_u_cemetery"; }));
    ASSERT_TRUE(client.runUntil([] { return City::current()->getCityBonus("unlock_graveyard") >= 1; }));

    CityScene::GetInstance()->clickTarget(4);
    ASSERT_TRUE(client.runUntil([&] { return journey.screen.isVisible("graveyard_desc"); }));
    EXPECT_FALSE(journey.screen.isVisible("more_heroes"));
}

} // namespace
} // namespace veldrane
