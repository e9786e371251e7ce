/*
 * Tests the skill graph of a hero: which next level a skill may take, how far a budget of points
 * goes, and how synced records and a rise in hero level reach the graph. The fixture defines three
 * skills and two heroes of level 2; each test then learns levels through records, takes a graph
 * from the hero and queries it or listens to it. Single queries answer at once, but a re-check of
 * the nodes is spread over frames, so the client has to run before its results are read.
 */
#include "game/military/heroes/Hero.h"
#include "game/military/heroes/skills/SkillGraph.h"
#include "game/skills/BoundSkills.h"
#include "support/PlainPlayer.h"
#include "support/Records.h"
#include "support/TestClient.h"

#include <gtest/gtest.h>

namespace veldrane {
namespace {

class HeroSkillGraph : public testing::Test {
protected:
    HeroSkillGraph() {
        syncPlainPlayer();
        // "root" costs 2 a level; "leaf" needs root 3 at its first level and root 5 at its second; "self" names itself.
        defineSheet("HeroSkill", R"([
            {"id": 1, "uid": "root", "type": "Hero", "levels": [
                {"req_level": 1, "point_cost": 2, "cumulative_point_cost": 2},
                {"req_level": 1, "point_cost": 2, "cumulative_point_cost": 4},
                {"req_level": 1, "point_cost": 2, "cumulative_point_cost": 6},
                {"req_level": 1, "point_cost": 2, "cumulative_point_cost": 8},
                {"req_level": 3, "point_cost": 2, "cumulative_point_cost": 10}]},
            {"id": 2, "uid": "leaf", "type": "Hero", "levels": [
                {"req_level": 1, "point_cost": 1, "cumulative_point_cost": 1, "requirements": {"root": 3}},
                {"req_level": 1, "point_cost": 1, "cumulative_point_cost": 2, "requirements": {"root": 5}}]},
            {"id": 3, "uid": "self", "type": "Hero", "levels": [
                {"req_level": 1, "point_cost": 1, "cumulative_point_cost": 1, "requirements": {"self": 4}}]}])");
        syncRecord("hero", "1", {{"level", 2}, {"is_active", 1}});
        syncRecord("hero", "2", {{"level", 2}});
    }

    static void learn(int heroId, int skillId, int level) {
        // The key has the form hero.skill, so learn(1, 1, 3) writes record 1.1, the one deleted
        // further down to bring the level back to 0.
        syncRecord("boundheroskill", SyncedData::MakeKey(heroId, skillId),
                   {{"hero_id", heroId}, {"skill_id", skillId}, {"level", level}, {"type", 0}});
    }

    TestClient client{{.game = true}};
};

TEST_F(HeroSkillGraph, NextLevelsAreCheckedAgainstParentsHeroLevelAndTheTop) {
    learn(1, 1, 2);
    const Ref<SkillGraph> graph = Hero::Get(1)->skillGraph();
    // The second argument is the level held, so this asks about leaf's first level, which needs
    // root 3 while root stands at 2.
    const SkillCheck leaf = graph->checkNextLevel(2, 0);
    EXPECT_FALSE(leaf.available);
    EXPECT_EQ(leaf.meets_skill_requirements, false) << "root is one level short";
    EXPECT_EQ(leaf.meets_hero_level_requirements, true);
    EXPECT_TRUE(graph->checkNextLevel(3, 0).available) << "a skill's requirement on itself is ignored";
    const SkillCheck top = graph->checkNextLevel(3, 1);
    EXPECT_TRUE(top.isMax);
    EXPECT_FALSE(top.available);
    EXPECT_EQ(top.level, 1);

    // Levels for a budget stop at the budget and at a level whose requirements fail.
    EXPECT_EQ(graph->checkReqForMultipleLevels(1, 3, 5).level, 4);
    // The numbers fit a first level to buy and a budget: levels 3 and 4 cost 2 + 2 = 4, and level
    // 5 would bring that to 6. Asked from level 5 on, nothing can be bought, so the answer is the
    // level below it, 4, with 0 points.
    EXPECT_EQ(graph->checkReqForMultipleLevels(1, 3, 5).points, 4);
    EXPECT_EQ(graph->checkReqForMultipleLevels(1, 5, 10).level, 4) << "level 5 needs hero level 3";
    EXPECT_EQ(graph->checkReqForMultipleLevels(1, 5, 10).points, 0);

    // Auto-fill towards the levels that leaf asks for: 3 fits in 3 points, 5 does not.
    EXPECT_EQ(graph->getAvailableAutoFillPoints(1, 1, 4).level, 3);
    // Counted from level 1, root 3 costs 6 - 2 = 4 by the cumulative costs and root 5 costs 10 - 2
    // = 8. A budget that reaches neither gives level 0, not the level started from.
    EXPECT_EQ(graph->getAvailableAutoFillPoints(1, 1, 4).points, 4);
    EXPECT_EQ(graph->getAvailableAutoFillPoints(1, 1, 0).level, 0);
}

TEST_F(HeroSkillGraph, SyncedLevelsReachOnlyTheirOwnGraphUntilPurged) {
    const Ref<Hero> hero = Hero::Get(1);
    const Ref<SkillGraph> plain = hero->skillGraph();
    const Ref<SkillGraph> preset = hero->skillGraph(std::nullopt, 1);
    const Ref<SkillGraph> gear = hero->skillGraph(2);
    EXPECT_EQ(hero->skillGraph(std::nullopt, 1), preset);
    std::vector<std::pair<int, int>> heard;
    const Connection listening = plain->_addListener(
        [&](const SkillCheck& check) { heard.emplace_back(check.skill->id, check.skill->currentLevel); });

    learn(1, 1, 3);
    learn(2, 1, 5);
    EXPECT_EQ(plain->node(1)->currentLevel, 3) << "another hero's record leaves the graph alone";
    EXPECT_EQ(preset->node(1)->currentLevel, 0);
    deleteRecord("boundheroskill", "1.1");
    EXPECT_EQ(plain->node(1)->currentLevel, 0);
    // Only the changed skill of this hero is reported, with the new level already in its node; a
    // deleted record counts as a change to 0.
    EXPECT_EQ(heard, (std::vector<std::pair<int, int>>{{1, 3}, {1, 0}}));

    // The preset graph of slot 1 reads the records whose middle key part is 1000001, so it ends at
    // level 1 and ignores the level 2 stored under plain 1.
    syncRecord("preset_hero_skill", "1.1000001.2", {{"level", 1}});
    syncRecord("preset_hero_skill", "1.1.2", {{"level", 2}});
    syncRecord("preset_hero_skill", "1.1000002.2", {{"level", 1}});
    EXPECT_EQ(preset->node(2)->currentLevel, 1);
    EXPECT_EQ(gear->node(2)->currentLevel, 0) << "the gear preset of slot 2 is stored under slot 2";
    EXPECT_EQ(plain->node(2)->currentLevel, 0);

    // A graph handed out before the purge hears no later records, while the next call gives one
    // that holds the levels synced since.
    hero->skillGraphPurge();
    learn(1, 1, 4);
    EXPECT_EQ(plain->node(1)->currentLevel, 0);
    EXPECT_EQ(hero->skillGraph()->node(1)->currentLevel, 4);
}

TEST_F(HeroSkillGraph, ARiseOfTheHeroRechecksTheSkillsItCanHaveOpenedOverSeveralFrames) {
    learn(1, 1, 4);
    const Ref<SkillGraph> graph = Hero::Get(1)->skillGraph();
    std::vector<int> heard;
    const Connection listening =
        graph->_addListener([&](const SkillCheck& check) { heard.push_back(check.skill->id); });
    syncRecord("hero", "1", {{"level", 3}});
    // The flag is up as soon as the new level is synced; the nodes are reported in later frames,
    // in an order the test does not rely on, hence the sort.
    EXPECT_TRUE(graph->isRechecking());
    client.frames(5);
    EXPECT_FALSE(graph->isRechecking());
    std::ranges::sort(heard);
    EXPECT_EQ(heard, (std::vector<int>{1, 2, 3}));

    // A second re-check that starts while the first is under way leaves the first to finish its own nodes.
    std::vector<int> byLevel;
    std::vector<int> byRoot;
    graph->checkAllNextLevel({}, [&](const SkillCheck& check) { byLevel.push_back(check.skill->id); });
    client.frames(1);
    // One frame has run, so the first pass is under way. Its exact list of 1, 2, 3 shows that this
    // pass neither took nodes from it nor made it report one twice.
    graph->checkAllNextLevel([](const SkillNode& node) { return node.id == 1; },
                             [&](const SkillCheck& check) { byRoot.push_back(check.skill->id); });
    client.frames(5);
    EXPECT_FALSE(graph->isRechecking());
    std::ranges::sort(byLevel);
    EXPECT_EQ(byLevel, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(byRoot, (std::vector<int>{1}));
}

} // namespace
} // namespace veldrane
