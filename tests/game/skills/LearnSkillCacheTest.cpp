/*
 * Checks how taps that learn, downgrade or reset skills are gathered on the client, shown before
 * the server answers, and then settled or taken back. Two fixtures, one for hero skills and one
 * for player skills, define small sheets and sync records. Their tests then tap, read back the
 * shown levels and the pending points, and inspect the requests that reached the scripted server.
 * Tests step the client with frame() and advance(), and where those calls stand between taps
 * decides which requests have left by then. Both caches are reached through GetInstance(), so
 * pending taps are shared state that several tests check to be empty at the end.
 */
#include "framework/data/SyncedData.h"
#include "game/military/heroes/Hero.h"
#include "game/skills/BoundSkills.h"
#include "game/skills/LearnSkillCaches.h"
#include "game/skills/PlayerSkillCategory.h"
#include "game/skills/PresetHeroSkill.h"
#include "platform/app/ZRNotificationCenter.h"
#include "support/PlainPlayer.h"
#include "support/Records.h"
#include "support/TestClient.h"

#include <gtest/gtest.h>

namespace veldrane {
namespace {

// Hero 1 starts with 20 hero points, 3 of them used, which matches edge at level 2 (1 + 2). That
// leaves 17 to spend, enough for the remaining levels of edge at 3 + 4 + 5 = 12. The monster tree
// has its own total of 5.
class LearnCaches : public testing::Test {
protected:
    LearnCaches() {
        syncPlainPlayer();
        defineSheet("HeroSkillCategory", R"([{"id": 1, "uid": "hero_skill_category_hero", "type": "Hero", "type_id": 0},
            {"id": 2, "uid": "hero_skill_category_monster", "type": "Monster", "type_id": 1}])");
        // "edge" costs 1, 2, 3, 4, 5 for its levels; "guard" asks edge 2 at its first level.
        defineSheet("HeroSkill", R"([
            {"id": 7, "uid": "edge", "type": "Hero", "levels": [
                {"point_cost": 1, "cumulative_point_cost": 1}, {"point_cost": 2, "cumulative_point_cost": 3},
                {"point_cost": 3, "cumulative_point_cost": 6}, {"point_cost": 4, "cumulative_point_cost": 10},
                {"point_cost": 5, "cumulative_point_cost": 15}]},
            {"id": 8, "uid": "guard", "type": "Hero", "levels": [
                {"point_cost": 1, "cumulative_point_cost": 1, "requirements": {"edge": 2}}]},
            {"id": 9, "uid": "claw", "type": "Monster", "levels": [{"point_cost": 2, "cumulative_point_cost": 2}]}])");
        syncRecord("hero", "1",
                   {{"level", 10},
                    {"is_active", 1},
                    {"status", 0},
                    {"total_skill_points_hero", 20},
                    {"used_skill_points", 3},
                    {"total_skill_points_monster", 5}});
        learn(7, 2);
    }

    // Writes the level as synced data, past the cache, so it adds no pending points. The hero is
    // fixed to 1 and the type to 0, so this suits skills of the Hero tree and not claw.
    static void learn(int skillId, int level) {
        syncRecord("boundheroskill", SyncedData::MakeKey(1, skillId),
                   {{"hero_id", 1}, {"skill_id", skillId}, {"level", level}, {"type", 0}});
    }
    // Reads the shown level, pending taps included. A missing record also reads as 0, so tests
    // that care about the difference call BoundHeroSkill::Get themselves.
    static int level(std::string_view key) {
        const Ref<BoundHeroSkill> record = BoundHeroSkill::Get(std::string(key));
        return record ? record->level() : 0;
    }
    static LearnHeroSkillCache& cache() { return LearnHeroSkillCache::GetInstance(); }
    ScriptedServer& server() { return client.server(); }

    TestClient client{{.game = true}};
};

TEST_F(LearnCaches, TapsOnOneSkillShowAtOnceAndLeaveAsOneRequestOnceTheQueueStopsGrowing) {
    ASSERT_TRUE(BoundHeroSkill::learnSkill("1.7"));
    ASSERT_TRUE(BoundHeroSkill::learnSkill("1.7"));
    ASSERT_TRUE(BoundHeroSkill::learnSkill("1.7"));
    EXPECT_EQ(level("1.7"), 5) << "shown at once";
    // The pending cost is asked for by tree type as text, and the flag picks preset keys or
    // learned keys. Going from level 2 to 5 costs 3 + 4 + 5 = 12; the levels already learned are
    // not in the sum.
    EXPECT_EQ(cache().cachedSkillPointsByType("0", false), 3 + 4 + 5);
    EXPECT_EQ(cache().cachedSkillPointsByType("0", true), 0) << "learned keys are not preset keys";
    EXPECT_FALSE(BoundHeroSkill::learnSkill("1.7")) << "past the last level";

    // The wait has to pass twice: the later taps made the queue longer than it was when the first
    // timer started, so that timer starts another wait instead of sending.
    client.advance(2.1);
    EXPECT_EQ(server().count("hero/learn_skill"), 0) << "the first timer found the queue grown and waits again";
    client.advance(2.1);
    ASSERT_EQ(server().count("hero/learn_skill"), 1);
    ScriptedRequest& request = server().next("hero/learn_skill");
    EXPECT_EQ(request.params["hero_id"].text(), "1");
    EXPECT_EQ(request.params["skill_id"].text(), "7");
    // The request carries the number of levels gained, 5 - 2 = 3, and not the level reached.
    EXPECT_EQ(request.params["levels"].integer(), 3);
    // The second argument is the synced data that comes with the answer. It confirms the level
    // already shown, so the level stays at 5 while the pending points drop to 0.
    request.answer(Value::map(), Value{{"boundheroskill", Value{{"1.7", Value{{"level", 5}}}}}});
    client.frame();
    EXPECT_EQ(level("1.7"), 5);
    EXPECT_EQ(cache().cachedSkillPointsByType("0", false), 0) << "settled";
    EXPECT_FALSE(cache().hasPending());
    client.advance(4);
    EXPECT_EQ(server().count("hero/learn_skill"), 1) << "nothing more to send";
}

TEST_F(LearnCaches, ATapOnASecondSkillSendsTheFirstAndAnErrorTakesEveryTapBack) {
    ASSERT_TRUE(BoundHeroSkill::learnSkill("1.7"));
    // Claw costs 2 from the monster tree's points, so it is counted under type "1" and leaves the
    // pending cost of type "0" untouched.
    ASSERT_TRUE(BoundHeroSkill::learnSkill("1.9"));
    client.frame();
    ASSERT_EQ(server().count("hero/learn_skill"), 1) << "the second skill sends the first at once";
    EXPECT_EQ(server().next("hero/learn_skill").params["skill_id"].text(), "7");
    ASSERT_TRUE(BoundHeroSkill::learnSkill("1.7")) << "taps go on while a request is in flight";
    EXPECT_EQ(level("1.7"), 4);
    EXPECT_EQ(level("1.9"), 1);
    EXPECT_EQ(cache().cachedSkillPointsByType("1", false), 2);

    // Only edge's first tap was sent, yet the failure also drops the unsent claw tap and the
    // second edge tap. Edge falls from 4 back to the synced 2, and claw back to having no level.
    server().last("hero/learn_skill").fail("hero_not_enough_points");
    client.frame();
    EXPECT_EQ(level("1.7"), 2);
    EXPECT_EQ(level("1.9"), 0);
    EXPECT_EQ(cache().cachedSkillPointsByType("0", false), 0);
    EXPECT_FALSE(cache().hasPending());
    // Waiting longer than the queue's delay shows that no leftover timer sends the taps that were
    // taken back.
    client.advance(5);
    EXPECT_EQ(server().count("hero/learn_skill"), 1);
}

TEST_F(LearnCaches, AnUpAndADownCancelOutAndDowngradesRespectOtherSkillsRequirements) {
    ASSERT_TRUE(BoundHeroSkill::learnSkill("1.7"));
    // The result has three states: true, false and no value. It is compared with true explicitly,
    // because an optional that holds false would still pass a plain truth check.
    ASSERT_EQ(BoundHeroSkill::downgradeSkill("1.7"), true);
    EXPECT_EQ(level("1.7"), 2);
    EXPECT_EQ(cache().cachedSkillPointsByType("0", false), 0);
    EXPECT_EQ(BoundHeroSkill::downgradeSkill("1.7", -1), std::nullopt);
    client.advance(3);
    // One level up and one down leave a net change of 0, so neither endpoint may be called. Adding
    // the two counts checks both at once.
    EXPECT_EQ(server().count("hero/learn_skill") + server().count("hero/downgrade_skill"), 0);
    EXPECT_FALSE(cache().hasPending());

    learn(8, 1);
    // The cases fit a number that names the level to give up, not how many levels. Giving up edge
    // 2 would leave 1, below the 2 that guard asks for; giving up edge 3 leaves 2, which is
    // enough.
    EXPECT_FALSE(BoundHeroSkill::canDowngradeSkill("1.7", 2)) << "guard needs edge 2";
    learn(7, 3);
    EXPECT_TRUE(BoundHeroSkill::canDowngradeSkill("1.7", 3));
    EXPECT_FALSE(BoundHeroSkill::canDowngradeSkill("1.7", 0));
    EXPECT_FALSE(BoundHeroSkill::canDowngradeSkill("1.3", 1)) << "no record";

    // Here the number is a count of levels: three levels down take edge from 3 to 0. The points
    // come back as a negative pending cost, -(1 + 2 + 3) = -6.
    ASSERT_EQ(BoundHeroSkill::downgradeSkill("1.7", 3), true);
    EXPECT_EQ(cache().cachedSkillPointsByType("0", false), -(1 + 2 + 3));
    EXPECT_EQ(BoundHeroSkill::downgradeSkill("1.7", 1), false) << "below level 0";
    // One wait is enough here, unlike after repeated taps: the refused downgrade adds nothing, so
    // the queue has not grown when the first timer ends.
    client.advance(2.1);
    ScriptedRequest& request = server().next("hero/downgrade_skill");
    EXPECT_EQ(request.params["levels"].integer(), 3);
}

TEST_F(LearnCaches, PresetKeysNameTheirSlotWithoutTheOffsetAndCountApart) {
    // Both keys mean hero 1, skill 7 and bare slot 3, and differ only in the offset of 1000000.
    // The cache must keep them apart, since they go to different endpoints.
    syncRecord("preset_hero_skill", "1.1000003.7", {{"level", 1}});
    syncRecord("preset_hero_skill", "1.3.7", {{"level", 1}});
    ASSERT_TRUE(PresetHeroSkill::learnSkill("1.1000003.7"));
    EXPECT_EQ(PresetHeroSkill::Get("1.1000003.7")->level(), 2);
    EXPECT_EQ(cache().cachedSkillPointsByType("0", true), 2);
    EXPECT_EQ(cache().cachedSkillPointsByType("0", false), 0);
    // Tapping the second key sends the first one at once, as with two different skills. The key
    // with the offset goes out without a hero_id, and its slot 1000003 is sent as 3.
    ASSERT_TRUE(PresetHeroSkill::learnSkill("1.3.7"));
    client.frame();
    ScriptedRequest& skillPreset = server().next("hero/assign_skill_preset_skill");
    EXPECT_EQ(skillPreset.params["preset_slot_id"].text(), "3");
    EXPECT_FALSE(skillPreset.params["hero_id"].isPresent());
    skillPreset.answer();
    client.advance(2.1);
    ScriptedRequest& gearPreset = server().next("hero/preset_skills");
    EXPECT_EQ(gearPreset.params["preset_slot_id"].text(), "3");
    EXPECT_EQ(gearPreset.params["levels"].integer(), 1);
}

TEST_F(LearnCaches, AHeroSkillLearnedForTheFirstTimeBelongsToItsTreeBeforeTheAnswer) {
    ASSERT_FALSE(BoundHeroSkill::Get("1.9"));
    ASSERT_TRUE(BoundHeroSkill::learnSkill("1.9"));
    const Ref<BoundHeroSkill> shown = BoundHeroSkill::Get("1.9");
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->type(), BoundHeroSkill::kTypeMonster);
    const Ref<Hero> hero = Hero::Get(1);
    ASSERT_TRUE(hero);
    // The new record must carry the type of its tree before any answer arrives, or the tree's list
    // and its spent points would miss it. Claw's first level costs 2, which is the spent sum
    // checked below.
    EXPECT_EQ(hero->getSkills(BoundHeroSkill::kTypeMonster).size(), 1u) << "its tree counts it";
    EXPECT_EQ(hero->getSkills(BoundHeroSkill::kTypeHero).size(), 1u) << "the other tree keeps its own alone";
    EXPECT_EQ(hero->getSpentSkillPoints(BoundHeroSkill::kTypeMonster), 2);
}

TEST_F(LearnCaches, NoPointsRefusesATap) {
    // Raising the used points to the fixture's total of 20 leaves 0, less than the 3 that edge's
    // third level costs. The refused tap must neither change the level nor enter the queue.
    syncRecord("hero", "1", {{"used_skill_points", 20}});
    EXPECT_FALSE(BoundHeroSkill::learnSkill("1.7"));
    EXPECT_EQ(level("1.7"), 2);
    EXPECT_FALSE(cache().hasPending());
}

// The war and trade trees name the same progression, so they draw on one pool of 6 points. Drill
// is learned at level 1, which accounts for the 1 point used in war; haggle has no record yet.
class PlayerCache : public testing::Test {
protected:
    PlayerCache() {
        syncPlainPlayer();
        defineSheet("PlayerSkillProgression",
                    R"([{"id": 1, "uid": "prog", "levels": [{"points": 2}, {"points": 6}]}])");
        defineSheet("PlayerSkillCategory", R"([
            {"id": 1, "uid": "tree_war", "type": "War", "type_id": 1, "player_skill_progression": "prog"},
            {"id": 2, "uid": "tree_trade", "type": "Trade", "type_id": 2, "player_skill_progression": "prog"}])");
        defineSheet("PlayerSkill", R"([
            {"id": 31, "uid": "drill", "type": "War", "levels": [{"point_cost": 1}, {"point_cost": 2}]},
            {"id": 32, "uid": "haggle", "type": "Trade", "levels": [{"point_cost": 3}]}])");
        defineSheet("FavorItem", R"([{"id": 90, "uid": "reset_war", "name": "reset_war_name", "image": "reset.png"}])");
        syncRecord("empire", "1",
                   {{"total_skill_points_war", 6},
                    {"used_skill_points_war", 1},
                    {"total_skill_points_trade", 6},
                    {"used_skill_points_trade", 0}});
        syncRecord("boundplayerskill", "31", {{"level", 1}, {"type", 1}});
    }
    static int level(int skillId) {
        const Ref<BoundPlayerSkill> record = BoundPlayerSkill::Get(skillId);
        return record ? record->level() : 0;
    }
    static LearnPlayerSkillCache& cache() { return LearnPlayerSkillCache::GetInstance(); }

    TestClient client{{.game = true}};
};

TEST_F(PlayerCache, TreesSharingAProgressionShareItsPendingPoints) {
    ASSERT_TRUE(cache().upgrade("32"));
    EXPECT_EQ(level(32), 1);
    EXPECT_EQ(cache().cachedSkillPointsByType("1"), 3) << "the war tree is paid by the same progression";
    const PlayerSkillProgression* progression = PlayerSkillProgression::GetBySkillTypeId(1);
    ASSERT_TRUE(progression);
    // Of the 6 points, 1 is spent on drill and 3 are pending for haggle, which leaves 2 for the
    // war tree although the tap was made in the trade tree.
    EXPECT_EQ(progression->getAvailablePoints(1), 6 - 1 - 3);
    EXPECT_EQ(cache().downgrade("32", 1), false) << "player skills go back only through a reset";
    client.advance(2.1);
    ScriptedRequest& request = client.server().next("player_skill/learn_skill");
    EXPECT_EQ(request.params["skill_id"].text(), "32");
    EXPECT_EQ(request.params["levels"].integer(), 1);
}

TEST_F(PlayerCache, ASkillLearnedForTheFirstTimeBelongsToItsTreeBeforeTheAnswer) {
    ASSERT_FALSE(BoundPlayerSkill::Get(32));
    ASSERT_TRUE(cache().upgrade("32"));
    const std::vector<Ref<BoundPlayerSkill>> trade = BoundPlayerSkill::GetActiveByCategoryType(2);
    ASSERT_EQ(trade.size(), 1u) << "a tome of its tree finds something to reset";
    EXPECT_EQ(trade.front()->skill_id(), 32);
    EXPECT_TRUE(BoundPlayerSkill::GetActiveByCategoryType(1).size() == 1) << "the other tree keeps its own alone";
    // The arguments are the tree's type, the reset item and whether to buy it. Haggle's level is
    // still only a waiting tap here, and the reset must take back such levels as well as synced
    // ones.
    ASSERT_TRUE(cache().resetSkillTree(2, 90, false));
    EXPECT_EQ(level(32), 0) << "the tree's reset takes the waiting level back at once";
}

TEST_F(PlayerCache, AResetShowsZeroPostsItsNoticeAndLeavesWaitingTapsAlone) {
    // The observer writes to this list by reference, so the list is declared before the connection
    // and outlives it.
    std::vector<std::string> resets;
    const Connection observed = ZRNotificationCenter::GetInstance().addObserver(
        BoundPlayerSkill::RESET_POINTS_TRIGGERED,
        [&](const Notification& notice) { resets.push_back(notice.userInfo["category_uid"].text()); });
    ASSERT_TRUE(cache().upgrade("32"));
    ASSERT_TRUE(cache().resetSkillTree(1, 90, false));
    EXPECT_EQ(level(31), 0) << "shown at once";
    client.frame();
    // The answer resets only drill. The notice is checked after it, and haggle's waiting level
    // must survive this sync because it belongs to the other tree.
    client.server()
        .next("inventory/use_reset_player_skills_item")
        .answer(Value::map(), Value{{"boundplayerskill", Value{{"31", Value{{"level", 0}}}}}});
    client.frame();
    EXPECT_EQ(resets, std::vector<std::string>{"tree_war"});
    EXPECT_EQ(level(31), 0);
    EXPECT_EQ(level(32), 1) << "the waiting tap is still shown";
    EXPECT_TRUE(cache().hasPending());
    client.advance(2.1);
    EXPECT_EQ(client.server().count("player_skill/learn_skill"), 1) << "and still leaves";
}

TEST_F(PlayerCache, AFailedResetPutsTheLevelsBack) {
    ASSERT_TRUE(cache().resetSkillTree(1, 90, true));
    EXPECT_EQ(level(31), 0);
    client.frame();
    ScriptedRequest& request = client.server().next("inventory/use_reset_player_skills_item");
    // The flag that was passed as true arrives as 1, and the tree's type as category_id. Level 0
    // is already shown while the request is open, so the failure has to restore level 1.
    EXPECT_EQ(request.params["buy"].integer(), 1);
    EXPECT_EQ(request.params["category_id"].integer(), 1);
    request.fail("item_not_enough");
    client.frame();
    EXPECT_EQ(level(31), 1);
    EXPECT_FALSE(cache().hasPendingReset());
}

} // namespace
} // namespace veldrane
