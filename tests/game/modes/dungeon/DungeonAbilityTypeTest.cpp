/*
 * Checks the lookups and rules of an ability's levels against the sample catalogue and a player
 * whose training is set by records. An ability's level is not stored with it: it follows the
 * record of its training research, so the tests change that record and ask the ability again.
 * Reserved abilities have no training and stand at level one. Since the fixture starts each test
 * with a new client and player, a level trained in one test does not reach the next.
 */
#include "game/modes/dungeon/DungeonAbilityType.h"
#include "game/research/Research.h"
#include "platform/app/ServerTime.h"
#include "support/PlainPlayer.h"
#include "support/Records.h"
#include "support/TestClient.h"

#include <gtest/gtest.h>

namespace veldrane {
namespace {

constexpr int kFireBolt = 3;
constexpr int kSunder = 5;
// The research whose record carries the fire bolt's level. The next number, 1102, serves below as
// another training that is still running.
constexpr int kFireBoltTraining = 1101;

class DungeonAbilityTypeTest : public testing::Test {
protected:
    // The client is a member, so it is constructed before this body runs and the records synced
    // here have somewhere to go.
    DungeonAbilityTypeTest() {
        syncPlainPlayer();
        syncBuilding(30, "building_c_urban_academy", 1);
    }

    // False for both times means that no training is under way; only the level counts. A running
    // one needs real times, which the upgrade test sets itself.
    static void train(int researchId, int level) {
        syncRecord("research", std::to_string(researchId), {{"level", level}, {"starts", false}, {"ends", false}});
    }
    // The result is dereferenced at once, so the uid must be one that the catalogue holds.
    static const DungeonAbilityType& ability(std::string_view uid) { return *DungeonAbilityType::GetByUID(uid); }

    TestClient client{{.game = true}};
};

TEST_F(DungeonAbilityTypeTest, ReservedAbilitiesStandAtLevelOneAndOthersAtTheirTrainingLevel) {
    EXPECT_EQ(ability("eda_auto_attack").getCurrentLevel(), 1);
    EXPECT_EQ(ability("eda_capture_monster").getCurrentLevel(), 1);
    EXPECT_TRUE(ability("eda_capture_monster").isReservedAbility());
    EXPECT_EQ(ability("eda_fire_bolt").getCurrentLevel(), 0);
    EXPECT_FALSE(DungeonAbilityType::GetHighestAvailableAbility(kFireBolt)) << "untrained";

    // The same ability is asked again after the record changes: level 0 gave no row, level 2 gives
    // the row of that level.
    train(kFireBoltTraining, 2);
    EXPECT_EQ(ability("eda_fire_bolt").getCurrentLevel(), 2);
    const std::optional<DungeonAbilityLevel> row = DungeonAbilityType::GetHighestAvailableAbility(kFireBolt);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->mpCost(), 25);
    EXPECT_EQ(row->uid(), "eda_fire_bolt");
    EXPECT_EQ(ability("eda_fire_bolt").getTrainingResearchName(), "research_edr_eda_fire_bolt");
    // The research has levels up to 3, so the row for 2 exists and the row for 4 does not.
    EXPECT_TRUE(ability("eda_fire_bolt").getTrainingResearchLevel(2).exists());
    EXPECT_FALSE(ability("eda_fire_bolt").getTrainingResearchLevel(4).exists());
}

TEST_F(DungeonAbilityTypeTest, LevelsAreFoundByUidOrIdAndAMissingLevelGivesNothing) {
    // The level may come as text too: "3" finds the same row that the number 3 would.
    EXPECT_TRUE(DungeonAbilityType::getLevelByUID("eda_sunder", Value("3")));
    EXPECT_TRUE(DungeonAbilityType::getLevel(kSunder, 1));
    EXPECT_FALSE(DungeonAbilityType::getLevel(kSunder, 4));
    EXPECT_FALSE(DungeonAbilityType::getLevelByUID("eda_unknown", 1));
    EXPECT_EQ(ability("eda_sunder").getMaxLevel(), 3);
}

TEST_F(DungeonAbilityTypeTest, TrainingResearchesAreRecognisedByTheirPrefixAndAnExistingAbility) {
    EXPECT_TRUE(DungeonAbilityType::IsValidResearch("research_edr_eda_mend"));
    EXPECT_FALSE(DungeonAbilityType::IsValidResearch("research_edr_eda_nothing"));
    EXPECT_FALSE(DungeonAbilityType::IsValidResearch("eda_mend"));
    EXPECT_FALSE(DungeonAbilityType::IsValidResearch(""));
    std::vector<std::string> uids;
    for (const Research* research : DungeonAbilityType::GetAllResearches())
        uids.push_back(research->uid());
    // Sorted first, so that the comparison does not depend on the order in which the catalogue
    // lists its researches.
    std::sort(uids.begin(), uids.end());
    EXPECT_EQ(uids, (std::vector<std::string>{"research_edr_eda_fire_bolt", "research_edr_eda_fire_flask",
                                              "research_edr_eda_frost_ward", "research_edr_eda_mend",
                                              "research_edr_eda_sunder"}))
        << "the reserved abilities have no training";
}

TEST_F(DungeonAbilityTypeTest, UpgradingStopsAtTheTopAndWhileAnyTrainingRuns) {
    EXPECT_FALSE(ability("eda_fire_bolt").canUpgrade().ok) << "an untrained ability has no row of its own level";
    train(kFireBoltTraining, 1);
    EXPECT_TRUE(ability("eda_fire_bolt").canUpgrade().ok);
    // The running training is a different research from the fire bolt's own, and it still blocks
    // the upgrade. It starts now and ends in 60 seconds, so it is under way at the check.
    syncRecord("research", std::to_string(kFireBoltTraining + 1),
               {{"level", 0}, {"starts", serverTime()}, {"ends", serverTime() + 60}});
    EXPECT_FALSE(ability("eda_fire_bolt").canUpgrade().ok) << "another training is running";
    // The other training is cleared before the level goes to 3, so that the refusal below can come
    // only from the top level.
    syncRecord("research", std::to_string(kFireBoltTraining + 1), {{"level", 0}, {"starts", false}, {"ends", false}});
    train(kFireBoltTraining, 3);
    EXPECT_FALSE(ability("eda_fire_bolt").canUpgrade().ok) << "at the top";
    const DungeonAbilityType::Check locked = ability("eda_sunder").isLevelUnlocked(2);
    EXPECT_FALSE(locked.ok);
    EXPECT_EQ(locked.heroLevel, 4);
}

TEST_F(DungeonAbilityTypeTest, AnimationTintsNeedExactlyThreeParts) {
    const struct {
        std::string_view text;
        ColorB color;
    } cases[] = {
        {"255,0,0", {255, 0, 0, 255}},   {"10, 20 ,30", {10, 20, 30, 255}}, {"a,5,6", {0, 5, 6, 255}},
        {"255,0", {255, 255, 255, 255}}, {"", {255, 255, 255, 255}},        {"1,2,3,4", {255, 255, 255, 255}},
    };
    // Spaces around a number are dropped and a part that is no number counts as 0, so "a,5,6"
    // gives 0, 5, 6. With two, four or no parts the tint is plain white.
    for (const auto& each : cases)
        EXPECT_EQ(DungeonAbilityType::convertAnimationTint(each.text), each.color) << each.text;
}

} // namespace
} // namespace veldrane
