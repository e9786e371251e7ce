/*
 * Plays one client's requests against a game server in the test process and checks how the
 * monsters of its bestiary are gained, fed, levelled, ranked and marked as favourites. Requests go
 * through call(), which adds the session key, and most outcomes are read back from the saved
 * CityMonsterToggle and EmpireInventory records. Where a test needs a state that play would reach
 * slowly, it writes the records through the server's change(). The clock never moves here.
 */
#include "platform/app/Process.h"
#include "sandbox/game/GameServer.h"
#include "sandbox/rules/AllRules.h"
#include "sandbox/rules/CityRules.h"
#include "sandbox/rules/Inventory.h"
#include "support/TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <optional>

namespace veldrane::sandbox {
namespace {

/// One client of the sample kingdom and the monsters of its bestiary.
class MonsterRulesTest : public testing::Test {
protected:
    MonsterRulesTest() {
        // Both actions must be in rules before the server is built from them. The first does
        // nothing itself, but a call to it gives the server the occasion to bring the city's
        // monsters up to date.
        rules.actions["test/noop"] = [](Call&) { return Value(); };
        rules.actions["test/gold"] = [](Call& call) { return Value(balanceOf(call, "cur_favor")); };
        server.emplace(state.path(), content, rules, "wss://127.0.0.1/realtime");
        server->useClock([this] { return now; });
        server->controlKingdom({.seed = 1, .botCount = 0, .paused = true});
        session = server->startSession("one")["session"]["key"].text();
    }

    Value call(const std::string& action, Value params = Value::map()) {
        params.set("_session", session);
        return server->call(action, params);
    }
    static std::string errorOf(const Value& messages) { return messages.at(0)["content"]["error"].text(); }
    static Value dataOf(const Value& messages) { return messages.at(0)["content"]["data"]; }
    // The record's key is the city's number, a dot and the monster's: 1 is the wolf, and 2 the
    // bear.
    Value wolf() { return server->savedPlayer(1)["records"]["CityMonsterToggle"]["1.1"]; }
    // Returns the error text, empty when the treats were taken. With buy set, the treats are paid
    // for instead of being drawn from the player's stock.
    std::string feed(int count, bool buy = false) {
        return errorOf(
            call("monster_march_inventory/use_monster_xp_item",
                 {{"item_id", 4131}, {"monster_toggle_id", 1}, {"item_count", count}, {"buy", buy ? "1" : "0"}}));
    }
    std::string levelUp() { return errorOf(call("monster_march/forced_level_up", {{"toggle_id", 1}})); }

    double now = 1'800'000'000.0;
    TemporaryDirectory state;
    ContentServer content{platform::findInstallDirectory() + "/content/game"};
    Rules rules = allRules();
    std::optional<GameServer> server;
    std::string session;
};

// The numbers run as follows: two treats bring 100 experience, which is what level 2 asks, so a
// treat is worth 50. The third makes 150, and four more would make 350, but level 3 asks 300 and
// the total stops there.
TEST_F(MonsterRulesTest, TheBestiaryGivesItsMonstersWhichGrowByExperienceAndOpenTheirLastLevelWithASeal) {
    call("test/noop");
    ASSERT_TRUE(wolf().isPresent()) << "a new city's bestiary brings the wolf";
    EXPECT_EQ(wolf()["current_level"].integer(), 1);
    EXPECT_FALSE(server->savedPlayer(1)["records"]["CityMonsterToggle"]["1.2"].isPresent())
        << "the bear waits for the second level";

    ASSERT_EQ(feed(2), "");
    EXPECT_EQ(wolf()["total_xp"].number(), 100);
    // The refused treat is not used up, which is why the feed after the level-up can still draw on
    // the stock.
    EXPECT_EQ(feed(1), "monster_levelup_gate_title") << "no experience while the next level waits to be opened";
    ASSERT_EQ(levelUp(), "");
    EXPECT_EQ(wolf()["current_level"].integer(), 2);
    EXPECT_EQ(levelUp(), "monster_toggle_leveling_more_intel_desc") << "not yet the experience for level 3";

    // The last treat of the new player's three, and four bought, pass what level 3 asks; the surplus is not kept.
    ASSERT_EQ(feed(1), "");
    // Read just before the purchase: four treats at 20 each must lower it by 80, even though part
    // of their experience is lost.
    const double gold = dataOf(call("test/gold")).number();
    ASSERT_EQ(feed(4, true), "");
    EXPECT_EQ(dataOf(call("test/gold")).number(), gold - 4 * 20);
    EXPECT_EQ(wolf()["total_xp"].number(), 300);
    EXPECT_EQ(levelUp(), "monster_levelup_gate_title") << "level 3 asks for a seal";
    ASSERT_EQ(errorOf(call("monster_march/unlock_march_monster_level", {{"toggle_id", 1}, {"level_count", 1}})), "");
    EXPECT_EQ(wolf()["current_level"].integer(), 3);
    // The wolf has just reached its last level, so a further request is refused for the level, and
    // feeding is refused likewise.
    EXPECT_EQ(errorOf(call("monster_march/unlock_march_monster_level", {{"toggle_id", 1}, {"level_count", 1}})),
              "monster_max_level_desc");
    EXPECT_EQ(feed(1), "monster_max_level_desc");

    ASSERT_EQ(errorOf(call("city/toggle_favorite_monster", {{"toggle_id", 1}})), "");
    EXPECT_EQ(wolf()["is_favorite"], true);
    // The mark is taken off again so that the last check of this test can tell whether the refused
    // request set it.
    ASSERT_EQ(errorOf(call("city/toggle_favorite_monster", {{"toggle_id", 1}})), "");
    EXPECT_FALSE(wolf()["is_favorite"].truthy());
    EXPECT_EQ(errorOf(call("city/toggle_favorite_monster", {{"toggle_id", 2}})), "monster_stats_popup_lock_desc");

    // The bestiary is what allows favourites: without it the wolf stays as it is.
    server->change(1, [](Call& call) { call.player.remove("building", "1.32"); });
    call("test/noop");
    EXPECT_EQ(errorOf(call("city/toggle_favorite_monster", {{"toggle_id", 1}})), "monster_favorite_locked");
    EXPECT_FALSE(wolf()["is_favorite"].truthy());
}

/// The crate holds the bear's first rank, so its egg hatches the bear at that rank, once.
TEST_F(MonsterRulesTest, ABearCratesEggHatchesTheBearOnceAtItsRank) {
    call("test/noop");
    // These lambdas read the saved player at each call, so they show the state after the latest
    // request.
    const auto bear = [this] { return server->savedPlayer(1)["records"]["CityMonsterToggle"]["1.2"]; };
    const auto crates = [this] {
        return server->savedPlayer(1)["records"]["EmpireInventory"]["411"]["item_count"].integer();
    };
    const auto recruit = [this](std::string_view rank) {
        return errorOf(call("monster_march_inventory/use_monster_recruit_item",
                            {{"item_id", 411}, {"buy", "0"}, {"rank_uid", rank}}));
    };
    EXPECT_EQ(recruit("monster_toggle_bear_rank_1"), "userinventorycontroller_not_enough_items") << "no crate yet";
    // Two crates are given so that one remains after the hatching. The second attempt is then
    // refused because the bear is already kept, and not for want of a crate.
    server->change(1, [](Call& call) { giveItems(call, "pi_bestiary_crate_bear", 2); });
    ASSERT_EQ(crates(), 2);
    for (const std::string_view other : {"monster_toggle_wolf_rank_1", "no_such_rank"})
        EXPECT_NE(recruit(other), "") << other << ": the crate holds the bear only";
    // A refusal for the wrong rank must neither hatch the bear nor use up a crate.
    EXPECT_FALSE(bear().isPresent());
    EXPECT_EQ(crates(), 2);

    ASSERT_EQ(recruit("monster_toggle_bear_rank_1"), "");
    ASSERT_TRUE(bear().isPresent());
    EXPECT_EQ(bear()["rank_tier"].integer(), 1);
    EXPECT_EQ(bear()["current_level"].integer(), 1);
    EXPECT_EQ(crates(), 1);
    EXPECT_EQ(recruit("monster_toggle_bear_rank_1"), "monster_recruit_already_kept");
    EXPECT_EQ(crates(), 1) << "a refused crate stays";
}

/// A crate of a higher rank raises the bear kept at a lower one, keeping its level and experience; once raised, neither
/// that crate nor one of a lower rank is taken again.
TEST_F(MonsterRulesTest, ACrateOfAHigherRankRaisesTheBearKept) {
    call("test/noop");
    const auto bear = [this] { return server->savedPlayer(1)["records"]["CityMonsterToggle"]["1.2"]; };
    const auto crates = [this](std::string_view id) {
        return server->savedPlayer(1)["records"]["EmpireInventory"][id]["item_count"].integer();
    };
    const auto use = [this](int item, std::string_view rank) {
        return errorOf(call("monster_march_inventory/use_monster_recruit_item",
                            {{"item_id", item}, {"buy", "0"}, {"rank_uid", rank}}));
    };
    server->change(1, [](Call& call) {
        giveItems(call, "pi_bestiary_crate_bear_rank_2", 2);
        giveItems(call, "pi_bestiary_crate_bear", 1);
        giveItems(call, "pi_bestiary_crate_bear_best", 1);
        // The bear is written directly at level 2 with the 300 experience that level 3 asks, so
        // its rank is the one thing that holds it back.
        call.player.set(
            "CityMonsterToggle", "1.2",
            {{"current_level", 2}, {"total_xp", 300}, {"rank_tier", 1}, {"is_favorite", false}, {"army_id", 0}});
    });
    EXPECT_EQ(errorOf(call("monster_march/forced_level_up", {{"toggle_id", 2}})), "monster_max_tier_desc")
        << "the first rank stops the bear at its second level";
    EXPECT_NE(use(414, "monster_toggle_bear_rank_1"), "") << "the crate holds the second rank only";

    ASSERT_EQ(use(414, "monster_toggle_bear_rank_2"), "");
    EXPECT_EQ(bear()["rank_tier"].integer(), 2);
    EXPECT_EQ(bear()["current_level"].integer(), 2);
    EXPECT_EQ(bear()["total_xp"].number(), 300);
    // Two crates were given and one is left, so the earlier refused use of rank 1 took none.
    EXPECT_EQ(crates("414"), 1);
    // Three crates are tried on a bear of the second rank: the same one again, the lower one, and
    // another that is asked for the second rank. Each must be refused and stay in the inventory.
    for (const auto& [item, rank] :
         {std::pair{414, "monster_toggle_bear_rank_2"}, std::pair{411, "monster_toggle_bear_rank_1"},
          std::pair{413, "monster_toggle_bear_rank_2"}})
        EXPECT_EQ(use(item, rank), "monster_recruit_already_kept") << item;
    EXPECT_EQ(crates("414"), 1);
    EXPECT_EQ(crates("411"), 1);
    EXPECT_EQ(crates("413"), 1);

    // The second rank lets the bear grow on to its last level.
    ASSERT_EQ(errorOf(call("monster_march/forced_level_up", {{"toggle_id", 2}})), "");
    EXPECT_EQ(bear()["current_level"].integer(), 3);
}

} // namespace
} // namespace veldrane::sandbox
