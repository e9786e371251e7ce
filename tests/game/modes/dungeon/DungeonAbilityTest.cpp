/*
 * Checks how an ability is made from its type row, and how the words over a fighter follow from a
 * behaviour message. The first test defines a row of its own, makes the ability from it and reads
 * its costs back through the static functions of the type. The second passes decoded JSON straight
 * to static functions, so it needs neither a client nor a scene.
 */
#include "game/modes/dungeon/DungeonAbility.h"
#include "base/Json.h"
#include "support/Records.h"
#include "support/TestClient.h"

#include <gtest/gtest.h>

namespace veldrane {
namespace {

TEST(DungeonAbility, BehavioursSplitAtCommasAndDropEmptyPiecesAndTheCostsFollowTheRow) {
    TestClient client({.game = true});
    // The row holds one level only, which is why level 1 can be made below and level 2 gives
    // nothing. The doubled comma in its behaviour text leaves an empty piece between the two
    // names.
    defineRow("DungeonAbilityType",
              {{"id", 90},
               {"uid", "eda_test"},
               {"levels", Value::list({Value{{"behavior", "edbHeal,,edbDamage"},
                                             {"mp_cost", 25},
                                             {"targeting_type", Value::list({"targetSelf", "targetEnemySingle"})}}})}});
    const Ref<DungeonAbility> made = DungeonAbility::Make("eda_test", 1, nullptr);
    ASSERT_TRUE(made);
    EXPECT_EQ(made->behaviors(), (std::vector<std::string>{"edbHeal", "edbDamage"}));
    EXPECT_TRUE(made->isOffensive());
    EXPECT_FALSE(made->isReservedAbility());
    EXPECT_FALSE(DungeonAbility::Make("eda_test", 2, nullptr)) << "no row, no ability";
    EXPECT_EQ(DungeonAbilityType::GetManaCost(made->type()), 25) << "without a cost reduction";
    EXPECT_EQ(DungeonAbilityType::GetDamage(made->type()), 0) << "two behaviours are no plain damage";
    EXPECT_EQ(DungeonAbilityType::GetDamage(DungeonAbilityType::getLevelByUID("eda_fire_bolt", 1)), 15);
}

TEST(DungeonAbility, CombatTextsAndMissesFollowTheBehaviourMessage) {
    const struct {
        const char* json;
        std::string_view ability;
        std::string_view damage;
    } cases[] = {
        {R"({"auto_attack": {"was_crit": true}, "target_damage": {"deltaHp": 1500}})", "CRIT", "1,500"},
        {R"({"auto_attack": {"was_dodge": true}})", "DODGED", ""},
        {R"({"auto_attack": {"was_dodge": true}, "target_damage": {"deltaHp": 0, "postHp": 66}})", "DODGED", ""},
        {R"({"was_ability_dodged": true, "target_damage": {"deltaHp": 0}})", "EVADED", ""},
        {R"({"was_ability_dodged": true})", "EVADED", ""},
        {R"({"healing": {"deltaHp": 250}})", "", "+250"},
        {R"({"target_damage": {"deltaHp": 40, "captured": true}, "capture": {"success": true}})", "", ""},
    };
    // A change of 1500 is grouped as "1,500" and healing gets a plus sign, while a change of 0
    // shows no number. A captured target shows nothing even though its message carries 40.
    for (const auto& each : cases) {
        const DungeonAbility::CombatText texts = DungeonAbility::getCombatText(*json::decode(each.json));
        EXPECT_EQ(texts.abilityText, each.ability) << each.json;
        EXPECT_EQ(texts.damageText, each.damage) << each.json;
    }
    // The empty first message does not end the search: the dodge in the second one still makes the
    // action a miss.
    EXPECT_TRUE(DungeonAbility::wasMiss(*json::decode(R"({"behavior_messages": [{}, {"was_ability_dodged": true}]})")));
    EXPECT_TRUE(
        DungeonAbility::wasMiss(*json::decode(R"({"behavior_messages": [{"auto_attack": {"was_dodge": true}}]})")));
    EXPECT_FALSE(DungeonAbility::wasMiss(*json::decode(R"({"behavior_messages": [{"target_damage": {}}]})")));
}

} // namespace
} // namespace veldrane
