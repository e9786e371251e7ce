/*
 * Checks how a city's stored resource runs on between syncs. A record keeps the amount in 3600ths
 * of a unit and rates are per hour, so an income of 3600 adds one unit a second. The tests set
 * income and cap through setFood(), sync a balance, move the client's clock and read whole units
 * back through food(). The order of the syncs matters, because a balance counts from the moment it
 * arrives or from the city's catch-up time.
 */
#include "game/city/CityResource.h"
#include "CityFixture.h"
#include "framework/data/SyncedRegistry.h"
#include "game/items/currency/CurrencyWatcher.h"
#include "platform/app/Clock.h"

namespace veldrane {
namespace {

class CityResourceTest : public CityFixture {
protected:
    static void setFood(double income, double cap) {
        syncCityBonuses({{"food_base_gen", income}, {"resource_production_capacity_food", cap}});
    }
    double food() const { return city->getResource("food"); }
};

TEST_F(CityResourceTest, ReadsWholeUnitsBeyond32Bits) {
    // One 3600th short of two units, so food() has to round down to 1.
    syncRecord("CityResource", "1.1", {{"amount", "7199"}});
    EXPECT_EQ(food(), 1);
    syncResource("cur_food", 5e9);
    EXPECT_FALSE(city->hasNeededResources({{"cur_food", 5e9}}));
    // The result maps each lacking resource to its shortfall: 5e9 + 1 wanted against 5e9 held
    // leaves 1. Wood, which this test never syncs, does not appear in it.
    EXPECT_EQ(city->hasNeededResources({{"cur_food", 5e9 + 1}, {"cur_wood", 100}}), (CountMap{{"cur_food", 1}}));
}

TEST_F(CityResourceTest, RisesEachSecondUpToTheCap) {
    setFood(3600, 105);
    int announcements = 0;
    const Connection listener = city->_addUpdateListener([&] { ++announcements; });
    client.advance(3.5);
    EXPECT_EQ(food(), 103);
    EXPECT_EQ(announcements, 3);

    // The new balance arrives midway between two ticks and announces itself once. The next two
    // ticks credit 0.5 s and 1 s, so 50 grows to 51.5 and reads as 51, not 52.
    syncResource("cur_food", 50);
    EXPECT_EQ(announcements, 4);
    client.advance(2);
    EXPECT_EQ(food(), 51);
    client.skip(3600);
    EXPECT_EQ(food(), 105);
}

// The balance starts 100 parts below the cap of 105 * 3600. One second adds 3600 parts and is not
// cut at the cap, which leaves 3500 above it. A jump of 500 s must end at the same figure, and
// later ticks must add nothing.
TEST_F(CityResourceTest, TheSecondThatFillsTheStoreCountsInFullAndAJumpAheadNoMore) {
    setFood(3600, 105);
    const auto stored = [] { return CityResource::Get("1.1")->number("amount"_k); };
    for (const double jump : {1.0, 500.0}) {
        syncRecord("CityResource", "1.1", {{"amount", 105 * 3600 - 100}});
        client.skip(jump - 0.5);
        client.advance(1);
        EXPECT_EQ(stored(), 105 * 3600 + 3500) << jump;
        client.advance(3);
        EXPECT_EQ(stored(), 105 * 3600 + 3500) << jump;
    }
}

// The store is idle for 500 s, first because it is full (100 of 100), then because it has no
// income. Once both income and room exist, just the last second may count: about 101, not 600.
TEST_F(CityResourceTest, IdleTimeIsNeverPaidOutLater) {
    for (const auto& [income, cap] : {std::pair(3600, 100), std::pair(0, 1000)}) {
        syncResource("cur_food", 100);
        setFood(income, cap);
        client.skip(500);
        setFood(3600, 1000);
        client.advance(1.1);
        EXPECT_NEAR(food(), 101, 1) << income;
    }
}

TEST_F(CityResourceTest, ABalanceThatArrivesLateCountsFromTheCitysCatchUp) {
    setFood(3600, 1000);
    syncRecords(R"({"city": {"1": {"last_catchup_ts": 1699999990}}, "CityResource": {"1.1": {"amount": 360000}}})");
    client.advance(1.1);
    // 360000 parts are 100 units; ten seconds since the catch-up and one tick make 111.
    EXPECT_EQ(food(), 111);

    // What the client sets for itself holds from the moment it does so.
    CityResource::_expectByKey("1.1", {{"amount", 360000}});
    // Had the old catch-up time still applied, the balance would stand above 110 here.
    client.advance(2);
    EXPECT_EQ(food(), 101);
}

// Times from 28 days back to 30 s ahead are taken at their word. The rejected ones, such as an
// hour ahead or 60 days back, fall back to the moment of arrival, which gives 100 + 5 = 105.
TEST_F(CityResourceTest, OnlyABelievableCatchUpTimeHoldsForALateBalance) {
    constexpr double kDay = 86400;
    struct Case {
        const char* what;
        double catchUp;
        bool relative;
        double expected;
    };
    // A balance of 100 at 1 a second, under a cap of 1000, looked at 5 s after it arrives, give or take the
    // moment of the tick.
    const Case cases[] = {
        {"ten seconds ago", -10, true, 115},
        {"four weeks ago, which fills the store", -28 * kDay, true, 1000},
        {"half a minute ahead, which holds the balance until then", 30, true, 100},
        {"absent", 0, false, 105},
        {"just after 1970", 3, false, 105},
        {"a fraction", 0.5, false, 105},
        {"below zero", -1, false, 105},
        {"an hour ahead", 3600, true, 105},
        {"in the year 2038", 2'147'483'648.0, false, 105},
        {"beyond any date", 1e15, false, 105},
        {"two months ago", -60 * kDay, true, 105},
    };
    setFood(3600, 1000);
    for (const Case& c : cases) {
        const double catchUp = c.relative ? serverTime() + c.catchUp : c.catchUp;
        // The catch-up time has to be in place before the balance, which is measured against it on
        // arrival.
        syncRecord("city", "1", {{"last_catchup_ts", catchUp}});
        syncResource("cur_food", 100);
        client.advance(5);
        EXPECT_NEAR(food(), c.expected, 1) << c.what;
        // Passes the held balance, so that the next case begins afresh.
        client.skip(40);
    }
}

// The expected value follows from ran - back + 1 seconds since the balance was set, never less
// than none. Rising freely gives 100 + 3.5 - 2 + 1 = 102.5, read as 102; running dry and going
// back gives 100 - (102.5 - 10 + 1) = 6.5.
TEST_F(CityResourceTest, ASetBackClockTakesBackWhatItCountedButNoMore) {
    defineSheet("Unit", R"([{"id": 1, "uid": "unit_spear", "upkeeps": {"cur_food": 3600}}])");
    struct Case {
        const char* what;
        int troops;
        double cap;
        double ran;
        double back;
        double expected;
    };
    // A balance of 100 that runs on at 1 a second, or falls at 1 a second with two troops, then a clock put back.
    const Case cases[] = {
        {"rising freely", 0, 1000, 3.5, 2, 102},
        {"back beyond the balance set", 0, 1000, 3.5, 10, 100},
        {"back to after the store filled", 0, 105, 10.5, 3, 105},
        {"back to before the store filled", 0, 105, 10.5, 7, 104},
        {"back to after the store ran dry", 2, 1000, 110.5, 5, 0},
        {"back to before the store ran dry", 2, 1000, 102.5, 10, 6.5},
    };
    for (const Case& c : cases) {
        setFood(3600, c.cap);
        // Two troops eat 7200 an hour against an income of 3600, hence the fall of 1 a second.
        syncRecord("city_unit", "1.1", {{"unit_count", c.troops}});
        syncResource("cur_food", 100);
        client.advance(c.ran);
        platform::Clock::GetInstance().setServerTime(serverTime() - c.back);
        client.advance(1);
        EXPECT_NEAR(food(), c.expected, 1) << c.what;
        EXPECT_EQ(CurrencyWatcher::GetAmount("cur_food"), food()) << "the balance stream follows, " << c.what;
    }
}

// Eleven idle troops eat 11 units a second and the injured 50 eat nothing. Income still counts
// above the cap, so the net loss is 10 a second: two ticks take 100 to 80, and the balance then
// stops at zero.
TEST_F(CityResourceTest, UpkeepOfIdleTroopsDrainsToZeroEvenAboveTheCap) {
    defineSheet("Unit", R"([{"id": 1, "uid": "unit_spear", "upkeeps": {"cur_food": 3600}}])");
    setFood(3600, 10);
    syncRecord("city_unit", "1.1", {{"unit_count", 11}, {"injured_count", 50}});
    EXPECT_EQ(Value(city)["upkeep"]["food"], 11 * 3600);
    client.advance(2.5);
    EXPECT_NEAR(food(), 80, 1);
    client.advance(10);
    EXPECT_EQ(food(), 0);
}

TEST_F(CityResourceTest, StandingBuildingsGiveIncomeAndStorage) {
    EXPECT_EQ(city->getIncome("food"), 0);
    syncBuilding(21, kFarm, 1);
    syncBuilding(22, kFarm, 1, {{"action", "build"}, {"starts", kNow}, {"ends", kNow + 50}});
    syncCityBonuses({{"food_gen", 0.5}});
    // One standing farm gives 1800 an hour, raised by half to 2700. The second farm counts from
    // the end of its construction, which doubles the income to 5400.
    EXPECT_EQ(city->getIncome("food"), 2700);
    EXPECT_EQ(city->getRssRegenCap("food"), 5000);
    client.skip(51);
    EXPECT_EQ(city->getIncome("food"), 5400);

    // Without a record there is nothing for the income to add to, so the balance reads 0 even
    // while two farms produce.
    deleteRecord("CityResource", "1.1");
    client.advance(1.5);
    EXPECT_EQ(food(), 0);
}

TEST_F(CityResourceTest, ARunningBalanceAwaitsNoAnswerAndGoesWithAFetchThatLeavesItOut) {
    setFood(3600, 100000);
    syncResource("cur_food", 50);
    client.advance(5);
    const std::size_t early = Object::LiveCount();
    client.advance(500);
    EXPECT_EQ(food(), 555);
    EXPECT_EQ(Object::LiveCount(), early) << "the ticks leave nothing behind";

    syncRecord("CityResource", "1.1", {{"seen", 1}});
    EXPECT_EQ(food(), 555) << "a change of another field keeps the balance that ran on";

    SyncedRegistry& registry = SyncedRegistry::GetInstance();
    // Between beginCensus() and endCensus() the registry notes which records of the class arrive.
    // Since 1.2 comes and 1.1 does not, endCensus() drops 1.1, and its running balance must not
    // survive in food().
    registry.beginCensus({"CityResource"});
    registry.countFromHere();
    syncRecord("CityResource", "1.2", {{"amount", 3600}});
    registry.endCensus();
    EXPECT_FALSE(CityResource::Get("1.1"));
    EXPECT_EQ(food(), 0);
    client.advance(2);
    EXPECT_EQ(food(), 0);
}

} // namespace
} // namespace veldrane
