#include "game/buildings/model/Building.h"
#include "game/city/City.h"
#include "game/city/CityResource.h"
#include "game/city/Empire.h"
#include "game/city/buffs/Buff.h"
#include "platform/app/ServerTime.h"
#include "support/InStep.h"
#include "support/Journey.h"

#include <gtest/gtest.h>

namespace veldrane {
namespace {

TEST(CityEconomyTest, ANewPlayersResourcesAccrueOnTheServerAsOnTheClient) {
    Journey journey;
    ASSERT_TRUE(journey.reachGame());
    const Ref<City> city = City::current();
    // A new player has one name, which the city shares.
    EXPECT_EQ(Empire::current()->getName(), "Ashford");
    EXPECT_EQ(city->name(), "Ashford");
    EXPECT_EQ(city->getResource("ore"), 5000);

    const Value mine{{"building_id", StaticData::FetchByUID("building_c_rural_mine")->id()}, {"level", 1}};
    const Value stronghold{{"building_id", StaticData::FetchByUID(Building::kStrongholdUid)->id()}, {"level", 1}};
    const Value buff{
        {"buff_id", Buff::GetByUID("buff_build_speed_25")->id()}, {"status", 1}, {"end_time", serverTime() + 600}};
    // The hour that the server settles is the one that the test moves its clock on by, however long the machine takes
    // between the mine's coming and its going.
    journey.sandbox.holdClock();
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

/// A store two and a half seconds short of full: both sides count the second that fills it in full, and then stop.
TEST(CityEconomyTest, AStoreThatFillsUpStaysInStepWithTheServer) {
    Journey journey;
    ASSERT_TRUE(journey.reachGame());
    const Ref<City> city = City::current();
    const Value mine{{"building_id", StaticData::FetchByUID("building_c_rural_mine")->id()}, {"level", 1}};
    const Value stronghold{{"building_id", StaticData::FetchByUID(Building::kStrongholdUid)->id()}, {"level", 1}};
    journey.sandbox.setRecords(1, {{"building", {{"1.1", stronghold}, {"1.28", mine}}}});
    ASSERT_TRUE(journey.client.runUntil([&] { return city->getIncome("ore") > 0; }));
    const double income = city->getIncome("ore");
    const double full = city->getRssRegenCap("ore") * CityResource::kAmountScale;
    ASSERT_GT(full, 0);

    const std::string ore = "1." + std::to_string(StaticData::FetchByUID("cur_ore")->id());
    const double now = journey.sandbox.advanceClock(0);
    journey.client.advance(1);
    journey.sandbox.setRecords(1, {{"city", {{"1", {{"last_catchup_ts", now}}}}},
                                   {"CityResource", {{ore, {{"amount", full - 2.5 * income}}}}}});
    ASSERT_TRUE(
        journey.client.runUntil([&] { return city->resources.at("ore")->getField("amount"_k).number() < full; }));
    const auto saved = [&] {
        return journey.sandbox.savedPlayer(1)["records"]["CityResource"][ore]["amount"].number();
    };

    for (const double seconds : {10, 600}) {
        SCOPED_TRACE(seconds);
        journey.sandbox.advanceClock(seconds);
        journey.client.advance(5);
        journey.client.skip(seconds - 5);
        EXPECT_TRUE(expectInStep(journey.client, journey.sandbox));
        ASSERT_TRUE(fetchClasses(journey.client, {"CityResource"}));
        EXPECT_NEAR(saved(), full + 0.5 * income, 1);
        EXPECT_TRUE(expectInStep(journey.client, journey.sandbox));
    }
}

} // namespace
} // namespace veldrane
