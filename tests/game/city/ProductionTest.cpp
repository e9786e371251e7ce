/*
 * Checks the building queue, timed production, the toast for collected goods and treasury
 * deposits. Records and sheet rows set up each job, client.skip moves the clock, and static
 * helpers are then asked for the state by slot or deposit id.
 */
#include "CityFixture.h"
#include "framework/ui/widgets/Toasts.h"
#include "game/buildings/model/SyncedBuilding.h"
#include "game/city/production/CityBuildingProduction.h"
#include "game/city/production/CityInvestment.h"
#include "game/research/EmpireResearch.h"

namespace veldrane {
namespace {

using ProductionTest = CityFixture;
using Production = CityBuildingProduction;

TEST_F(ProductionTest, AJobOwnsOnlyTheQueueRowWithItsWholeId) {
    setFeature(CityBuildingQueue::kFeature);
    syncBuilding(11, "building_c_urban_academy", 1);
    // Ids 1 and 11 are chosen because one is the beginning of the other. Deleting for research 1
    // or for the city must leave the row of EmpireResearch.11 alone; only its own model frees the
    // academy.
    syncRecords(
        R"({"research": {"1": {}, "11": {}}, "CityBuildingQueue": {"1.11": {"model_key": "EmpireResearch.11"}}})");
    CityBuildingQueue::DeleteForModel(*EmpireResearch::Get(1));
    CityBuildingQueue::DeleteForModel(*city);
    EXPECT_FALSE(CityBuildingQueue::CanUseQueue(*city, 11));

    CityBuildingQueue::DeleteForModel(*EmpireResearch::Get(11));
    EXPECT_EQ(CityBuildingQueue::GetFreeCityBuildings(*city).size(), 1u);
    // A free building still refuses a kind of work that is not its own.
    EXPECT_FALSE(CityBuildingQueue::CanUseQueue(*city, 11, "train"));
}

TEST_F(ProductionTest, FillsUpAndIsCollectedOnce) {
    // The rate is per hour, so 360 food is 0.1 a second. With 40 of 100 in store, the other 60
    // take 600 seconds. Ore has a rate of 0 and would never reach its cap, so it must not count
    // towards that time.
    defineSheet(
        "ProductionItem",
        R"([{"id": 1, "levels": [{"prod_rate": {"cur_food": 360, "cur_ore": 0}, "prod_cap": {"cur_food": 100, "cur_ore": 5}}]}])");
    syncBuilding(21, kFarm, 1);
    syncRecord("CityBuildingProduction", "1.21",
               {{"produce_id", 1},
                {"produce_level", 1},
                {"start_ts", kNow},
                {"collect_ts", kNow},
                {"produced", {{"cur_food", 40}}}});
    const Ref<Production> production = Production::Get(1, 21);
    EXPECT_EQ(production->getRemainingTimeToReachCap(), 600);
    // Ten food take 100 seconds, of which 30 have already passed.
    EXPECT_EQ(production->getRequiredTsByAmount(kNow - 30, 10), 70);
    // Collecting is refused at 59 seconds and possible from 60 on, well before the store is full
    // at 600.
    client.skip(59);
    EXPECT_FALSE(Production::TryCollect(21));
    client.skip(1);
    EXPECT_EQ(Production::GetProductionState(21), Production::STATE_READY);
    client.skip(540);
    EXPECT_EQ(Production::GetProductionState(21), Production::STATE_FULL);

    EXPECT_TRUE(Production::TryCollect(21));
    // Refused before the server has answered the first request, so a double tap sends nothing
    // twice.
    EXPECT_FALSE(Production::TryCollect(21));
    EXPECT_EQ(client.server().next("city/collect_production_item").params["slot_id"], "21");
    syncRecord("CityBuildingProduction", "1.21", {{"stopped", true}});
    EXPECT_EQ(Production::GetProductionState(21), Production::STATE_STOPPED);
    EXPECT_FALSE(production->getRemainingTimeToReachCap());
}

TEST_F(ProductionTest, ToastsWhatWasCollected) {
    // An unknown resource is left out and gets no toast of its own.
    Production::SendCollectedToast({{"cur_food", 1200}, {"unknown", 1}});
    const std::vector<Toast> toasts = Toasts::getToasts();
    ASSERT_EQ(toasts.size(), 1u);
    EXPECT_THAT(toasts[0].title.toMarkup().str(), testing::HasSubstr("1,200 "));
}

TEST_F(ProductionTest, ASingleDepositKeepsItsFormUntilCollected) {
    using namespace CityInvestmentHelper;
    defineSheet("CertificateDeposit", R"([{"id": 1, "periods": 4, "seconds_per_period": 3600}, {"id": 2}])");
    setFeature("TreasuryConcurrentFeature");
    // While this single deposit exists it decides the answer: still running for 5 seconds,
    // although the concurrent timer 1.1.2 is already due. Once it is deleted the timer counts, and
    // the investment is finished.
    syncRecord("cityinvestment", "1.1", {{"completion_ts", kNow + 5}});
    syncRecord("cityinvestmentconcurrenttimer", "1.1.2", {{"completion_ts", kNow}});
    syncRecord("cityinvestmentconcurrenttimer", "1.2.2", {{"completion_ts", kNow}});
    EXPECT_TRUE(HasActiveInvestmentOnDepositId(city, 1, 1));
    EXPECT_FALSE(HasFinishedInvestment(city, 1));
    EXPECT_FALSE(HasActiveInvestment(city, 2));

    deleteRecord("cityinvestment", "1.1");
    EXPECT_FALSE(HasActiveInvestmentOnDepositId(city, 1, 1));
    EXPECT_TRUE(HasFinishedInvestment(city, 1));
    // Four periods of 3600 seconds make 14400, and a speed bonus of 0.5 divides that by 1.5.
    EXPECT_EQ(GetVestingTime(1, 0.5), 9600);
}

} // namespace
} // namespace veldrane
