/*
 * Checks how an upgrade over several levels is planned, from choosing speed-up items to the
 * request that spends them. Requirements are first flattened into a table per building and level,
 * a plan then sums time, costs and rewards up to each target level, and the popup shows the plan
 * and sends it. Items, sheets and buildings are global state, so tests that need exact choices
 * empty a sheet and define their own rows. After the building sheet is replaced, the requirement
 * table has to be computed again before a plan is made.
 */
#include "BuildingFixture.h"
#include "framework/ui/widgets/Popup.h"
#include "game/buildings/planning/InstantUpgradeManager.h"
#include "game/buildings/planning/LinearRequirements.h"

#include <gmock/gmock.h>

namespace veldrane {
namespace {

using namespace InstantUpgradeManager;
using MultiLevelHelper::SpeedupChoice;

class PlanningTest : public BuildingFixture {
protected:
    /// Each item's id is its seconds, unless another is given.
    static void stock(int seconds, double count, const char* type = "SpeedUp", int id = 0) {
        // The id names both the row and the item, so two items of equal length need different ids
        // or the second would replace the first.
        const std::string uid = "pi_test_" + std::to_string(id ? id : seconds);
        defineRow(
            "FavorItem",
            {{"id", id ? id : seconds}, {"uid", uid}, {"type", type}, {"display_type", type}, {"value", seconds}});
        own(uid, count);
    }
    // Low enough that the stronghold's next levels also demand work on the wall and the quarry.
    // The two items give 30 minutes of speed-ups.
    static void syncYoungCity() {
        syncBuilding(1, kStronghold, 2);
        syncBuilding(2, kWall, 1);
        syncBuilding(23, kQuarry, 1);
        own("pi_speedup_15m", 2);
    }
};

TEST_F(PlanningTest, SpeedupsAreChosenBiggestFirstWithLittleWaste) {
    struct Case {
        double hours, fives, minutes, seconds;
        SpeedupChoice choice;
    };
    // For 700 seconds, two fives and a minute reach only 660, so the hour is used instead. For 400
    // with fives alone, the second five is taken although 200 seconds go to waste. With two
    // minutes against 300 seconds nothing can cover the time, and what there is gets used. Zero
    // seconds choose nothing.
    const Case cases[] = {
        {2, 3, 10, 3900, {{3600, 1}, {300, 1}}},
        {1, 0, 2, 300, {{3600, 1}}},
        {1, 2, 1, 700, {{3600, 1}}},
        {1, 1, 1, 3700, {{3600, 1}, {300, 1}}},
        {0, 5, 0, 400, {{300, 2}}},
        {3, 0, 100, 7300, {{3600, 2}, {60, 2}}},
        {0, 0, 2, 300, {{60, 2}}},
        {1, 1, 1, 0, {}},
    };
    defineSheet("FavorItem", "[]");
    MultiLevelHelper::AddListener();
    for (const Case& each : cases) {
        // Sets all three counts again, zeros included, so that no stock carries over from the case
        // before.
        stock(3600, each.hours);
        stock(300, each.fives);
        stock(60, each.minutes);
        EXPECT_EQ(GetSpeedupItemsToCoverValue(each.seconds, "", ""), each.choice) << each.seconds;
    }
}

TEST_F(PlanningTest, BuildingsAndResearchDoNotShareTheirSpeedups) {
    defineSheet("FavorItem", "[]");
    stock(60, 1);
    stock(60, 1, "EmpireResearchSpeedup", 61);
    // Both items last 60 seconds and both types are allowed, yet the research item is taken. The
    // building's own function below does not touch it.
    EXPECT_EQ(MultiLevelHelper::GetSpeedupItemsToCoverValue(60, {"SpeedUp", "EmpireResearchSpeedup"}, "", ""),
              (SpeedupChoice{{61, 1}}));
    EXPECT_EQ(GetSpeedupItemsToCoverValue(60, "", ""), (SpeedupChoice{{60, 1}}));
}

TEST_F(PlanningTest, TheCheckGivesMissingTimeButWholeAmounts) {
    own("pi_speedup_1m", 3);
    // The wood comes to 10 to the power of 21 plus 1, beyond 64 bits and the exact range of a
    // double, so a lost last digit would show in the JSON.
    MultiLevelHelper::Needs needs{.time = {{"", 800}, {"tier_2", 5}},
                                  .resources = {{"cur_wood", BigNumber(1e18) * 1000 + 1}},
                                  .items = {{"pi_speedup_1m", 4}},
                                  .requirements = {{"unlock_luck", 1}, {kStronghold, 6}}};
    const MultiLevelHelper::CheckResult check = MultiLevelHelper::CheckNeeds(needs, {{"", 500}}, {{"unlock_luck", 1}});
    EXPECT_FALSE(check.ok);
    // Time is reduced by what is at hand, 800 - 500 = 300, while tier_2 has no stock and stays at
    // 5.
    EXPECT_EQ(check.time, (BigAmounts{{"", 300}, {"tier_2", 5}}));
    EXPECT_EQ(check.requirements, (CountMap{{kStronghold, 6}}));
    // Unlike time, costs are given whole: three of the four items are owned, but the JSON still
    // says 4.
    EXPECT_EQ(GetCostsJson(check), R"({"cur_wood":"1000000000000000000001","pi_speedup_1m":"4"})");
}

TEST_F(PlanningTest, RequirementsAreFollowedToTheEndEvenInCircles) {
    defineSheet("Building", R"([
        {"id": 1, "uid": "a", "levels": [{"requirements": {"b": 1, "research_x": 1}}, {"requirements": {"b": 2}}]},
        {"id": 2, "uid": "b", "levels": [{"requirements": {"a": 1}}, {"requirements": {"c": 4}}]},
        {"id": 3, "uid": "c", "levels": [{}]}])");
    // Must be announced before the table is computed. Building c has one level, so the demand for
    // its level 4 is logged, yet it stays in the table.
    client.expectLog("uid: c level: 4");
    const LinearRequirements table = CaclulateLinearRequirements();
    // a and b need each other, so following them must stop at the start. a:1 lists b but neither
    // itself nor research_x, which is no building.
    EXPECT_EQ(table.at("a:1"), (RequiredLevels{{"b", 1}}));
    EXPECT_EQ(table.at("a:2"), (RequiredLevels{{"b", 2}, {"c", 4}}));
    EXPECT_EQ(table.at("b:1"), (RequiredLevels{{"a", 1}}));
}

TEST_F(PlanningTest, APlanPaysForThePrerequisitesOfPrerequisites) {
    syncYoungCity();
    const Plan plan = GetCumulativeNeedsAndRewards(1);
    EXPECT_EQ(plan.available, 2);
    const Cumulative& fourth = plan.per_order.at(4);
    EXPECT_EQ(fourth.required_buildings.at(kQuarry).req, 2);
    // The stronghold's levels 3 and 4, the wall's 2 and 3, and the quarry's 2.
    EXPECT_EQ(fourth.time.at(""), 600 + 240 + 30 + 60 + 15);
    EXPECT_EQ(fourth.benefits.at("trap_capacity"), 1000);
    // Power counts as gain over the present levels: the stronghold's 400 less 120, the wall's 120
    // less 20 and the quarry's 30 less 10.
    EXPECT_EQ(fourth.rewards.at("build_power"), (400 - 120) + (120 - 20) + (30 - 10));
    EXPECT_EQ(plan.per_order.at(5).required_buildings.at("building_c_urban_storehouse").highest, 0);
    EXPECT_TRUE(plan.unmet && !plan.next_goto);

    // The fraction is there to show that the popup cuts the amount to 56,091 and does not round it
    // up.
    syncResource("cur_wood", 56'091.7);
    BuildingUtils::ShowMultiUpgrade(1);
    client.frame();
    EXPECT_EQ(screen.text("levels"), "Level 2 to 4");
    // Amounts in full, as the resource bar shows them, and lengths of time rather than countdowns.
    EXPECT_THAT(screen.childTexts("needs"),
                testing::IsSupersetOf({"Wood 56,091 / 2,380", "Stone 10,000 / 3,000", "Speed-ups 30m / 15m 45s"}));
    // Moves the target to level 5, which the plan cannot meet, so ok is disabled until fewer
    // returns to level 4.
    screen.tap("more");
    EXPECT_TRUE(screen.hasClass("ok", "disabled"));
    screen.tap("fewer");
    screen.tap("ok");
    // The plan takes 945 seconds. One item of 15 minutes covers 900, so both are sent.
    EXPECT_EQ(request("city/upgrade_levels").params["speedups_json"].text(), R"({"103":"2"})");
}

TEST_F(PlanningTest, ABusyOrFarBehindPrerequisiteRedirects) {
    syncYoungCity();
    // The wall is needed for the stronghold's next level and is busy, so the player is sent there
    // and not shown a plan.
    syncBuilding(2, kWall, 1, working("upgrade", 60));
    RedirectUpgradeXPage(GetCumulativeNeedsAndRewards(1));
    client.frame();
    EXPECT_EQ(screen.text("description"), "The work on your Wall must finish first. Go there now?");

    defineSheet("Building", R"([{"id": 1, "uid": "building_u_stronghold", "levels": [{"level": 200}]},
        {"id": 50, "uid": "a", "levels": [{}, {"requirements": {"building_u_stronghold": 150}}]}])");
    // The sheet has just been replaced, and the plans below read the requirement table, which
    // would still describe the old buildings.
    SetLinearRequirements();
    syncBuilding(11, "a", 1);
    const Plan blocked = GetCumulativeNeedsAndRewards(11);
    EXPECT_EQ(blocked.next_goto->reason, kNotBuilt);
    EXPECT_EQ(blocked.next_goto->level, 150);
    Popup::CloseAll();
    RedirectUpgradeXPage(blocked);
    client.frame();
    EXPECT_EQ(screen.text("title"), "Too far behind");
    // The sheet goes up to level 200, but the count of levels on offer stops at
    // MAX_BUILDING_COUNT.
    EXPECT_EQ(GetCumulativeNeedsAndRewards(1).available, MAX_BUILDING_COUNT);
}

} // namespace
} // namespace veldrane
