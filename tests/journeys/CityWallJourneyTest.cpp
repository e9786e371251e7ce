#include "base/Json.h"
#include "framework/data/User.h"
#include "framework/net/Net.h"
#include "game/buildings/screens/BuildingDocuments.h"
#include "game/city/City.h"
#include "game/city/defense/UserCityWall.h"
#include "game/items/currency/Currency.h"
#include "game/military/marches/Army.h"
#include "platform/app/ServerTime.h"
#include "support/Journey.h"
#include "support/Meetings.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace veldrane {
namespace {

constexpr double kPatience = TestClient::kPatience;
constexpr int kSpikePit = 7;
const std::string kSpikePitsKey = "1.7";

Ref<Army> onlyArmy() {
    const std::vector<Ref<Army>> armies = Army::GetAll();
    return armies.empty() ? nullptr : armies.front();
}

/// A raid that takes the city sets its wall on fire. The player puts the fire out and repairs the wall from the wall's
/// page, puts a hero on it, and, when a wall burns down, learns that the city has moved.
TEST(CityWallJourney, ARaidSetsTheWallOnFireWhichThePlayerPutsOutRepairsAndMansAndAFallenWallMovesTheCity) {
    Journey first;
    ASSERT_TRUE(first.reachGame());
    Journey second(first.sandbox);
    ASSERT_TRUE(second.reachGame());
    second.client.activate();
    const TileLocation secondCity = cityPlace();
    ASSERT_TRUE(seesCityOnTheMap(first, secondCity, 2));

    // The defender has sent every soldier away, so that the raid takes the city; only the wall's spike pits stand.
    Value empty = Value::map();
    for (const auto& [key, units] : first.sandbox.savedPlayer(2)["records"]["city_unit"].fields()) {
        if (key != kSpikePitsKey)
            empty.set(Key(key), {{"unit_count", 0}});
    }
    first.sandbox.setRecords(2, {{"city_unit", empty}});
    const Value pits = first.sandbox.savedPlayer(2)["records"]["city_unit"][kSpikePitsKey];
    ASSERT_GT(pits["unit_count"].number(), 0);
    setNewPlayerShield(first.sandbox, 2, false);
    ASSERT_TRUE(mapShowsShield(first, secondCity, false));
    // The way there takes two seconds of the kingdom's time, less than a loaded machine may take to follow the march:
    // the kingdom's time stands from the sending until the raid has landed.
    const double sentAt = first.sandbox.holdClock();
    ASSERT_GT(sendRaidFromTheFormation(first, secondCity), 0);
    ASSERT_TRUE(followsAMarch(first.client));
    first.sandbox.advanceClock(std::max(0.0, onlyArmy()->dest_time() - sentAt) + 1);
    ASSERT_TRUE(first.client.runUntil([] { return onlyArmy() && onlyArmy()->isReturning(); }, kPatience));
    first.sandbox.holdClock(false);
    setNewPlayerShield(first.sandbox, 2, true);

    second.client.activate();
    Screen& screen = second.screen;
    ASSERT_TRUE(second.client.runUntil([] { return UserCityWall::current() && UserCityWall::current()->isOnFire(); },
                                       kPatience));
    // The pits that fell lie broken at the wall, waiting for its salvage, beside those that the city began with.
    const Value pitsAfter = first.sandbox.savedPlayer(2)["records"]["city_unit"][kSpikePitsKey];
    const double broken = pitsAfter["injured_count"].number() - pits["injured_count"].number();
    EXPECT_GT(broken, 0);
    EXPECT_EQ(pitsAfter["unit_count"].number(), pits["unit_count"].number() - broken);
    EXPECT_TRUE(second.client.runUntil(
        [&] { return City::current()->countForInjuredUnit(kSpikePit) == pitsAfter["injured_count"].number(); },
        kPatience));
    BuildingDocuments::TryShow("building_u_wall", {}, {}, {{"skip_radial_menu", true}});
    ASSERT_TRUE(showsSoon(second.client, screen, "wall_defense_btn"));
    screen.tap("wall_defense_btn");
    ASSERT_TRUE(second.client.runUntil([&] { return screen.isOpen("v_wall_defense_popup.rml"); }, kPatience));
    second.client.frames(3);
    screen.shoot("wall_burning");
    EXPECT_EQ(screen.text("act"), "Extinguish");
    EXPECT_EQ(screen.text("cost"), "Putting out the fire costs 20 Gold.");

    // The fire goes out for its price, and the wall that it damaged is mended. The kingdom's time stands meanwhile, so
    // that the next fire falls in the same window of the fires' daily reset, whatever the hour.
    const double heldAt = first.sandbox.holdClock();
    const double gold = Currency::GetByUID("cur_favor")->getCount();
    screen.tap("act");
    ASSERT_TRUE(second.client.runUntil([] { return !UserCityWall::current()->isOnFire(); }, kPatience));
    EXPECT_TRUE(second.client.runUntil([&] { return Currency::GetByUID("cur_favor")->getCount() == gold - 20; }));
    ASSERT_TRUE(second.client.runUntil([&] { return screen.text("act") == "Repair"; }, kPatience));
    EXPECT_LT(UserCityWall::current()->currentHealth(), UserCityWall::current()->max_health());
    screen.tap("act");
    ASSERT_TRUE(second.client.runUntil(
        [] { return UserCityWall::current()->currentHealth() == UserCityWall::current()->max_health(); }, kPatience));
    EXPECT_TRUE(second.client.runUntil([&] { return !screen.isVisible("act"); }));

    // A second fire in the same window costs more to put out.
    first.sandbox.setRecords(2, {{"UserCityWall", {{"1", {{"fire_end_ts", heldAt + 600}}}}}});
    ASSERT_TRUE(second.client.runUntil([] { return UserCityWall::current()->isOnFire(); }, kPatience));
    ASSERT_TRUE(second.client.runUntil([&] { return screen.text("act") == "Extinguish"; }, kPatience));
    EXPECT_EQ(screen.text("cost"), "Putting out the fire costs 50 Gold.");
    const double goldBefore = Currency::GetByUID("cur_favor")->getCount();
    screen.tap("act");
    ASSERT_TRUE(second.client.runUntil([] { return !UserCityWall::current()->isOnFire(); }, kPatience));
    EXPECT_TRUE(second.client.runUntil([&] { return Currency::GetByUID("cur_favor")->getCount() == goldBefore - 50; }));
    first.sandbox.holdClock(false);

    // A hero takes the wall's first post, and leaves it again.
    EXPECT_EQ(screen.text("slot_hero"), "Empty");
    ASSERT_TRUE(screen.isUncovered("slot_button"));
    screen.tap("slot_button");
    ASSERT_TRUE(second.client.runUntil(
        [&] { return first.sandbox.savedPlayer(2)["records"]["UserCityWallSlot"]["11"]["hero_id"] == 1; }, kPatience));
    ASSERT_TRUE(second.client.runUntil([&] { return screen.text("slot_button") == "Remove"; }, kPatience));
    second.client.frames(3);
    screen.shoot("wall_defended");
    screen.tap("slot_button");
    ASSERT_TRUE(second.client.runUntil(
        [&] { return !first.sandbox.savedPlayer(2)["records"]["UserCityWallSlot"]["11"].isPresent(); }, kPatience));
    // The popup goes before the page is left, since a back press while it shows closes only the popup; the tap waits
    // for the post's answer to have redrawn the popup under it.
    ASSERT_TRUE(second.client.settle());
    screen.tap("dismiss");
    ASSERT_TRUE(second.client.runUntil([&] { return !screen.isOpen("v_wall_defense_popup.rml"); }, kPatience));
    ASSERT_TRUE(second.client.settle());
    screen.pressBack();
    ASSERT_TRUE(second.client.runUntil([&] { return !screen.isOpen("build_wall_upgrade.rml"); }, kPatience));

    // A wall that burns to the ground moves the city; the player signs for the notice and is told.
    const double now = serverTime();
    first.sandbox.setRecords(
        2, {{"UserCityWall", {{"1", {{"health", 2}, {"health_ts", now}, {"fire_end_ts", now + 600}}}}}});
    first.sandbox.advanceClock(20);
    ASSERT_TRUE(second.client.runUntil([&] { return screen.isOpen("banner_message_popup.rml"); }, kPatience))
        << testing::PrintToString(screen.documents());
    EXPECT_EQ(screen.text("title"), "Your Wall Has Fallen");
    ASSERT_TRUE(second.client.runUntil(
        [&] { return first.sandbox.savedPlayer(2)["notes"]["notices"].at(0)["signed"].truthy(); }, kPatience));
    EXPECT_NE(cityPlace().tile_id, secondCity.tile_id);
    EXPECT_FALSE(UserCityWall::current()->isOnFire());
    second.client.frames(3);
    screen.shoot("wall_fallen");
    screen.tap("ok");
}

/// A wall that burns to the ground while its player is away: the notice that the city has moved waits for the next
/// login, which tells it.
TEST(CityWallJourney, AWallThatFellWhileThePlayerWasAwayIsToldAtTheNextLogin) {
    Journey journey;
    ASSERT_TRUE(journey.reachGame());
    const std::int64_t user = User::current()->id();
    const auto notice = [&] { return journey.sandbox.savedPlayer(user)["notes"]["notices"].at(0); };
    const double now = serverTime();
    journey.sandbox.setRecords(
        user, {{"UserCityWall", {{"1", {{"health", 2}, {"health_ts", now}, {"fire_end_ts", now + 600}}}}}});
    // The kingdom moves the fire on only for a player whose real-time channel stands, and the channel's answer that
    // brought the fire is taken up, and the channel opened again, only while the client runs frames. From here the
    // client runs none until it starts again, so it never hears the notice.
    ASSERT_TRUE(journey.client.runUntil(
        [] { return UserCityWall::current() && UserCityWall::current()->isOnFire() && Net::isConnected(); }));
    ASSERT_TRUE(journey.client.settle());
    journey.sandbox.advanceClock(20);
    for (int tries = 0; tries < 100 && !notice().isPresent(); ++tries)
        journey.sandbox.advanceClock(1);
    ASSERT_TRUE(notice().isPresent()) << "the wall falls and the city moves";
    EXPECT_FALSE(notice()["signed"].truthy());

    journey.client.restart();
    ASSERT_TRUE(journey.reachGame());
    Screen& screen = journey.screen;
    ASSERT_TRUE(journey.client.runUntil([&] { return screen.isOpen("banner_message_popup.rml"); }, kPatience))
        << testing::PrintToString(screen.documents());
    EXPECT_EQ(screen.text("title"), "Your Wall Has Fallen");
    EXPECT_TRUE(notice()["signed"].truthy()) << "told once, at the login";
    EXPECT_EQ(std::ranges::count(journey.sandbox.requests(), "EventReceipt/sign_in"), 0)
        << "the notice came with the login, not as it happened";
    journey.client.frames(3);
    screen.shoot("wall_fallen_while_away");
    screen.tap("ok");
    EXPECT_TRUE(journey.client.runUntil([&] { return !screen.isOpen("banner_message_popup.rml"); }, kPatience));
}

} // namespace
} // namespace veldrane
