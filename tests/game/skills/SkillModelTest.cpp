/*
 * Checks the rules of the skill data itself, without taps or scenes: level requirements, points,
 * preset slots, and which trees and skills are shown. Tests define small sheets, sync the records
 * the rules read, and compare the answers of the model classes with values worked out from those
 * rows. The order within a test matters, because several of them change a bonus, a feature or a
 * sheet halfway and ask again, to show whether the answer follows the change or stays fixed. Most
 * edge cases concern a missing row, an unknown uid or a value exactly on a limit.
 */
#include "game/military/heroes/Hero.h"
#include "game/military/heroes/beasts/SyncedBeastUnit.h"
#include "game/skills/BeastSkillRecords.h"
#include "game/skills/BoundSkills.h"
#include "game/skills/HeroSkillPreset.h"
#include "game/skills/PlayerSkillCategory.h"
#include "game/skills/PresetHeroSkill.h"
#include "game/skills/SkillCategories.h"
#include "game/skills/Skills.h"
#include "support/PlainPlayer.h"
#include "support/Records.h"
#include "support/TestClient.h"

#include <gtest/gtest.h>

namespace veldrane {
namespace {

// The client is a member and so exists before the constructor's body runs, which syncs the plain
// player that the tests build on.
class SkillModel : public testing::Test {
protected:
    SkillModel() { syncPlainPlayer(); }
    TestClient client{{.game = true}};
};

TEST_F(SkillModel, TheMultiLevelReachStopsAtTheLevelThePointsDoNotCoverAndCountsOnlyTheLevelsTaken) {
    defineSheet("BeastSkill", R"([
        {"id": 51, "uid": "bite", "type": "Beast", "levels": [{"point_cost": 2}, {"point_cost": 3}, {"point_cost": 4},
            {"point_cost": 1, "req_level": 9}]},
        {"id": 52, "uid": "howl", "type": "Beast", "levels": [{"point_cost": 1, "requirements": {"bite": 2}}]}])");
    syncRecord("beast_unit", "1.4", {{"id", 4}, {"level", 5}});
    const BeastSkill* bite = BeastSkill::Get(51);
    ASSERT_TRUE(bite);
    struct Case {
        int from;
        double points;
        int level;
        double cost;
    };
    // From level 0 with 6 points, 2 + 3 = 5 fits, but another 4 would make 9, so the reach ends at
    // level 2. With 100 points it ends at 3, because the fourth row asks for beast level 9 and the
    // beast has 5. From level 1, exactly 7 points cover 3 + 4. From level 3 the same row stops it
    // at once, at no cost.
    for (const Case& each :
         {Case{0, 6, 2, 5}, Case{0, 1, 0, 0}, Case{0, 100, 3, 9}, Case{1, 7, 3, 7}, Case{3, 9, 3, 0}}) {
        const BeastSkill::Reach reach = bite->checkReqForMultipleLevels(4, each.from, each.points);
        EXPECT_EQ(reach.level, each.level) << each.from << " with " << each.points;
        EXPECT_EQ(reach.points, each.cost)
            << each.from << " with " << each.points << ": the refused level's cost is left out";
    }
    EXPECT_FALSE(bite->checkLevelReqs(4, 4)) << "beast level 5 is below 9";
    EXPECT_FALSE(bite->checkLevelReqs(4, 5)) << "no such row";
    EXPECT_FALSE(BeastSkill::Get(52)->checkLevelReqs(4, 1));
    syncRecord("boundbeastskill", "4.51", {{"beast_id", 4}, {"skill_id", 51}, {"level", 2}});
    EXPECT_TRUE(BeastSkill::Get(52)->checkLevelReqs(4, 1)) << "once bite has reached 2";

    // A beast preset's level has its row, and the row above, as a learned level has.
    struct Level {
        int level;
        std::optional<double> current;
        std::optional<double> next;
    };
    // Level 0 has no row of its own and the next costs 2. Level 4 is the last of four rows, so its
    // own cost of 1 is found and nothing follows.
    for (const Level& each : {Level{0, std::nullopt, 2}, Level{1, 2, 3}, Level{4, 1, std::nullopt}}) {
        syncRecord("preset_beast_skill", "4.1.51", {{"level", each.level}});
        const Ref<PresetBeastSkill> preset = PresetBeastSkill::Get(4, 1, 51);
        ASSERT_TRUE(preset);
        const Fields current = preset->getCurrentLevel();
        const Fields next = preset->getNextLevel();
        // The row is tested for existence before its cost is read, so that a missing row compares
        // as no value and cannot be mistaken for a cost.
        EXPECT_EQ(current.exists() ? std::optional(current.number("point_cost"_k)) : std::nullopt, each.current)
            << each.level;
        EXPECT_EQ(next.exists() ? std::optional(next.number("point_cost"_k)) : std::nullopt, each.next) << each.level;
    }
}

TEST_F(SkillModel, PresetSlotsCarryTheOffsetAndOpenByBonusOnlyUnderTheSheetsRequirement) {
    EXPECT_EQ(HeroSkillPreset::getPresetSlotId(3), 1000003);
    EXPECT_EQ(HeroSkillPreset::getSlotId(1000003), 3);
    EXPECT_EQ(HeroSkillPreset::getSlotId(7), 7);
    // Only ids above 1000000 lose the offset. The offset itself stays as it is, since taking it
    // off would give slot 0.
    EXPECT_EQ(HeroSkillPreset::getSlotId(1000000), 1000000);

    // These two rows tie the named bonus to the preset slots of heroes, so that the synced value
    // further down can count as slots.
    defineSheet("HeroPresetTarget", R"([{"uid": "hp_skill", "usage_type_id": 3}])");
    defineSheet("NamedBonus", R"([
        {"uid": "skill_preset_slots", "target": "hero_preset", "formula": "addition", "target_params": "hp_skill"}])");
    syncRecord("hero", "1", {{"level", 3}, {"is_active", 1}, {"status", 0}});
    EXPECT_FALSE(HeroSkillPreset::CanPresetSkill());
    EXPECT_TRUE(HeroSkillPreset::IsSlotUnlocked(5)) << "no unlock requirement in the sheet";
    // From here on the slots depend on the bonus. Before this constant was set, even slot 5
    // counted as unlocked although there was no bonus at all.
    setConstant("HERO", "SKILL_PRESET_UNLOCK_REQ", "1");
    syncRecord("citybonus", "1", {{"skill_preset_slots", 2}});
    EXPECT_TRUE(HeroSkillPreset::CanPresetSkill());
    EXPECT_EQ(HeroSkillPreset::GetUnlockedSlotsCount(), 2);
    EXPECT_TRUE(HeroSkillPreset::IsSlotUnlocked(2));
    // The offset is taken off before the comparison, so 1000002 is judged as slot 2, which a bonus
    // of 2 covers.
    EXPECT_TRUE(HeroSkillPreset::IsSlotUnlocked(1000002));
    EXPECT_FALSE(HeroSkillPreset::IsSlotUnlocked(3));

    // The two questions use different limits: a bonus above 0 is enough for the hero to preset
    // skills, but slot 1 needs a bonus of at least 1.
    syncRecord("citybonus", "1", {{"skill_preset_slots", 0.5}});
    EXPECT_TRUE(HeroSkillPreset::CanPresetSkill()) << "a fraction of a slot still lets the hero preset skills";
    EXPECT_FALSE(HeroSkillPreset::IsSlotUnlocked(1));
}

TEST_F(SkillModel, TreesShowByGateAndRequirementAndThePersistentTreeOnlyForHeroesWithItsSkills) {
    // The hero tree is free of conditions, the monster tree waits for a feature gate, the
    // persistent tree depends on the hero, and the ascended tree asks for a stronghold of level
    // 30, which the plain player lacks.
    defineSheet("HeroSkillCategory", R"([
        {"id": 1, "uid": "hero_skill_category_hero", "type": "Hero", "type_id": 0},
        {"id": 2, "uid": "hero_skill_category_monster", "type": "Monster", "type_id": 1,
            "visible_feature_gate": "MonsterTreeFeature"},
        {"id": 3, "uid": "hero_skill_category_persistent", "type": "Persistent", "type_id": 10},
        {"id": 4, "uid": "hero_skill_category_ascended", "type": "Ascended", "type_id": 2, "is_ascended": true,
            "visible_requirements": {"building_u_stronghold": 30}}])");
    defineSheet("CustomHeroDefinition", R"([{"id": 1, "uid": "herodef_arin"}, {"id": 2, "uid": "herodef_bram"}])");
    defineSheet("HeroSkill", R"([{"id": 7, "uid": "keep", "type": "Persistent", "hero_definition_uid": "herodef_arin",
        "levels": [{"point_cost": 1}]}])");
    EXPECT_TRUE(BoundHeroSkill::CanShowSkillType(0));
    EXPECT_FALSE(BoundHeroSkill::CanShowSkillType(1)) << "its gate is off";
    EXPECT_FALSE(BoundHeroSkill::CanShowSkillType(2)) << "its requirement fails";
    EXPECT_FALSE(BoundHeroSkill::CanShowSkillType(5)) << "no such tree";
    setFeature("MonsterTreeFeature");
    EXPECT_TRUE(BoundHeroSkill::CanShowSkillType(1));
    // With the gate on, the hero, monster and persistent trees count, and the ascended tree still
    // fails its requirement.
    EXPECT_EQ(HeroSkillCategory::GetAllVisibleCategories().size(), 3u);
    EXPECT_TRUE(HeroSkillCategory::Get(4)->isAscended());

    const std::vector<std::string> uids{"hero_skill_category_hero", "hero_skill_category_persistent", "nothing"};
    // The number is the id of a hero definition: 1 is arin, who owns the persistent skill, and 2
    // is bram. The unknown uid in the list is skipped. Without a definition the persistent tree is
    // left out as well.
    EXPECT_EQ(HeroSkillCategory::GetVisibleCategoriesFromUidList(uids, 1).size(), 2u);
    EXPECT_EQ(HeroSkillCategory::GetVisibleCategoriesFromUidList(uids, 2).size(), 1u) << "bram has no persistent skill";
    EXPECT_EQ(HeroSkillCategory::GetVisibleCategoriesFromUidList(uids, std::nullopt).size(), 1u);
    EXPECT_EQ(BoundHeroSkill::GetSkillType("Monster"), "1");
    EXPECT_EQ(BoundHeroSkill::GetSkillType("Nothing"), "");
    // The question takes a type_id and not a row id: the persistent tree has id 3 but type_id 10.
    EXPECT_TRUE(BoundHeroSkill::isPersistentSkill(10));
    EXPECT_FALSE(BoundHeroSkill::isPersistentSkill(4));
}

TEST_F(SkillModel, PlayerPointsComeFromTheProgressionAndASharedOneCountsOnce) {
    defineSheet("PlayerSkillProgression", R"([{"id": 1, "uid": "prog", "levels": [{"points": 2}, {"points": 5}]},
        {"id": 2, "uid": "other", "levels": [{"points": 9}]}])");
    defineSheet("PlayerSkillCategory", R"([
        {"id": 1, "uid": "war", "type": "War", "type_id": 1, "player_skill_progression": "prog"},
        {"id": 2, "uid": "trade", "type": "Trade", "type_id": 2, "player_skill_progression": "prog"}])");
    defineSheet("PlayerSkill", R"([{"id": 31, "uid": "drill", "type": "War",
        "levels": [{"point_cost": 1}, {"point_cost": 2}, {}]}])");
    syncRecord("empire", "1",
               {{"total_skill_points_war", 5},
                {"used_skill_points_war", 1},
                {"total_skill_points_trade", 5},
                {"used_skill_points_trade", 3}});
    // A row holds the total reached at that player level and not a gain, so level 2 gives 5 and
    // not 2 + 5 = 7.
    EXPECT_EQ(PlayerSkillProgression::GetTotalPoints(2, "prog"), 5);
    EXPECT_EQ(PlayerSkillProgression::GetTotalPoints(9, "prog"), 5) << "clamped to the last row";
    EXPECT_EQ(PlayerSkillProgression::GetTotalPoints(0, "prog"), 0);
    EXPECT_EQ(PlayerSkillProgression::GetTotalPoints(1, "other"), 9);
    // Both trees report a total of 5 from one progression, and adding them would count the points
    // twice. The war tree is met first, so its 1 used point is taken off and the 3 used in trade
    // are not.
    EXPECT_EQ(PlayerSkillProgression::GetAvailablePoints(), 5 - 1) << "through the first tree met of the progression";

    const PlayerSkill* drill = PlayerSkill::Get(31);
    // The sum runs from the given level to the last one, and the third row has no cost: 1 + 2 + 0
    // = 3. Starting past the last row gives 0.
    EXPECT_EQ(drill->getCummulativeCostFrom(1), 3);
    EXPECT_EQ(drill->getCummulativeCostFrom(4), 0);
    EXPECT_EQ(drill->getPointCost(3), 0);
    // A row without a level requirement reads as player level 1.
    EXPECT_EQ(drill->getPlayerLevelReq(3), 1);
    ASSERT_TRUE(drill->getProgression());
    EXPECT_EQ(drill->getProgression()->uid(), "prog");
    EXPECT_EQ(PlayerSkillCategory::GetSkillType("Trade"), "2");
    EXPECT_EQ(PlayerSkillCategory::GetSkillType("Nothing"), "");
    // Replacing the sheet must also rebuild the lookups made from it. Type 7 is found, and type 1
    // is gone with its row.
    defineSheet("PlayerSkillCategory", R"([{"id": 2, "uid": "trade", "type": "Trade", "type_id": 7}])");
    EXPECT_EQ(PlayerSkillCategory::GetSkillType("Trade"), "7") << "the indexes follow a changed sheet";
    EXPECT_EQ(PlayerSkillCategory::GetBySkillTypeId(7)->uid(), "trade");
    EXPECT_FALSE(PlayerSkillCategory::GetBySkillTypeId(1));
}

TEST_F(SkillModel, PresetPermissionFollowsTheCategorysFlagsGateAndBonus) {
    struct Case {
        const char* fields;
        bool expected;
    };
    // No bonus is synced in this test, so a tree that is unlocked by bonus refuses presets. The
    // fourth case allows them all the same: its feature is off, and the bonus is demanded only
    // while that feature is on.
    const Case cases[] = {
        {R"("preset_allowed": false)", false},
        {R"("preset_allowed": true)", true},
        {R"("preset_allowed": true, "unlocked_by_bonus": true)", false},
        {R"("preset_allowed": true, "unlocked_by_bonus": true, "preset_feature_gate": "OffFeature")", true},
        {R"("preset_allowed": true, "preset_requirements": {"building_u_stronghold": 30})", false},
    };
    for (const Case& each : cases) {
        // The case's fields are spliced into the JSON row, so each text must be a valid run of
        // members without a trailing comma.
        defineSheet("HeroSkillCategory", std::string(R"([{"id": 1, "uid": "hero_skill_category_hero", "type": "Hero",
            "type_id": 0, )") + each.fields + "}]");
        EXPECT_EQ(BoundHeroSkill::CanPreset(0), each.expected) << each.fields;
    }
    EXPECT_FALSE(BoundHeroSkill::CanPreset(4)) << "no such tree";
}

TEST_F(SkillModel, LocksVisibilityTotalsAndBonusTexts) {
    defineSheet("HeroSkillCategory", R"([{"id": 1, "uid": "hero_skill_category_hero", "type": "Hero", "type_id": 0},
        {"id": 2, "uid": "hero_skill_category_ascended", "type": "Ascended", "type_id": 2, "is_ascended": true}])");
    // Edge tests hero levels, soar ascended levels, and gated a feature that is off at first. Its
    // cost of 50 is large enough to show clearly if it slips into a total.
    defineSheet("HeroSkill", R"([
        {"id": 7, "uid": "edge", "type": "Hero", "hide_until_level": 3, "display_lvl_req": "4:max",
         "levels": [{"req_level": 5, "cumulative_point_cost": 2}, {"req_level": 9, "cumulative_point_cost": 5}]},
        {"id": 8, "uid": "soar", "type": "Ascended", "ascended_type": 2, "hide_until_ascended_level": 1,
         "levels": [{"ascended_req_level": 2, "cumulative_point_cost": 4}]},
        {"id": 9, "uid": "gated", "type": "Hero", "feature": "LaterFeature", "levels": [{"cumulative_point_cost": 50}]}])");
    syncRecord("hero", "1", {{"level", 4}, {"experience", 0}, {"is_active", 1}, {"status", 0}});
    const Ref<Hero> hero = Hero::Get(1);
    const HeroSkill& edge = *HeroSkill::Get("edge");
    const HeroSkill& soar = *HeroSkill::Get("soar");

    EXPECT_TRUE(edge.levelLocked(hero.get())) << "row 1 asks for level 5";
    EXPECT_TRUE(edge.levelLocked(hero.get(), std::nullopt, 7)) << "a level without a row reads row 1";
    // Being visible and being locked are separate: the hero's level 4 is past edge's limit of 3
    // for hiding, but below the 5 its first row asks for.
    EXPECT_TRUE(edge.isVisible(hero.get()));
    EXPECT_FALSE(edge.isVisible(nullptr));
    EXPECT_FALSE(edge.CheckRequirements(*hero)) << "level 4 is not completed";
    EXPECT_TRUE(soar.isAscendedType());
    EXPECT_FALSE(edge.isAscendedType());
    // The argument is the hero's ascended level: 1 is below the 2 that soar's first row asks for.
    // Edge has no such requirement, so even 0 does not lock it.
    EXPECT_TRUE(soar.ascendLevelLocked(1));
    EXPECT_FALSE(edge.ascendLevelLocked(0));
    EXPECT_FALSE(soar.isVisible(hero.get())) << "no ascended level yet";
    syncRecord("HeroAscendedLevel", "1", {{"level", 1}});
    EXPECT_TRUE(soar.isVisible(hero.get())) << "keyed by the hero alone before any typed key";

    // The tree's total takes the last cumulative cost of its skills, 5 for edge, and leaves out
    // gated while its feature is off. Turning the feature on afterwards does not make it 55, since
    // the first answer is kept. A test that needs another total must set its features before
    // asking.
    EXPECT_EQ(HeroSkill::GetTotalPointsForTree("Hero"), 5);
    setFeature("LaterFeature");
    EXPECT_EQ(HeroSkill::GetTotalPointsForTree("Hero"), 5) << "fixed on the first question";
    EXPECT_EQ(HeroSkill::GetTotalPointsForTree("Nothing"), 0);

    // The second argument picks the format: 1 gives a percentage and 0 a plain number with
    // thousands separators. Zero gets no plus sign, and text that is not a number becomes "0".
    EXPECT_EQ(Skill::FormatBonus(0.25, 1), "+25%");
    EXPECT_EQ(Skill::FormatBonus(0, 1), "0%");
    EXPECT_EQ(Skill::FormatBonus(1500, 0), "+1,500");
    EXPECT_EQ(Skill::FormatBonus("many", 0), "0");
}

TEST_F(SkillModel, PresetSkillsAreIndexedBySlotAndAnUnknownHeroWarns) {
    defineSheet("HeroSkill", R"([{"id": 7, "uid": "edge", "type": "Hero", "levels": [{}, {}]}])");
    syncRecord("preset_hero_skill", "1.1000002.7", {{"level", 2}});
    // Skills are found by hero, then by slot with its offset, then by skill id. A slot without
    // skills gives a null pointer, so the result is checked before it is used.
    const PresetHeroSkill::SkillsById* slot = PresetHeroSkill::GetForSlot(1, 1000002);
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(slot->at(7)->level(), 2);
    EXPECT_EQ(PresetHeroSkill::GetLevel("edge", 1, 1000002), 2);
    EXPECT_EQ(PresetHeroSkill::GetForSlot(1, 1000003), nullptr) << "another slot, without a warning";
    // The warning is announced before the call that causes it. Only a hero without any preset data
    // is reported; an empty slot of a known hero, as above, is a normal case.
    client.expectLog("unexpected hero_id 5. Check data syncing.");
    EXPECT_EQ(PresetHeroSkill::GetForSlot(5, 1000002), nullptr);
}

} // namespace
} // namespace veldrane
