/*
 * Checks the research rules by themselves, without opening a scene: level limits, rewards, costs,
 * times, requirements, sorting, categories, unlock groups and sockets. A test puts rows and
 * records in place through the fixture, then asks the rule again and compares the result. Records
 * build up within a test, so the order of the syncs matters and later expectations rest on earlier
 * ones.
 */
#include "ResearchFixture.h"
#include "game/research/ResearchCategory.h"
#include "game/research/ResearchSockets.h"
#include "game/research/ResearchUnlockManager.h"
#include "game/rules/requirements/Requirements.h"

namespace veldrane {
namespace {

// Adds builders for a made-up research with id 9001. Defining it again under the same id puts new
// levels in place of the old, which lets one test try several layouts.
class ResearchTest : public ResearchFixture {
protected:
    /// A research of its own, with the level rows given.
    static const Research& define(const Value& levels, const Value& more = {}) {
        // The category has capitals, an inner space and spaces at both ends, which the bonus name
        // test relies on. Fields passed in more are set last and so override these defaults.
        Value row{{"id", 9001},
                  {"uid", "research_x_test"},
                  {"display_name", "research_x_test_research_name"},
                  {"type", 0},
                  {"scope", "empire"},
                  {"research_category", "research_technology"},
                  {"category", " Heavy Armor "},
                  {"levels", levels}};
        for (const auto& [key, value] : more.fields())
            row.set(key, value);
        defineRow("Research", row);
        return *Research::Get(9001);
    }
    static Value level(int n, double seconds, const Value& more = {}) {
        Value row{{"level", n}, {"research_time", seconds}};
        for (const auto& [key, value] : more.fields())
            row.set(key, value);
        return row;
    }
};

TEST_F(ResearchTest, TheRevealedMaximumCountsRowsWhoseBuildingsStandAndIsAtLeastOne) {
    // Three of the five levels are revealed at first and all five once the academy is at level 3.
    // The lookup takes an id as text as well as a uid, and an unknown uid gives 0, not the minimum
    // of 1.
    EXPECT_EQ(Research::MaxLevelForResearch("research_t_scholarship"), 3);
    EXPECT_EQ(Research::GetMaxLevel("research_t_scholarship"), 5);
    setAcademy(3);
    EXPECT_EQ(Research::MaxLevelForResearch("1004"), 5);
    EXPECT_EQ(Research::MaxLevelForResearch("research_unknown"), 0);

    const Value hidden{{"reveal_reqs", {{"building_c_urban_academy", 9}}}};
    // Level 2 asks for an academy of level 9. Levels 1 and 3 remain, and the answer is 2: it is
    // the number of revealed rows, not the highest revealed level.
    define(Value::list({level(1, 10), level(2, 10, hidden), level(3, 10)}));
    EXPECT_EQ(Research::MaxLevelForResearch("research_x_test"), 2);
    // With no row revealed the count would be 0, and it is raised to 1.
    define(Value::list({level(1, 10, hidden), level(2, 10, hidden)}));
    EXPECT_EQ(Research::MaxLevelForResearch("research_x_test"), 1);
}

TEST_F(ResearchTest, RewardsAboveALevelSkipPowerAndIncrementsShowWhatALevelAdds) {
    const auto reward = Research::GetResearchRewardAboveLevel("research_t_masonry", 0);
    ASSERT_TRUE(reward);
    EXPECT_EQ(reward->level, 2);
    EXPECT_EQ(reward->rewards, (CountMap{{"pi_scholars_chest", 1}}));
    // The given level itself is excluded: the chest belongs to level 2, so asking above 2 finds
    // nothing.
    EXPECT_FALSE(Research::GetResearchRewardAboveLevel("research_t_masonry", 2));
    EXPECT_FALSE(Research::GetResearchRewardAboveLevel("research_t_masonry", 4));

    defineRow("NamedBonus", {{"id", 900}, {"uid", "hidden_bonus"}, {"display", false}});
    const Research& test = define(Value::list({
        level(1, 10,
              {{"benefit", {{"food_gen", 5}, {"hidden_bonus", 1}}}, {"display_rewards", {{"pi_speedup_1m", 2}}}}),
        level(2, 10,
              {{"benefit", {{"food_gen", 12}, {"wood_gen", 3}, {"hidden_bonus", 2}}},
               {"display_rewards", {{"pi_speedup_1m", 2}}}}),
        level(3, 10, {{"benefit", {{"food_gen", 12}}}}),
    }));
    // hidden_bonus is marked as not displayed and stays out of the increments, though both of the
    // first two levels carry it.
    EXPECT_EQ(test.getBenefitIncrements(1), (CountMap{{"food_gen", 5}}));
    // Food goes from 5 to 12, so level 2 adds 7; wood is new and counts in full as 3.
    EXPECT_EQ(test.getBenefitIncrements(2), (CountMap{{"food_gen", 7}, {"wood_gen", 3}}));
    // Food stays at 12, and an increment of zero is dropped instead of being listed.
    EXPECT_EQ(test.getBenefitIncrements(3), CountMap());
    // Display rewards are not subtracted like benefits: both levels give 2, and level 2 still
    // shows 2, not 0.
    EXPECT_EQ(test.getDisplayRewardIncrements(2), (CountMap{{"pi_speedup_1m", 2}}));
}

TEST_F(ResearchTest, CostBonusesAreNamedByTheCategoryAndResourceAsTheServerNamesThem) {
    const Research& test = define(Value::list({level(1, 10)}));
    std::vector<std::string> uids;
    for (const ExtraBonus& bonus : test._getCostBonuses("Food"))
        uids.push_back(bonus.uid);
    // The category " Heavy Armor " becomes heavy_armor: trimmed, in lower case, with an underscore
    // for the inner space. The order is part of the check, with the reductions before the flat
    // discounts and the general name before the category's.
    EXPECT_EQ(uids,
              (std::vector<std::string>{"research_resource_cost_reduction", "heavy_armor_research_food_cost_reduction",
                                        "research_food_flat_discount", "heavy_armor_research_food_flat_discount"}));
    EXPECT_EQ(test._getCostBonuses("pi_x", "Big Scroll").back().uid, "research_big_scroll_subtype_flat_discount");
}

TEST_F(ResearchTest, CostsAndTimesGoThroughTheTargetsAndAreRoundedUp) {
    EXPECT_EQ(research(kForestry).getResearchCosts(source(), 2), (CountMap{{"cur_food", 200}, {"cur_wood", 200}}));
    EXPECT_EQ(Research::GetModifiedResearchTime(source(), "research_t_forestry", 2), 20);
    // Level 9 has no row, and the time is then 0.
    EXPECT_EQ(Research::GetModifiedResearchTime(source(), "research_t_forestry", 9), 0);

    syncRecord("empirebonus", "1", {{"research_speed", 0.3}, {"research_food_flat_discount", 15}});
    // Speed divides the time: 20 / 1.3 is about 15.4, rounded up to 16. The flat discount takes 15
    // off the food cost, leaving 85 of 100.
    EXPECT_EQ(Research::GetModifiedResearchTime(source(), "research_t_forestry", 2), 16);
    EXPECT_EQ(research(kForestry).getResearchCosts(source(), 1).at("cur_food"), 85);

    // Setting the speed to false takes it out of play, so the 16 here comes from 20 - 4 alone.
    syncRecord("empirebonus", "1", {{"research_speed", false}, {"flat_time_reduction_research", 4}});
    EXPECT_EQ(Research::GetModifiedResearchTime(source(), "research_t_forestry", 2), 16);

    syncRecord("empirebonus", "1", {{"flat_time_reduction_research", false}, {"scroll_speed", 0.8}});
    define(Value::list({level(1, 1000)}), {{"time_bonuses", "scroll_speed"}});
    // A bonus named in time_bonuses multiplies: 1000 * 0.8 is 800. Dividing by 1.8, the way
    // research_speed works, would give about 556.
    EXPECT_EQ(Research::GetModifiedResearchTime(source(), "research_x_test", 1), 800);
}

TEST_F(ResearchTest, AsARequirementTheCompletedLevelCountsNotTheOneRunning) {
    // Level 2 is under way, so level 1 is the completed one. The general requirement check must
    // agree with the research's own answer.
    syncRunning(kForestry, 2, 60);
    EXPECT_EQ(research(kForestry).meetsRequirement(1).value, 1);
    EXPECT_TRUE(research(kForestry).meetsRequirement(1).met);
    EXPECT_FALSE(research(kForestry).meetsRequirement(2).met);
    EXPECT_TRUE(Requirements::checkRequirements({{"research_t_forestry", 1}}).passed());
    EXPECT_FALSE(Requirements::checkRequirements({{"research_t_forestry", 2}}).passed());
}

TEST_F(ResearchTest, SortingGivesOneOrderWhateverTheInput) {
    const auto order = [](std::vector<Research::SortEntry> entries) {
        Research::Sort(entries);
        std::vector<std::pair<int, double>> result;
        // A missing level is written as -1 so that it can be compared. The expected order puts
        // agriculture before forestry, then higher levels first, with the entry that has no level
        // last.
        for (const auto& entry : entries)
            result.emplace_back(entry.research->id(), entry.level.value_or(-1));
        return result;
    };
    const Research* forestry = &research(kForestry);
    const Research* agriculture = &research(kAgriculture);
    const std::vector<std::pair<int, double>> expected{
        {kAgriculture, -1}, {kForestry, 3}, {kForestry, 1}, {kForestry, -1}};
    EXPECT_EQ(order({{forestry, 1}, {agriculture, {}}, {forestry, {}}, {forestry, 3}}), expected);
    EXPECT_EQ(order({{forestry, {}}, {forestry, 3}, {forestry, 1}, {agriculture, {}}}), expected);
}

TEST_F(ResearchTest, ATreeCountsAsBegunAndCompleteByTheNamesOfItsResearch) {
    const ResearchCategory& technology = *ResearchCategory::GetByUID("research_technology");
    setAcademy(0);
    syncBuilding(kAcademySlot, "building_c_urban_academy", 0);
    EXPECT_TRUE(technology.isLocked());
    define(Value::list({level(1, 10)}), {{"category", "technology"}});
    syncIdle(9001, 1);
    // A completed level in the tree does not make the requirements pass while the academy is at
    // level 0.
    EXPECT_FALSE(technology.checkRequirements());

    // Takes the test research back to level 0, so it adds 1 to the total and nothing to the
    // completed levels.
    syncIdle(9001, 0);
    setAcademy(2);
    syncIdle(kForestry, 2);
    syncIdle(kAgriculture, 1);
    // 3 + 3 + 4 + 3 revealed + 1 + 3, and the test research's 1.
    EXPECT_EQ(ResearchCategory::GetEmpirePercentCategoryCompleted(technology, false), 100 * 3 / 18);
}

TEST_F(ResearchTest, LocationsAreAMapAndOnlyASoleAllianceLocationMakesAnAllianceTree) {
    defineRow("ResearchCategory", {{"id", 50}, {"uid", "research_alliance_x"}, {"locations", {{"alliance", true}}}});
    defineRow("ResearchCategory",
              {{"id", 51}, {"uid", "research_mixed_x"}, {"locations", {{"alliance", true}, {"city", true}}}});
    EXPECT_TRUE(ResearchCategory::isLocationSpecific(ResearchCategory::GetByUID("research_alliance_x"), "alliance"));
    // Having the alliance among its locations is not enough: the city entry beside it makes the
    // answer false. A null category also gives false.
    EXPECT_FALSE(ResearchCategory::isLocationSpecific(ResearchCategory::GetByUID("research_mixed_x"), "alliance"));
    EXPECT_FALSE(ResearchCategory::isLocationSpecific(nullptr, "alliance"));
    EXPECT_EQ(ResearchCategory::GetByLocation("city").size(), 4u);
}

TEST_F(ResearchTest, OpeningACategoryRejectsAMissingOrUnknownUid) {
    const Promise<> missing = ResearchConstant::OpenCategory(source(), "");
    EXPECT_EQ(missing.reason()["reason"].text(), "category_uid_missing");
    // The expected log line is announced before the call that writes it.
    client.expectLog("category not found research_nowhere");
    const Promise<> unknown = ResearchConstant::OpenCategory(source(), "research_nowhere");
    EXPECT_EQ(unknown.reason()["reason"].text(), "category_not_found");
}

TEST_F(ResearchTest, UnlockGroupsComeIntoViewAsTheGroupBelowProgresses) {
    const auto visible = [](std::string_view uid) {
        // A new manager is made for each question and reads the levels through the callback, so a
        // sync between two calls shows in the next answer.
        const ResearchUnlockManager unlocks(1, "research_technology",
                                            [](std::string_view each) { return EmpireResearch::GetLevel(each); });
        return unlocks.isResearchVisible(uid);
    };
    EXPECT_TRUE(visible("research_t_forestry"));
    EXPECT_FALSE(visible("research_t_masonry"));
    syncIdle(kForestry, 1);
    EXPECT_TRUE(visible("research_t_masonry"));
    EXPECT_FALSE(visible("research_t_trade"));

    ResearchUnlockManager::Candidates candidates{{"research_t_masonry", true}, {"research_t_trade", false}};
    const ResearchUnlockManager unlocks(1, "research_technology", {});
    // The first check leaves masonry's flag set and the second clears it, so an unlock gets its
    // effect once. Trade, passed as false, is not a candidate.
    unlocks.checkUnlockedNodesForEffect(candidates, false);
    EXPECT_TRUE(candidates["research_t_masonry"]);
    unlocks.checkUnlockedNodesForEffect(candidates, false);
    EXPECT_FALSE(candidates["research_t_masonry"]);
    candidates["research_t_masonry"] = true;
    const ResearchUnlockManager other(2, "research_technology", {});
    // The manager made with 2 does not share that memory: its first check leaves the flag set
    // again.
    other.checkUnlockedNodesForEffect(candidates, false);
    EXPECT_TRUE(candidates["research_t_masonry"]);
}

TEST_F(ResearchTest, SocketsAreThoseOfTheCompletedLevel) {
    defineRow("SocketType", {{"id", 1}, {"uid", "socket_red"}, {"priority", 1}});
    defineRow("CraftGem", {{"id", 70}, {"uid", "gem_red_1"}, {"type", "red"}});
    defineRow("CraftGem", {{"id", 71}, {"uid", "gem_red_2"}, {"type", "red"}});
    defineRow("CraftGem", {{"id", 72}, {"uid", "gem_blue"}, {"type", "blue"}});
    const Research& test =
        define(Value::list({level(1, 10, {{"sockets", {{"socket_red", 1}}}}), level(2, 10), level(3, 10)}));
    // No record and a record at level 0 both give no sockets.
    EXPECT_TRUE(test.getAvailableEmpireResearchSockets().empty());
    syncIdle(9001, 0);
    EXPECT_TRUE(test.getAvailableEmpireResearchSockets().empty());
    syncRunning(9001, 2, 60);
    // While level 2 runs, level 1 is the completed one, so its single socket counts. The false
    // value under key 1 means no gem is set in it yet.
    ASSERT_EQ(test.getAvailableEmpireResearchSockets().size(), 1u);
    EXPECT_FALSE(test.getAvailableEmpireResearchSockets().at(1));
    syncRecord("EmpireResearchSocket", "9001.1", {{"socket_item_id", 70}});
    // Gem 71 is another gem than the embedded 70 but also of type red, so it matches; 72 is blue
    // and does not. Id 0 names no gem and gives false.
    EXPECT_TRUE(test.hasSameGemTypeEmbedded(71));
    EXPECT_FALSE(test.hasSameGemTypeEmbedded(72));
    EXPECT_FALSE(test.hasSameGemTypeEmbedded(0));
}

} // namespace
} // namespace veldrane
