/*
 * Feeds bonus rows and buff records into a test client and checks the hero buffs computed from
 * them. Sheets give the fixed blessing definitions and synced records give the player's state, so
 * each test syncs first and queries afterwards. One test covers blessings scaled by city bonuses,
 * the other covers activated buffs and the owned ones looked up by buff id.
 */
#include "game/military/heroes/buffs/HeroBuffs.h"
#include "support/PlainPlayer.h"
#include "support/Records.h"
#include "support/TestClient.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace veldrane {
namespace {

class HeroBuffs : public testing::Test {
protected:
    HeroBuffs() {
        syncPlainPlayer();
        defineSheet("NamedBonus", R"([{"uid": "atk", "name": "atk_name", "unit": "percent", "display": true}])");
        defineSheet("BuffHero", R"([{"id": 1, "uid": "bless_war", "ref_uid": "bless_war_on", "benefit": {"atk": 10}},
            {"id": 2, "uid": "bless_grim", "ref_uid": "bless_grim_on", "benefit": {"atk": 4}},
            {"id": 3, "uid": "bless_none", "ref_uid": "bless_none_on", "benefit": {"atk": 1}}])");
    }

    TestClient client{{.game = true}};
};

TEST_F(HeroBuffs, BlessingsUnlockByTheirBonusAndScaleWithItAndTheSourceModifier) {
    // bless_none_on is left out on purpose: a blessing whose ref_uid has no bonus must stay
    // unlisted and give an empty snapshot.
    syncRecord("citybonus", "1",
               {{"bless_war_on", 0.5}, {"bless_grim_on", -1}, {"blessing_effect_source_modifier", -0.2}});
    std::vector<std::string> unlocked;
    for (const BuffHero::Unlocked& each : BuffHero::GetUnlockedBuffsWithValues())
        unlocked.push_back(each.data->uid());
    // Sorted because the test does not rely on the order in which unlocked blessings come back.
    std::sort(unlocked.begin(), unlocked.end());
    EXPECT_EQ(unlocked, (std::vector<std::string>{"bless_grim", "bless_war"})) << "a negative value is listed";

    // Base atk 10 with a bonus of 0.5 gives 10 * (1 + 0.5) = 15; letting the -0.2 modifier count
    // would lower that.
    EXPECT_EQ(BuffHero::GetByUID("bless_war")->getBenefitsSnapshot(), (CountMap{{"atk", 15}}))
        << "a negative modifier counts as 0";
    EXPECT_TRUE(BuffHero::GetByUID("bless_none")->getBenefitsSnapshot().empty());

    const std::string description = BuffHero::GetBuffDescription({{"atk", 0.1}, {"unknown", 3}});
    EXPECT_NE(description.find("+"), std::string::npos);
    EXPECT_EQ(description.find("unknown"), std::string::npos);
    EXPECT_EQ(description.back(), ' ');
    EXPECT_EQ(BuffHero::GetBuffDescription({}), "");
}

TEST_F(HeroBuffs, ActiveBuffsAndOwnedBuffsByTheirIds) {
    // State alone decides here: row 1 is active despite its small expire_ts of 99, while row 2
    // stays out despite a huge one.
    syncRecord("HeroBuff", "1", {{"state", 1}, {"buff_id", 7}, {"benefits", Value{{"atk", 2}}}, {"expire_ts", 99}});
    syncRecord("HeroBuff", "2", {{"state", 2}, {"buff_id", 8}, {"expire_ts", 1e12}});
    syncRecord("HeroBuff", "3", {{"state", 0}, {"buff_id", 9}});
    const std::vector<HeroBuff::Active> active = HeroBuff::GetActiveBuffs();
    ASSERT_EQ(active.size(), 1u);
    EXPECT_EQ(active[0].buff_id, 7);
    EXPECT_EQ(active[0].benefits, (CountMap{{"atk", 2}}));

    syncRecord("HeroBuffOwned", "1",
               {{"buff_id", 7}, {"target_names", Value::listOf(std::vector<std::string>{"Ash", "<b>Bo</b>"})}});
    // The lookup takes the id as text or as a number, and gives an empty Ref when no owned record
    // carries it.
    const Ref<HeroBuffOwned> owned = HeroBuffOwned::GetByBuffId("7");
    ASSERT_TRUE(owned);
    // Names are joined with a comma and a space, and markup in them comes back unescaped.
    EXPECT_EQ(owned->getPlayerNameString(), "Ash, <b>Bo</b>");
    EXPECT_FALSE(HeroBuffOwned::GetByBuffId(8));
}

} // namespace
} // namespace veldrane
