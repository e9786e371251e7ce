/*
 * Checks how a stronghold's level picks its fuel teleport band, when the daily free use and the
 * cooldown apply, and how bonuses round cost and time. Each test starts its own client and player,
 * then defines the sheet rows and synced records that the static lookups read.
 */
#include "game/world/provinces/teleport/FuelTeleport.h"
#include "game/city/City.h"
#include "platform/app/ServerTime.h"
#include "support/PlainPlayer.h"
#include "support/Records.h"
#include "support/TestClient.h"

#include <gtest/gtest.h>

namespace veldrane {
namespace {

TEST(FuelTeleportTest, TheBandOfTheStrongholdAndTheDailyFreeUse) {
    TestClient client({.game = true});
    syncPlainPlayer();
    defineSheet("FuelTeleport", R"([{"id": 1, "uid": "ft_0", "stronghold_level": 0, "speedup_tier": "t0"},
                                    {"id": 2, "uid": "ft_1", "stronghold_level": 1, "speedup_tier": "t1"},
                                    {"id": 3, "uid": "ft_10", "stronghold_level": 10, "speedup_tier": "t10"},
                                    {"id": 4, "uid": "ft_20", "stronghold_level": 20, "speedup_tier": "t20"}])");
    // The band with the highest level not above the given one wins: 15 lies between 10 and 20 and
    // gets ft_10, while 20 reaches ft_20 exactly.
    EXPECT_EQ(FuelTeleport::GetForLevel(15)->uid(), "ft_10");
    EXPECT_EQ(FuelTeleport::GetForLevel(20)->uid(), "ft_20");
    EXPECT_FALSE(FuelTeleport::GetForLevel(0)) << "a band at level 0 never counts";
    EXPECT_FALSE(FuelTeleport::GetCurrent()) << "no stronghold yet";
    syncBuilding(1, "building_u_stronghold", 12);
    EXPECT_EQ(FuelTeleport::GetCurrent()->uid(), "ft_10");
    // The band lists a single tier, so even an argument of 99 gives t10.
    EXPECT_EQ(FuelTeleport::GetCurrent()->getMaxSpeedupTier(99), "t10");
    EXPECT_EQ(FuelTeleport::GetCurrent()->getItemSpeedupTiers().size(), 1u);

    const double now = serverTime();
    // With both ends set to this very moment, neither state holds: the free use needs the time to
    // be past its end, and the cooldown needs it to be before.
    syncRecord("CityFuelTeleport", "1", {{"free_end_time", now}, {"cooldown_end_time", now}});
    const Ref<CityFuelTeleport> state = CityFuelTeleport::current();
    ASSERT_TRUE(state);
    EXPECT_FALSE(state->hasDailyFree()) << "not yet at the exact end";
    EXPECT_FALSE(state->isInCooldown());
    client.advance(1);
    EXPECT_TRUE(state->hasDailyFree());
    // A record without times counts as free to use and not cooling down.
    syncRecord("CityFuelTeleport", "2", {});
    EXPECT_EQ(CityFuelTeleport::current().get(), state.get()) << "the first record stays current";
    EXPECT_TRUE(CityFuelTeleport::Get(2)->hasDailyFree());
    EXPECT_FALSE(CityFuelTeleport::Get(2)->isInCooldown());
}

TEST(FuelTeleportTest, CostRoundsDownAndTimeRoundsUp) {
    TestClient client({.game = true});
    syncPlainPlayer();
    defineSheet("FuelTeleport", R"([{"id": 1, "uid": "ft_1", "stronghold_level": 1, "speedup_tier": "none"}])");
    defineRow("NamedBonus", {{"uid", "fuel_cheap"}, {"target", "fuel_teleport_cost"}, {"formula", "percentage"}});
    defineRow("NamedBonus", {{"uid", "fuel_quick"}, {"target", "fuel_teleport_time"}, {"formula", "percentage"}});
    // The values are chosen to catch rounding to the nearest number: 84.6 would become 85 and 84.2
    // would become 84, the reverse of what is expected below.
    syncCityBonuses({{"fuel_cheap", -0.154}, {"fuel_quick", -0.158}});
    const Ref<City> city = City::current();
    EXPECT_EQ(FuelTeleportCostTarget::ApplyBonuses(*city, "cur_food", 100), 84) << "84.6 rounds down";
    EXPECT_EQ(FuelTeleportTimeTarget::ApplyBonuses(*city, 100, *FuelTeleport::Get(1)), 85) << "84.2 rounds up";
    // The resource name loses its cur_ prefix, and an item such as pi_x reports currency tier 0.
    EXPECT_EQ(FuelTeleportCostTarget::GetParams("cur_food")["resource"_k], "food");
    EXPECT_EQ(FuelTeleportCostTarget::GetParams("pi_x")["currency_tier"_k].integer(), 0);
}

} // namespace
} // namespace veldrane
