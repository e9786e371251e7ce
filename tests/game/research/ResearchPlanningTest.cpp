/*
 * Checks planning over several research levels at once: instant plans paid for with owned
 * speed-ups, chains that join researches into ranks, and bundles that raise a chain. Each test
 * defines the rows it needs, syncs levels and inventory, then asks for a plan or a chain state.
 * Plans and chain states are worked out from the current records at each call, so one test can
 * step through several states. The last test looks at the same chain through its page.
 */
#include "ResearchFixture.h"
#include "game/research/InstantResearchManager.h"
#include "game/research/LinearResearch.h"
#include "game/research/LinearResearchBundle.h"

namespace veldrane {
namespace {

using Steps = std::vector<InstantResearchManager::Step>;

class ResearchPlanningTest : public ResearchFixture {
protected:
    static constexpr int kSpeedup1m = 101;

    static Steps forestryThenMasonry() {
        return {{"research_t_forestry", 1},
                {"research_t_forestry", 2},
                {"research_t_forestry", 3},
                {"research_t_masonry", 1}};
    }
    // A tier that is not in the map counts as 0 seconds, so a missing entry and a zero time look
    // alike here.
    static double seconds(const MultiLevelHelper::BigAmounts& time, const std::string& tier = "") {
        const auto found = time.find(tier);
        return found == time.end() ? 0 : found->second.toScalar();
    }
    // Rank 1 is forestry and rank 2 agriculture, with three levels each, so the chain's total runs
    // from 0 to 6.
    static void defineChain() {
        defineRow("LinearResearch",
                  {{"id", 901},
                   {"uid", "lr_fields"},
                   {"priority", 1},
                   {"levels", Value::list({{{"level", 1}, {"research_ref", "research_t_forestry"}},
                                           {{"level", 2}, {"research_ref", "research_t_agriculture"}}})}});
    }
    // Dereferences both lookups unchecked, so defineChain has to run first. A new context and
    // query on each call make it reflect the latest sync.
    static LinearResearch::ActiveResearchInfo active() {
        return *LinearResearch::GetByUID("lr_fields")->getActiveResearchInfo(source());
    }
};

TEST_F(ResearchPlanningTest, ThePlanGoesAsFarAsTheOwnedSpeedUpsCoverAndNamesTheFirstShortfall) {
    // One minute pays for exactly the three forestry levels, 60 seconds together, and leaves
    // nothing for masonry's 20.
    own(kSpeedup1m, 1);
    const auto plan = InstantResearchManager::GetCumulativeNeedsAndRewards(forestryThenMasonry());
    ASSERT_TRUE(plan);
    EXPECT_EQ(plan->available, 3);
    ASSERT_EQ(plan->per_order.size(), 3u);
    // Entry 3 is the running total of the first three steps, not the third step alone.
    EXPECT_EQ(seconds(plan->per_order.at(3).time), 60);
    EXPECT_EQ(plan->per_order.at(3).resources.at("cur_food").toScalar(), 600);
    EXPECT_NEAR(plan->per_order.at(3).benefits.at("wood_gen"), 0.15, 1e-9);
    // Masonry needs forestry, which the plan itself provides; only the academy is a requirement.
    EXPECT_EQ(plan->per_order.at(3).requirements, (CountMap{{"building_c_urban_academy", 1}}));
    ASSERT_TRUE(plan->unmet);
    // The first time is what is missing, the second what the step takes in full. They are equal
    // only because no speed-up time is left over.
    EXPECT_EQ(seconds(plan->unmet->time), 20);
    EXPECT_EQ(seconds(plan->unmet->research.time), 20);
    // The step's own requirements still name forestry, which the running totals leave out.
    EXPECT_EQ(plan->unmet->research.requirements, (CountMap{{"research_t_forestry", 1}}));
}

TEST_F(ResearchPlanningTest, TimeOfATierWithoutOwnedSpeedUpsIsMissingInFullAndOtherTreesCount) {
    const auto idle = InstantResearchManager::GetCumulativeNeedsAndRewards(forestryThenMasonry());
    ASSERT_TRUE(idle);
    EXPECT_EQ(idle->available, 0);
    ASSERT_TRUE(idle->unmet);
    // Only the first step's 10 seconds are reported, not the time of the whole list.
    EXPECT_EQ(seconds(idle->unmet->time), 10);

    // Five minutes of speed-ups keep time from being the limit, so the academy, lowered to 1, is
    // what stops masonry 2.
    own(kSpeedup1m, 5);
    syncIdle(kForestry, 1);
    setAcademy(1);
    const auto blocked =
        InstantResearchManager::GetCumulativeNeedsAndRewards({{"research_t_masonry", 1}, {"research_t_masonry", 2}});
    ASSERT_TRUE(blocked);
    EXPECT_EQ(blocked->available, 1);
    ASSERT_TRUE(blocked->unmet);
    EXPECT_EQ(blocked->unmet->requirements, (CountMap{{"building_c_urban_academy", 2}}));
    EXPECT_EQ(blocked->per_order.at(1).rewards, (CountMap{{"build_power", 10}}));
    // An empty list and a level the sheet lacks both give no plan at all, unlike a plan with 0
    // steps available.
    EXPECT_FALSE(InstantResearchManager::GetCumulativeNeedsAndRewards({}));
    EXPECT_FALSE(InstantResearchManager::GetCumulativeNeedsAndRewards({{"research_t_forestry", 9}}));
}

TEST_F(ResearchPlanningTest, ThePlanStopsAtItsMostSteps) {
    // Far more time than 200 one-second levels need, so only the step cap can end the plan.
    // Reaching it is not a shortfall, hence no unmet part. The list must stay longer than
    // MAXIMUM_STEPS.
    own(kSpeedup1m, 1000);
    Steps many;
    for (int level = 1; level <= 200; ++level)
        many.push_back({"research_x_long", level});
    Value levels = Value::list();
    for (int level = 1; level <= 200; ++level)
        levels.push({{"level", level}, {"research_time", 1}});
    defineRow(
        "Research",
        {{"id", 9100}, {"uid", "research_x_long"}, {"research_category", "research_technology"}, {"levels", levels}});
    const auto plan = InstantResearchManager::GetCumulativeNeedsAndRewards(many);
    ASSERT_TRUE(plan);
    EXPECT_EQ(plan->available, InstantResearchManager::MAXIMUM_STEPS);
    EXPECT_FALSE(plan->unmet);
}

TEST_F(ResearchPlanningTest, AChainFocusesOnTheFirstRankLeftAndReportsARankUpBetweenRanks) {
    defineChain();
    EXPECT_EQ(active().rank, 1);
    EXPECT_EQ(active().research_level, 0);
    EXPECT_FALSE(active().is_rank_up);

    syncIdle(kForestry, 3);
    // With forestry full, the focus stays on rank 1 and reports a rank up until agriculture has
    // its first level.
    EXPECT_EQ(active().rank, 1);
    EXPECT_TRUE(active().is_rank_up);
    EXPECT_EQ(active().current_total_level, 3);
    const auto next = LinearResearch::GetByUID("lr_fields")->getNextResearchInfo(source());
    ASSERT_TRUE(next);
    EXPECT_EQ(next->rank, 2);
    EXPECT_EQ(next->research_level, 1);
    // The sum of both ranks' levels, 3 + 3.
    EXPECT_EQ(next->cumulative_max_level, 6);
    EXPECT_EQ(next->current_info.rank, 1);

    syncIdle(kAgriculture, 1);
    EXPECT_EQ(active().rank, 2);
    // Forestry's three levels plus one of agriculture.
    EXPECT_EQ(active().current_total_level, 4);
    syncIdle(kAgriculture, 3);
    EXPECT_TRUE(active().is_max);
    EXPECT_FALSE(active().is_locked);
}

TEST_F(ResearchPlanningTest, ALinearBundleNeverLowersTheTotalAndStopsAtTheTop) {
    defineChain();
    defineRow("LinearResearchBundle",
              {{"id", 901},
               {"uid", "lrb_add"},
               {"levels", Value::list({{{"linear_research_uid", "lr_fields"}, {"level", 5}, {"operation", "ADD"}}})}});
    defineRow("LinearResearchBundle",
              {{"id", 902},
               {"uid", "lrb_set"},
               {"levels", Value::list({{{"linear_research_uid", "lr_fields"}, {"level", 2}, {"operation", "SET"}}})}});
    syncIdle(kForestry, 3);
    // Kept in a variable because getFormattedDetails takes its address.
    const HeroesSourceContext context = source();
    const auto added = LinearResearchBundle::GetByUID("lrb_add")->getFormattedDetails(&context);
    ASSERT_EQ(added.changed_linear_research.size(), 1u);
    // Adding 5 to the current 3 would give 8, which is held at the chain's top of 6.
    EXPECT_EQ(added.changed_linear_research[0]["to_lv_text"].text(), "Level 6 (max)");
    const auto set = LinearResearchBundle::GetByUID("lrb_set")->getFormattedDetails(&context);
    // Setting level 2 on a chain already at 3 would lower it, so the chain is listed as unchanged.
    EXPECT_EQ(set.unchanged_linear_research.size(), 1u);
    // This is the bundle's own level of 5, not the capped result. With two bundles there is no
    // single answer and the value does not exist.
    EXPECT_EQ(LinearResearchBundle::GetSingleLinearResearchData({{"lrb_add", 1}}).integer("level"_k), 5);
    EXPECT_FALSE(LinearResearchBundle::GetSingleLinearResearchData({{"lrb_add", 1}, {"lrb_set", 1}}).exists());

    EXPECT_TRUE(LinearResearchBundle::GetByUID("lrb_add")->isUsable());
    // A study running in one of the chain's ranks blocks the bundle.
    syncRunning(kAgriculture, 1, 30);
    EXPECT_FALSE(LinearResearchBundle::GetByUID("lrb_add")->isUsable());
}

TEST_F(ResearchPlanningTest, TheLinearPageShowsOneRowPerChainAndItsModalHoldsTheList) {
    defineChain();
    syncIdle(kForestry, 3);
    screen.open("linear_research_page.rml", {{"research_category_uid", "research_technology"}});
    client.frames(2);
    // The row's element id is lr_ followed by the chain's uid.
    ASSERT_TRUE(screen.find("lr_lr_fields"));
    EXPECT_EQ(screen.text("level_progress"), "3/3");
    // Forestry is full at 3/3, so the row offers the rank up in place of the level up.
    EXPECT_FALSE(screen.hasClass("rank_up_btn", "hide"));
    EXPECT_TRUE(screen.hasClass("level_up_btn", "hide"));

    screen.tap("rank_up_btn");
    client.frames(2);
    EXPECT_TRUE(screen.isOpen("explorer_dungeon_store_details.rml"));
    // Under the modal the list stays as it was.
    syncIdle(kAgriculture, 1);
    // Agriculture at 1 moves the chain's focus to rank 2, and two frames were enough for the page
    // to fill at first, so the unchanged button shows that the list was held.
    client.frames(2);
    EXPECT_FALSE(screen.hasClass("rank_up_btn", "hide"));
}

} // namespace
} // namespace veldrane
