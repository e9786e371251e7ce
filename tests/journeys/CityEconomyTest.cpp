#include "game/buildings/model/Building.h"
#include "game/city/City.h"
#include "game/city/Empire.h"
#include "game/city/buffs/Buff.h"
#include "platform/app/ServerTime.h"
#include "support/Journey.h"

#include <gtest/gtest.h>

namespace veldrane {
namespace {

TEST(CityEconomyTest, ANewPlayersResourcesAccrueOnTheServerAsOnTheClient) {
    Journey journey;
    ASSERT_TRUE(journey.reachGame());
    const Ref<City> city = City::current();
    EXPECT_EQ(Empire::current()->getName(), "Base.1");
    EXPECT_EQ(city->getResource("ore"), 5000);

    const Value mine{{"building_id", StaticData::FetchByUID("building_c_rural_mine")->id()}, {"level", 1}};
    const Value stronghold{{"building_id", StaticData::FetchByUID(Building::kStrongholdUid)->id()}, {"level", 1}};
    const Value buff{
        {"buff_id", Buff::GetByUID("buff_build_speed_25")->id()}, {"status", 1}, {"end_time", serverTime() + 600}};
    journey.sandbox.setRecords(1, {{"building", {{"1.1", stronghold}, {"1.28", mine}}}, {"citybuff", {{"1.3", buff}}}});
    ASSERT_TRUE(journey.client.runUntil([&] { return city->getCityBonus("construction_speed") == 0.25; }));
    const double income = city->getIncome("ore");
    EXPECT_GT(income, 0);

    // Losing the mine changes the rates, which has the server settle the hour.
    journey.sandbox.advanceClock(3600);
    journey.sandbox.setRecords(1, {{"building", {{"1.28", false}}}});
    ASSERT_TRUE(journey.client.runUntil([&] { return city->getResource("ore") >= 5000 + income; }));
    EXPECT_NEAR(city->getResource("ore"), 5000 + income, 30);
    EXPECT_EQ(city->getCityBonus("construction_speed"), 0);
}

} // namespace
} // namespace veldrane
