/*
 * Drives the game server in-process and checks how hero, player and beast skills are learned,
 * given back, reset and equipped from presets. Requests go in through the fixture's call helper
 * under one session, and the outcome is read back from the saved records of player 1. Where a test
 * needs a state that ordinary actions would take long to reach, it writes records straight into
 * the player through the server's change callback. Steps within a test build on each other: a
 * refusal is expected to leave points and levels as they were, so later totals depend on the
 * earlier calls in order.
 */
#include "platform/app/Process.h"
#include "sandbox/game/GameServer.h"
#include "sandbox/rules/AllRules.h"
#include "sandbox/rules/Bonuses.h"
#include "support/TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <optional>

namespace veldrane::sandbox {
namespace {

/// The sample content's skills: a hero tree whose first skill costs 1, 1, 2, 2, 3 and opens two more at its first
/// level, two player trees paid by one progression that gives 2 points at player level 1, and a drake's tree in which
/// "roar" asks for "bite" and "wings" for beast level 4. A new player owns one economy reset tome.
class SkillRules : public testing::Test {
protected:
    SkillRules() {
        server.emplace(state.path(), content, rules, "wss://127.0.0.1/realtime");
        // A fixed clock keeps results independent of when the tests run; together with the fixed
        // seed, no bots and a paused kingdom, only the test's own calls should move the state.
        server->useClock([] { return 1'800'000'000.0; });
        server->controlKingdom({.seed = 3, .botCount = 0, .paused = true});
        // The key returned here goes into each later request. The helpers below read player 1, so
        // this first session has to be the one that creates that player.
        session = server->startSession({})["session"]["key"].text();
    }

    // Adds the session key to the action's own fields and returns the content of the first answer.
    // Success is the absence of an "error" field, which is why tests check isPresent() for
    // accepted requests and compare text for refused ones.
    Value call(const std::string& action, Value params = Value::map()) {
        params.set("_session", session);
        return server->call(action, params).at(0)["content"];
    }
    // Looks the records up anew on each use, so an expectation sees the state after the latest
    // action. Row keys join ids with dots: "1.101" is skill 101 of hero 1.
    Value records(const char* classKey) { return server->savedPlayer(1)["records"][classKey]; }
    Value hero() { return records("hero")["1"]; }
    Value empire() { return records("empire")["1"]; }
    // Sets the total, not what is left: spent points are counted apart in used_skill_points, and
    // what can still be spent is the difference. The hero is also raised to level 10.
    void givePoints(double points) {
        server->change(1, [points](Call& call) {
            call.player.set("hero", "1", {{"total_skill_points_hero", points}, {"level", 10}});
        });
    }

    // Declaration order matters: members are destroyed in reverse, so the server goes before the
    // rules, the content and the state directory it was built from. The optional lets it be
    // constructed in the constructor body, once those exist.
    TemporaryDirectory state;
    ContentServer content{platform::findInstallDirectory() + "/content/game"};
    Rules rules = allRules();
    std::optional<GameServer> server;
    std::string session;
};

TEST_F(SkillRules, AHeroLearnsLevelsItCanPayForInOrderOfTheirRequirementsAndGivesThemBack) {
    givePoints(5);
    // The "levels" field is a number of levels to add, not the level to reach, as the refusals
    // below depend on.
    const auto learn = [&](const char* skill, const char* levels) {
        return call("hero/learn_skill", {{"hero_id", "1"}, {"skill_id", skill}, {"levels", levels}})["error"];
    };
    EXPECT_EQ(learn("102", "1"), "hero_skill_error_requirements_not_met");
    // Two levels cost 1 + 1, leaving 3 of the 5 points and meeting what skill 102 asks for.
    EXPECT_FALSE(learn("101", "2").isPresent());
    EXPECT_EQ(records("boundheroskill")["1.101"]["level"], 2);
    EXPECT_EQ(records("boundheroskill")["1.101"]["type"], 0);
    EXPECT_EQ(hero()["used_skill_points"], 2);
    // From level 2, four more would pass the top level of 5. They would also cost too much, so
    // this answer shows that the level limit is tested before the points.
    EXPECT_EQ(learn("101", "4"), "hero_skill_error_max_level");
    EXPECT_EQ(learn("101", "3"), "hero_skill_error_not_enough_points") << "2 + 2 + 3 is more than the 3 left";
    EXPECT_FALSE(learn("102", "1").isPresent());

    EXPECT_EQ(call("hero/downgrade_skill", {{"hero_id", "1"}, {"skill_id", "101"}, {"levels", "2"}})["error"],
              "hero_skill_error_required")
        << "blade still needs vigor at 1";
    // Going from level 2 to 1 keeps the requirement of skill 102 met and returns the 1 point the
    // second level cost: 3 used becomes 2.
    EXPECT_FALSE(
        call("hero/downgrade_skill", {{"hero_id", "1"}, {"skill_id", "101"}, {"levels", "1"}})["error"].isPresent());
    EXPECT_EQ(records("boundheroskill")["1.101"]["level"], 1);
    EXPECT_EQ(hero()["used_skill_points"], 2) << "1 + 1 for blade and vigor";
}

/// Deep Packs asks for fifty archers standing in the city beside its skills.
TEST_F(SkillRules, ASkillThatAsksForTroopsWaitsForThemInTheCity) {
    givePoints(10);
    // The two skills are written directly as learned, so the troop count is the one requirement
    // still unmet. The used points are not touched by this.
    server->change(1, [](Call& call) {
        call.player.set("boundheroskill", "1.101", {{"level", 1}});
        call.player.set("boundheroskill", "1.103", {{"level", 2}});
        call.player.set("city_unit", "1.2", {{"city_id", 1}, {"unit_id", 2}, {"unit_count", 40}});
    });
    const Value learn{{"hero_id", "1"}, {"skill_id", "105"}, {"levels", "1"}};
    EXPECT_EQ(call("hero/learn_skill", learn)["error"], "hero_skill_error_requirements_not_met") << "40 archers";
    // Only the count is given; the test relies on the row keeping its other fields. The same
    // request is then sent again, so the ten extra archers alone account for the changed answer.
    server->change(1, [](Call& call) { call.player.set("city_unit", "1.2", {{"unit_count", 50}}); });
    EXPECT_FALSE(call("hero/learn_skill", learn)["error"].isPresent());
    EXPECT_EQ(records("boundheroskill")["1.105"]["level"], 1);
    EXPECT_EQ(records("city_unit")["1.2"]["unit_count"], 50) << "the troops are asked for, not spent";
}

/// Beast Lore opens with its feature: the kingdom does not teach it while the player's gates keep it closed.
TEST_F(SkillRules, ASkillOfAClosedFeatureIsNotTaughtUntilTheFeatureOpens) {
    givePoints(5);
    const Value learn{{"hero_id", "1"}, {"skill_id", "111"}, {"levels", "1"}};
    EXPECT_EQ(call("hero/learn_skill", learn)["error"], "hero_skill_error_requirements_not_met");
    // A refused request must not leave even an empty row behind.
    EXPECT_FALSE(records("boundheroskill")["1.111"].isPresent());
    server->change(1,
                   [](Call& step) { step.player.set("GameFeatureCohort", "Global", {{"HeroSkillLoreFeature", 1}}); });
    EXPECT_FALSE(call("hero/learn_skill", learn)["error"].isPresent());
    EXPECT_EQ(records("boundheroskill")["1.111"]["level"], 1);
}

/// A learned level's benefit is the hero's bonus, and counts among the player's bonuses while the hero is active.
TEST_F(SkillRules, ALearnedSkillsBenefitIsTheHerosBonusUntilItIsGivenBack) {
    givePoints(5);
    // bonusValue needs a Call, so it is evaluated inside a change callback that hands the result
    // out by reference. The starting -1 would show up in the comparison if the callback never ran.
    const auto bonus = [&](const char* uid) {
        double value = -1;
        server->change(1, [&](Call& call) { value = bonusValue(call, uid); });
        return value;
    };
    ASSERT_FALSE(
        call("hero/learn_skill", {{"hero_id", "1"}, {"skill_id", "101"}, {"levels", "2"}})["error"].isPresent());
    ASSERT_FALSE(
        call("hero/learn_skill", {{"hero_id", "1"}, {"skill_id", "102"}, {"levels", "1"}})["error"].isPresent());
    // The hero's level gives its own troop attack beside the skills'.
    double levels = 0;
    for (const Value& row : content.sheet("HeroLevel").items())
        if (row["level"] == records("hero")["1"]["level"])
            levels = row["benefit"]["troop_attack"].number();
    // Without a matching level row the sum would stay 0, and the checks below could no longer tell
    // the level's share from the skill's.
    ASSERT_GT(levels, 0);
    EXPECT_DOUBLE_EQ(records("herobonus")["1"]["troop_health"].number(), 0.02) << "vigor at its second level";
    EXPECT_DOUBLE_EQ(records("herobonus")["1"]["troop_attack"].number(), 0.02 + levels) << "blade at its first";
    EXPECT_DOUBLE_EQ(bonus("troop_attack"), 0.02 + levels);
    EXPECT_GT(records("herobonus")["1"]["hero_max_energy_limit"].number(), 0) << "the hero's other bonuses stay";

    ASSERT_FALSE(
        call("hero/downgrade_skill", {{"hero_id", "1"}, {"skill_id", "102"}, {"levels", "1"}})["error"].isPresent());
    EXPECT_DOUBLE_EQ(records("herobonus")["1"]["troop_attack"].number(), levels) << "a level given back gives nothing";
    EXPECT_DOUBLE_EQ(bonus("troop_attack"), levels);
    EXPECT_DOUBLE_EQ(bonus("troop_health"), 0.02);
}

// Each tree has its own total and its own used count on the empire record. Skills 201 and 202 take
// both economy points, so learning 204 afterwards can only be paid from the military ones.
TEST_F(SkillRules, PlayerSkillsSpendThePointsOfTheirProgressionAndAResetGivesATreeBack) {
    EXPECT_EQ(empire()["total_skill_points_economy"], 2) << "level 1 of the progression";
    EXPECT_EQ(empire()["total_skill_points_military"], 2);
    const auto learn = [&](const char* skill) {
        return call("player_skill/learn_skill", {{"skill_id", skill}, {"levels", "1"}})["error"];
    };
    EXPECT_EQ(learn("202"), "player_skill_error_requirements_not_met");
    EXPECT_FALSE(learn("201").isPresent());
    // One economy point is still unspent here, so the player's level is what stops the second
    // level.
    EXPECT_EQ(learn("201"), "player_skill_error_level_too_low") << "its second level asks for player level 2";
    EXPECT_FALSE(learn("202").isPresent());
    EXPECT_EQ(records("boundplayerskill")["201"]["type"], 1);
    EXPECT_EQ(empire()["used_skill_points_economy"], 2);
    EXPECT_FALSE(learn("204").isPresent()) << "the military tree keeps its own count";

    const auto reset = [&](const char* category, const char* item) {
        return call("inventory/use_reset_player_skills_item",
                    {{"item_id", item}, {"category_id", category}, {"buy", "0"}})["error"];
    };
    EXPECT_EQ(reset("1", "606"), "item_use_wrong_item");
    // With "buy" at 0 the reset must come out of the owned stock, which holds a single tome. The
    // skill rows stay after it with level 0 instead of being removed.
    EXPECT_FALSE(reset("1", "605").isPresent());
    EXPECT_EQ(records("boundplayerskill")["201"]["level"], 0);
    EXPECT_EQ(records("boundplayerskill")["202"]["level"], 0);
    EXPECT_EQ(records("boundplayerskill")["204"]["level"], 1) << "another tree is left alone";
    EXPECT_EQ(empire()["used_skill_points_economy"], 0);
    EXPECT_TRUE(reset("1", "605").isPresent()) << "the one tome is used up";
}

// Preset levels are kept apart from learned ones: requirements and costs are worked out within the
// preset, and the hero changes only when it is equipped.
TEST_F(SkillRules, PresetSkillsSpendThePresetsOwnPointsAndEquipOntoTheHero) {
    givePoints(5);
    server->change(1, [](Call& call) { call.player.set("hero", "1", {{"is_active", 1}}); });
    const auto preset = [&](const char* action, const char* skill, const char* levels) {
        return call(action, {{"preset_slot_id", "2"}, {"skill_id", skill}, {"levels", levels}})["error"];
    };
    EXPECT_EQ(preset("hero/assign_skill_preset_skill", "102", "1"), "hero_skill_error_requirements_not_met")
        << "against the preset's own levels";
    EXPECT_FALSE(preset("hero/assign_skill_preset_skill", "101", "2").isPresent());
    EXPECT_FALSE(preset("hero/assign_skill_preset_skill", "102", "1").isPresent());
    // The skill preset in slot 2 is stored under 1000002, while the gear preset of the same slot
    // further down uses plain 2, so the two cannot overwrite each other's rows.
    EXPECT_EQ(records("preset_hero_skill")["1.1000002.101"]["level"], 2);
    EXPECT_EQ(records("hero_skill_preset")["1.2"]["assigned_points_hero"], 3);
    EXPECT_EQ(records("boundheroskill")["1.101"]["level"].integer(), 0) << "the learned skills stay";
    EXPECT_EQ(preset("hero/downgrade_skill_preset_hero_skill", "101", "2"), "hero_skill_error_required");
    // Skill 102 has to go first because it rests on 101. Its 1 point comes back, so the preset
    // drops from 3 assigned points to 2.
    EXPECT_FALSE(preset("hero/downgrade_skill_preset_hero_skill", "102", "1").isPresent());
    EXPECT_EQ(records("hero_skill_preset")["1.2"]["assigned_points_hero"], 2);
    EXPECT_FALSE(preset("hero/preset_skills", "101", "1").isPresent()) << "a gear preset under its own slot";
    EXPECT_EQ(records("preset_hero_skill")["1.2.101"]["level"], 1);

    EXPECT_FALSE(
        call("hero/equip_hero_skill_preset_to_hero", {{"hero_skill_preset_slot_id", "2"}})["error"].isPresent());
    // Level 2 comes from the skill preset; the gear preset just written under slot 2 holds the
    // same skill at level 1 and must not be picked up.
    EXPECT_EQ(records("boundheroskill")["1.101"]["level"], 2);
    EXPECT_EQ(hero()["used_skill_points"], 2);
    EXPECT_EQ(call("hero/equip_hero_skill_preset_to_hero", {{"hero_skill_preset_slot_id", "3"}})["error"],
              "hero_skill_preset_error_empty");

    // A tome takes the tree back; buying one is paid for.
    const auto reset = [&](const char* item, const char* buy) {
        return call("hero/reset_skill_tree",
                    {{"hero_id", "1"}, {"skill_type", "0"}, {"item_id", item}, {"buy", buy}})["error"];
    };
    // Offering to buy does not get round the item check: a tome for another kind of tree is
    // refused first.
    EXPECT_EQ(reset("605", "1"), "item_use_wrong_item");
    EXPECT_FALSE(reset("607", "1").isPresent());
    EXPECT_EQ(records("boundheroskill")["1.101"]["level"], 0);
    EXPECT_EQ(hero()["used_skill_points"], 0);
}

TEST_F(SkillRules, ABeastLearnsInOrderGivesBackAndEquipsAPresetOfItsOwnLevels) {
    // The beast is written directly, at level 2 with 4 points: enough to learn several skills, yet
    // below the level 4 that skill 303 asks for.
    server->change(1, [](Call& call) {
        call.player.set(
            "beast_unit", "1.1",
            {{"beast_id", 1}, {"id", 1}, {"level", 2}, {"is_in_city", true}, {"total_skill_points_beast", 4}});
    });
    const auto beast = [&](const char* action, const char* skill, const char* levels, Value extra = Value::map()) {
        extra.set("beast_id", "1");
        extra.set("skill_id", skill);
        extra.set("levels", levels);
        return call(std::string("beast/") + action, extra)["error"];
    };
    const auto unit = [&] { return records("beast_unit")["1.1"]; };
    EXPECT_EQ(beast("learn_skill", "304", "1"), "beast_skill_error_requirements_not_met") << "roar needs bite 1";
    EXPECT_EQ(beast("learn_skill", "303", "1"), "beast_skill_error_level") << "wings need beast level 4";
    EXPECT_EQ(beast("learn_skill", "302", "4"), "beast_skill_error_max_level");
    EXPECT_FALSE(beast("learn_skill", "302", "2").isPresent());
    EXPECT_FALSE(beast("learn_skill", "304", "1").isPresent());
    EXPECT_EQ(records("boundbeastskill")["1.302"]["level"], 2);
    EXPECT_EQ(records("boundbeastskill")["1.304"]["type"], "Beast");
    EXPECT_EQ(unit()["used_skill_points_beast"], 3);
    // Skill 302 costs 1, 1 and 2 for its three levels. With it at level 2 and 304 at level 1, 3 of
    // the 4 points are used, so the third level is out of reach.
    EXPECT_EQ(beast("learn_skill", "302", "1"), "beast_skill_error_not_enough_points") << "2 more with 1 left";
    EXPECT_EQ(beast("downgrade_skill", "302", "2"), "beast_skill_error_required") << "roar still needs bite at 1";
    EXPECT_FALSE(beast("downgrade_skill", "302", "1").isPresent());
    EXPECT_EQ(records("boundbeastskill")["1.302"]["level"], 1);
    EXPECT_EQ(unit()["used_skill_points_beast"], 2);
    EXPECT_EQ(call("beast/learn_skill", {{"beast_id", "9"}, {"skill_id", "302"}})["error"], "beast_error_not_found");

    const Value slot2 = {{"skill_preset_slot_id", "2"}};
    EXPECT_EQ(beast("learn_skillpreset_skill", "304", "1", slot2), "beast_skill_error_requirements_not_met")
        << "against the preset's own levels";
    EXPECT_FALSE(beast("learn_skillpreset_skill", "302", "2", slot2).isPresent());
    EXPECT_FALSE(beast("learn_skillpreset_skill", "301", "2", slot2).isPresent());
    // The preset has spent 2 + 2 of its 4 points by now, yet the answer is the level limit, which
    // again is tested before the points. Skill 304 next meets its requirement and fails on points
    // alone.
    EXPECT_EQ(beast("learn_skillpreset_skill", "301", "1", slot2), "beast_skill_error_max_level");
    EXPECT_EQ(records("beast_skill_preset")["1.2"]["assigned_points_beast"], 4);
    EXPECT_EQ(beast("learn_skillpreset_skill", "304", "1", slot2), "beast_skill_error_not_enough_points");
    EXPECT_FALSE(beast("downgrade_skillpreset_skill", "301", "1", slot2).isPresent());
    // Beast presets use the plain slot number in the key, as beast, slot and skill.
    EXPECT_EQ(records("preset_beast_skill")["1.2.301"]["level"], 1);
    EXPECT_EQ(records("beast_skill_preset")["1.2"]["assigned_points_beast"], 3);
    EXPECT_EQ(records("boundbeastskill")["1.301"]["level"].integer(), 0) << "the learned skills stay";

    const auto equip = [&](const char* slot) {
        return call("beast/equip_skill_preset_to_beast", {{"beast_id", "1"}, {"skill_preset_slot_id", slot}})["error"];
    };
    EXPECT_EQ(equip("3"), "beast_skill_preset_error_empty");
    EXPECT_FALSE(equip("2").isPresent());
    EXPECT_EQ(records("boundbeastskill")["1.302"]["level"], 2);
    EXPECT_EQ(records("boundbeastskill")["1.301"]["level"], 1);
    EXPECT_EQ(records("boundbeastskill")["1.304"]["level"], 0) << "a skill outside the preset is given back";
    // Equipping replaces the learned set instead of adding to it: the 2 points used before give
    // way to the preset's 2 for skill 302 and 1 for 301.
    EXPECT_EQ(unit()["used_skill_points_beast"], 3);
}

} // namespace
} // namespace veldrane::sandbox
