#include "framework/data/User.h"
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

TEST(HudJourney, ANewMiniBlogPostIsShownOnceInTheCity) {
    Journey journey;
    ASSERT_TRUE(journey.reachGame());
    Screen& screen = journey.screen;
    journey.client.advance(5);
    EXPECT_FALSE(screen.isOpen("v_mini_blog.rml")) << "a player who has just come in is met by no popup";

    const std::int64_t user = User::current()->id();
    journey.sandbox.pushEvent(user, "EVENT_BLOG_UPDATED",
                              {{"add", Value::list({Value::list({103, "en", 0, "mini_blog_short"})})}});
    ASSERT_TRUE(journey.client.runUntil([&] { return screen.isOpen("v_mini_blog.rml"); }))
        << "after the spread of the user id's seconds";
    EXPECT_EQ(screen.text("blog_title"), "The Harvest Fair opens");
    ASSERT_TRUE(journey.client.runUntil([&] {
        return journey.sandbox.savedPlayer(user)["notes"]["mini_blog_seen"].size() == 1;
    })) << "the server hears that it was shown";
    ASSERT_TRUE(journey.client.runUntil([&] { return screen.isUncovered("close_button"); }))
        << testing::PrintToString(screen.documents());
    screen.shoot("mini_blog");
    screen.tap("close_button");
    ASSERT_TRUE(journey.client.settle());
    EXPECT_FALSE(screen.isOpen("v_mini_blog.rml"));
}

} // namespace
} // namespace veldrane
