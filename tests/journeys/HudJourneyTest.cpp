#include "game/buildings/actions/BuildingActions.h"
#include "game/buildings/model/SyncedBuilding.h"
#include "game/city/City.h"
#include "support/Journey.h"

#include <gtest/gtest.h>

namespace veldrane {
namespace {

TEST(HudJourney, ResourcesTickAndTheTimerBarFinishesAnUpgrade) {
    Journey journey;
    ASSERT_TRUE(journey.reachGame());
    Screen& screen = journey.screen;
    journey.client.advance(1);
    const std::string wood = screen.text("nav_cur_wood");
    journey.client.advance(4);
    EXPECT_NE(screen.text("nav_cur_wood"), wood);

    const Ref<SyncedBuilding> stronghold = City::current()->getBuildingAtSlot(1);
    const BuildingContext upgrade = BuildingUtils::GetCityBuildingContext(
        {.uid = stronghold->uid(), .slot_id = 1, .building = stronghold}, BuildingUtils::kUpgrade);
    BuildingUtils::Upgrade(upgrade, {}, BuildingUtils::GetDefaultUpgradeCallbacks(upgrade));
    ASSERT_TRUE(journey.client.runUntil([&] { return !stronghold->_expected(); }));
    journey.client.frame();
    screen.tap("timer_button_1");
    ASSERT_TRUE(journey.client.runUntil([&] { return stronghold->getLevel() == 2; }));
    EXPECT_EQ(screen.text("timer_button_1"), "Start");
}

} // namespace
} // namespace veldrane
