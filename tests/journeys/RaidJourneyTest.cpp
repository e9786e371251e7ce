#include "game/city/City.h"
#include "game/military/marches/Army.h"
#include "game/world/WorldMapTile.h"
#include "game/world/WorldScene.h"
#include "support/Journey.h"
#include "support/Meetings.h"

#include <gtest/gtest.h>

namespace veldrane {
namespace {

Ref<Army> onlyArmy() {
    const std::vector<Ref<Army>> armies = Army::GetAll();
    return armies.empty() ? nullptr : armies.front();
}

/// One player raids the other's city through the formation screen; both see the march, the battle's outcome and the
/// troops that it cost them, and the raiders come home.
TEST(RaidJourneyTest, OnePlayerRaidsTheOthersCityAndBothSeeWhatItCost) {
    Journey first;
    ASSERT_TRUE(first.reachGame());
    Journey second(first.sandbox);
    ASSERT_TRUE(second.reachGame());
    first.client.activate();
    const TileLocation firstCity = cityPlace();
    second.client.activate();
    const TileLocation secondCity = cityPlace();
    const double defendersBefore = City::current()->countForUnit(1);
    ASSERT_GT(defendersBefore, 0);
    ASSERT_TRUE(seesCityOnTheMap(second, firstCity, 1));
    ASSERT_TRUE(seesCityOnTheMap(first, secondCity, 2));

    // The first player forms the raid and sends it, once the second is no longer under a new player's shield. The way
    // there and the way home take two seconds each of the kingdom's time, less than a loaded machine may take to show
    // the defender its side: the kingdom's time stands from the sending until the raiders are home, and moves only as
    // the journey says.
    setNewPlayerShield(first.sandbox, 2, false);
    first.client.activate();
    const double raidersBefore = City::current()->countForUnit(1);
    const double sentAt = first.sandbox.holdClock();
    const double sent = sendRaidFromTheFormation(first, secondCity);
    ASSERT_GT(sent, 0);
    ASSERT_TRUE(followsAMarch(first.client));
    EXPECT_EQ(City::current()->countForUnit(1), raidersBefore - sent);

    // The defender sees it coming.
    second.client.activate();
    ASSERT_TRUE(second.client.runUntil([] { return !WorldScene::GetInstance()->getArmiesFromUser(1).empty(); }));

    // It arrives and fights.
    first.client.activate();
    const double landed = first.sandbox.advanceClock(std::max(0.0, onlyArmy()->dest_time() - sentAt) + 1);
    ASSERT_TRUE(first.client.runUntil([] { return onlyArmy() && onlyArmy()->isReturning(); }));
    const std::string outcome = onlyArmy()->text("outcome"_k);
    EXPECT_TRUE(Army::IsBattleOutcome(outcome)) << outcome;
    // The defender is new again from here on.
    setNewPlayerShield(first.sandbox, 2, true);

    second.client.activate();
    EXPECT_TRUE(second.client.runUntil([&] { return City::current()->countForUnit(1) < defendersBefore; }));
    const bool won = outcome == "victory" || outcome == "total_victory";
    EXPECT_TRUE(second.client.runUntil(
        [&] {
            const Ref<WorldMapTile> home = WorldScene::GetInstance()->getWorldTileById(
                secondCity.province_id, secondCity.chunk_id, secondCity.tile_id);
            return home && home->data.integer("last_state"_k) == (won ? 3 : 2);
        },
        30));

    // The raiders that are left come home, and the march is gone.
    first.client.activate();
    ASSERT_TRUE(onlyArmy()) << "the raiders' march home";
    first.sandbox.advanceClock(std::max(0.0, onlyArmy()->dest_time() - landed) + 1);
    ASSERT_TRUE(first.client.runUntil([] { return !onlyArmy(); }));
    first.sandbox.holdClock(false);
    const double home = City::current()->countForUnit(1);
    EXPECT_GT(home, raidersBefore - sent);
    EXPECT_LE(home, raidersBefore);
}

} // namespace
} // namespace veldrane
