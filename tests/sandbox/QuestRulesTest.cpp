/*
 * Checks the quest, gift, login streak and login sale rules by driving a GameServer through its
 * named actions, then comparing error texts, saved records and balances. The fixture opens one
 * session, whose key goes with the player's calls and whose user id reaches the saved player
 * directly. Tests arrange a state by calls or by writing records through server->change, move the
 * clock, and read the records again. An accepted call has an empty error text, while a refused one
 * names its reason. Expected amounts come either from fixed numbers or from the content sheets,
 * since a quest's quality is read from the record that was handed out.
 */
#include "base/Json.h"
#include "platform/app/Process.h"
#include "platform/storage/Files.h"
#include "sandbox/game/GameServer.h"
#include "sandbox/rules/AllRules.h"
#include "sandbox/rules/CityRules.h"
#include "support/TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace veldrane::sandbox {
namespace {

/// The sandbox's quest and gift rules on the sample content.
class QuestRules : public testing::Test {
protected:
    // The kingdom loses its bots and is paused before the session starts. Both identifiers come
    // from the same answer: the key authorises calls, and the user id addresses savedPlayer and
    // change, which take no session.
    QuestRules() {
        server.emplace(state.path(), content, allRules(), "wss://127.0.0.1/realtime");
        server->controlKingdom({.botCount = 0, .paused = true});
        const Value started = server->startSession({});
        session = started["session"]["key"].text();
        userId = started["session"]["user_id"].integer();
    }

    // Puts the fixture's session into the parameters, so a caller passes only what the action
    // itself needs. It returns the content of the first message alone; events that travel beside
    // the answer are dropped here, and giftAnnouncements reads them itself.
    Value answer(const std::string& action, Value params = Value::map()) {
        params.set("_session", session);
        return server->call(action, params).at(0)["content"];
    }
    // Reduces an answer to its error text, so that comparing with "" checks success and comparing
    // with a name checks the exact refusal.
    std::string call(const std::string& action, Value params = Value::map()) {
        return answer(action, std::move(params))["error"].text();
    }
    // Asks the server for the saved player on each use, so call it again after an action or a
    // clock step instead of relying on an earlier result.
    Value records(const char* classKey) { return server->savedPlayer(userId)["records"][Key(classKey)]; }
    // Goes through server->change because balanceOf needs a Call; the function passed in only
    // reads, and hands the amount out through the captured variable.
    double balance(const std::string& uid) {
        double amount = 0;
        server->change(userId, [&](Call& call) { amount = balanceOf(call, uid); });
        return amount;
    }
    double items(int itemId) { return records("EmpireInventory")[Key(std::to_string(itemId))]["item_count"].number(); }
    /// How many announcements of the global gift an ordinary call of the player carries.
    int giftAnnouncements() {
        // This is a call by the player like any other, so counting can itself bring the
        // announcement out: a second count may find none.
        const Value messages = server->call("city/has_defensive_reinforcement", {{"_session", session}});
        int found = 0;
        // Message 0 is the answer to the call, so the search for events starts at 1.
        for (std::size_t i = 1; i < messages.size(); ++i)
            found +=
                messages.at(i)["type"] == "event" && messages.at(i)["content"]["name"] == "EVENT_GLOBAL_GIFT_READY";
        return found;
    }
    // Moves the clock and then makes one player call, after which the tests expect due work, such
    // as a finished quest, to show in the records. A test that must see the events of the first
    // call after a clock step has to use advanceClock directly, because this call discards them.
    void later(double seconds) {
        server->advanceClock(seconds);
        EXPECT_EQ(call("city/has_defensive_reinforcement"), "");
    }

    TemporaryDirectory state;
    ContentServer content{platform::findInstallDirectory() + "/content/game"};
    // Declared after state and content, so it is destroyed before the directory and the content it
    // was built with. It is optional because the constructor's body creates it.
    std::optional<GameServer> server;
    std::string session;
    int userId = 0;
};

// Follows one story quest through its states: refused while open, completed at status 2 once its
// building stands, paid at the first claim and refused with a different error at the second.
TEST_F(QuestRules, AStoryQuestCompletesWithItsBuildingAndPaysOnceAtItsClaim) {
    EXPECT_TRUE(records("GameFeatureCohort")["Global"]["QuestHooks"].truthy())
        << "the quest screens may offer the way to a story quest's building";
    EXPECT_TRUE(records("GameFeatureCohort")["Global"]["RecommendedQuestFeature"].truthy())
        << "the pages on that way may mark what to tap";
    const Value hospitalQuest{{"quest_id", 1008}};
    EXPECT_EQ(call("quest/claim_empire_quest", hospitalQuest), "quest_error_not_completed");
    // The building is written straight into the records, with no build action, so the quest has to
    // complete from what stands in the city.
    server->change(userId,
                   [](Call& call) { call.player.set("building", "1.19", {{"building_id", 10}, {"level", 1}}); });
    later(1);
    EXPECT_EQ(records("empire_quest")["1008"]["status"].integer(), 2);
    // Read after the quest completes and before the claim, so the difference is what the claim
    // pays.
    const double ore = balance("cur_ore");
    EXPECT_EQ(call("quest/claim_empire_quest", hospitalQuest), "");
    EXPECT_EQ(balance("cur_ore"), ore + 800);
    EXPECT_EQ(records("empire_quest")["1008"]["claimed"].integer(), 1);
    EXPECT_EQ(call("quest/claim_empire_quest", hospitalQuest), "quest_error_already_claimed");
}

/// The story list writes a city resource times the empire's level, and the claim pays what it wrote.
TEST_F(QuestRules, AStoryQuestPaysItsResourcesAtTheEmpiresLevelAsItsListShowsThem) {
    // Differs from the hospital's own level of 1, so the result shows which level multiplies: 800
    // * 3 = 2400 ore for the empire's, against 800 for the building's.
    constexpr int kLevel = 3;
    server->change(userId, [&](Call& call) {
        // The empire's level is that of the building whose sheet row has the stronghold location.
        // Searching by location avoids fixing its slot or building id here.
        for (const auto& [id, building] : call.player.records("building").fields())
            if (call.findRow("Building", "id", building["building_id"])["location"] == "stronghold")
                call.player.set("building", std::string(id), {{"level", kLevel}});
        call.player.set("building", "1.19", {{"building_id", 10}, {"level", 1}});
    });
    later(1);
    ASSERT_EQ(records("empire_quest")["1008"]["status"].integer(), 2);
    const double ore = balance("cur_ore");
    EXPECT_EQ(call("quest/claim_empire_quest", Value{{"quest_id", 1008}}), "");
    EXPECT_EQ(balance("cur_ore"), ore + 800 * kLevel) << "the hospital's quest shows its 800 ore times the level";
}

// Goes from neither condition, to the troops without the barracks, to both. The ten swordsmen are
// added before the barracks stands and still count once it does.
TEST_F(QuestRules, TheTrainingQuestWaitsForABarracksAndTenSwordsmenMoreThanANewPlayerHas) {
    const auto completed = [&] { return records("empire_quest")["1011"]["status"].integer() == 2; };
    const auto addSwordsmen = [&](int count) {
        // Raises the count of existing rows with unit_id 1 and creates none, so the player must
        // already own such a row for the added troops to exist.
        server->change(userId, [count](Call& call) {
            for (const auto& [key, troops] : call.player.records("city_unit").fields())
                if (troops["unit_id"].integer() == 1)
                    call.player.set("city_unit", key, {{"unit_count", troops["unit_count"].integer() + count}});
        });
    };
    later(1);
    EXPECT_FALSE(completed()) << "the troops that a new player starts with train none";
    addSwordsmen(10);
    later(1);
    EXPECT_FALSE(completed()) << "no barracks stands";
    server->change(userId, [](Call& call) { call.player.set("building", "1.19", {{"building_id", 9}, {"level", 1}}); });
    later(1);
    EXPECT_TRUE(completed());
}

// Takes one daily quest from hand-out to claim, and then tests the limits around it: one running
// quest at a time, one set for each period, and one refresh for a new player.
TEST_F(QuestRules, ADailyQuestStartsRunsItsTimeAndIsClaimedOnceInItsPeriod) {
    EXPECT_EQ(call("timed_quest/check_quest_gen"), "");
    const Value given = records("daily_quest");
    std::size_t handedOut = 0;
    // Counts only entries that are tables, because a quest that was taken away may leave a field
    // that holds none.
    for (const auto& [key, record] : given.fields())
        handedOut += record.isTable();
    ASSERT_EQ(handedOut, 6u);
    std::string first;
    for (const auto& [key, record] : given.fields())
        if (first.empty())
            first = std::string(key);
    const Value quest{{"id", first}, {"quest_type", "daily"}};
    EXPECT_EQ(call("timed_quest/claim_quest", quest), "quest_error_not_completed");
    EXPECT_EQ(call("timed_quest/start_quest", quest), "");
    std::string second;
    // Keeps the last key that differs from the first; which quest it is doesn't matter, only that
    // it is another one while the first still runs.
    for (const auto& [key, record] : records("daily_quest").fields())
        if (std::string(key) != first)
            second = std::string(key);
    EXPECT_EQ(call("timed_quest/start_quest", {{"id", second}, {"quest_type", "daily"}}), "quest_error_busy");

    // Long enough for the started quest to finish, yet still inside the period: the check below
    // must leave the period's start as it was.
    later(200);
    EXPECT_EQ(records("daily_quest")[Key(first)]["status"].integer(), 2);
    // The end time belongs to a running quest only, and completion removes it.
    EXPECT_FALSE(records("daily_quest")[Key(first)]["ends"].isPresent());
    EXPECT_EQ(call("timed_quest/claim_quest", quest), "");
    EXPECT_EQ(call("timed_quest/claim_quest", quest), "quest_error_already_claimed");
    EXPECT_TRUE(records("queststreaktime")["1"]["start"].isPresent());

    const double start = records("dailyquesttime")["1"]["start"].number();
    EXPECT_EQ(call("timed_quest/check_quest_gen"), "");
    EXPECT_EQ(records("dailyquesttime")["1"]["start"].number(), start);
    // Now 800 seconds have passed since the first hand-out, so the same check that changed nothing
    // at 200 seconds opens a new period.
    later(600);
    EXPECT_EQ(call("timed_quest/check_quest_gen"), "");
    EXPECT_GT(records("dailyquesttime")["1"]["start"].number(), start);
    EXPECT_EQ(call("timed_quest/refresh_quests", {{"quest_type", "daily"}}), "") << "a new player's one refresh";
    EXPECT_EQ(call("timed_quest/refresh_quests", {{"quest_type", "daily"}}), "quest_error_no_refresh_item");
}

// Puts three quests in different states before the period turns: completed but unclaimed, claimed,
// and still running. The clock steps add up to that: the first has finished by 40 seconds, the
// second by 90, and the third starts at 590 and still runs at 605, when the period is over.
TEST_F(QuestRules, ANewPeriodOrARefreshKeepsTheRunningQuestAndTheCompletedOnesNotYetClaimed) {
    // Finds the record key under which a quest was handed out, since the actions take that key and
    // not the quest id. It returns an empty string when the quest is not among those given, which
    // the assertion below catches.
    const auto keyOf = [&](int questId) {
        for (const auto& [key, record] : records("daily_quest").fields())
            if (record["quest_id"].integer() == questId)
                return std::string(key);
        return std::string();
    };
    const auto daily = [](const std::string& key) { return Value{{"id", key}, {"quest_type", "daily"}}; };
    EXPECT_EQ(call("timed_quest/check_quest_gen"), "");
    const std::string earned = keyOf(2001), claimed = keyOf(2002), running = keyOf(2005);
    ASSERT_FALSE(earned.empty() || claimed.empty() || running.empty());
    // The remaining quests of the first set, never started; the turn must remove each of them.
    std::vector<std::string> untouched;
    for (const auto& [key, record] : records("daily_quest").fields())
        if (std::string(key) != earned && std::string(key) != claimed && std::string(key) != running)
            untouched.emplace_back(key);

    EXPECT_EQ(call("timed_quest/start_quest", daily(earned)), "");
    // The first quest has to finish before the next one starts, because a second start during its
    // run would be refused as busy.
    later(40);
    EXPECT_EQ(call("timed_quest/start_quest", daily(claimed)), "");
    later(50);
    EXPECT_EQ(call("timed_quest/claim_quest", daily(claimed)), "");
    const int points = records("queststreaktime")["1"]["points"].integer();
    // Waits until just before the period ends, so that the last quest is still running when it
    // turns.
    later(500);
    EXPECT_EQ(call("timed_quest/start_quest", daily(running)), "");
    later(15);
    const double start = records("dailyquesttime")["1"]["start"].number();
    EXPECT_EQ(call("timed_quest/check_quest_gen"), "");
    ASSERT_GT(records("dailyquesttime")["1"]["start"].number(), start) << "the period has run its time";

    // One reading after the turn serves all the checks below, before later claims change the
    // records.
    const Value turned = records("daily_quest");
    EXPECT_EQ(turned[Key(earned)]["status"].integer(), 2) << "a completed quest outlives its period until claimed";
    EXPECT_EQ(turned[Key(earned)]["claimed"].integer(), 0);
    EXPECT_EQ(turned[Key(running)]["status"].integer(), 1);
    EXPECT_TRUE(turned[Key(running)]["ends"].isPresent());
    EXPECT_FALSE(turned[Key(claimed)].isTable()) << "a claimed quest has nothing more to give";
    for (const std::string& key : untouched)
        EXPECT_FALSE(turned[Key(key)].isTable()) << "quest " << key << " was never started";
    std::size_t given = 0;
    // Status 0 picks out quests not yet started. The two kept quests have status 2 and 1, so they
    // don't count towards the six new ones.
    for (const auto& [key, record] : turned.fields())
        given += record.isTable() && record["status"].integer() == 0;
    EXPECT_EQ(given, 6u) << "the new period hands out its full set beside the kept quests";
    EXPECT_EQ(records("queststreaktime")["1"]["points"].integer(), points) << "the streak runs on across periods";

    // The kept quest must still pay after the turn, and its claim adds one point to the streak.
    const double food = balance("cur_food");
    EXPECT_EQ(call("timed_quest/claim_quest", daily(earned)), "");
    EXPECT_GT(balance("cur_food"), food);
    EXPECT_EQ(records("queststreaktime")["1"]["points"].integer(), points + 1);

    // The running quest completes and is not claimed before the player's refresh item hands out a new set.
    later(200);
    ASSERT_EQ(records("daily_quest")[Key(running)]["status"].integer(), 2);
    EXPECT_EQ(call("timed_quest/refresh_quests", {{"quest_type", "daily"}}), "");
    // Claimed by now, so the refresh clears it, while the other old quest is completed but
    // unclaimed and has to stay claimable.
    EXPECT_FALSE(records("daily_quest")[Key(earned)].isTable());
    EXPECT_EQ(records("daily_quest")[Key(running)]["claimed"].integer(), 0);
    EXPECT_EQ(call("timed_quest/claim_quest", daily(running)), "");
}

/// A claim pays what the quest's page shows: its city resources times the quality's factor and the empire's level,
/// its gold and the empire's own currency times the factor alone.
TEST_F(QuestRules, ADailyQuestsResourcesGrowWithTheEmpiresLevelAndItsGoldDoesNot) {
    EXPECT_EQ(call("timed_quest/check_quest_gen"), "");
    std::string key;
    // The quality is taken from the record, not assumed, and the expected amounts are worked out
    // from its row in the sheet.
    int quality = 0;
    for (const auto& [id, record] : records("daily_quest").fields())
        if (record["quest_id"].integer() == 2004) {
            key = std::string(id);
            quality = record["quality"].integer();
        }
    ASSERT_FALSE(key.empty()) << "the day's quests hold the pass";
    // Stays 1 if the sheet has no row for this quality, so the amounts would then be expected
    // unscaled.
    double factor = 1;
    for (const Value& row : content.sheet("QuestQuality").items())
        if (row["quality"].integer() == quality)
            factor = row["resource"].number();
    constexpr int kLevel = 3;
    server->change(userId, [&](Call& call) {
        for (const auto& [id, building] : call.player.records("building").fields())
            if (call.findRow("Building", "id", building["building_id"])["location"] == "stronghold")
                call.player.set("building", std::string(id), {{"level", kLevel}});
    });
    const Value quest{{"id", key}, {"quest_type", "daily"}};
    // All three balances are read before the quest starts, so each difference below covers only
    // this quest's run and claim.
    const double ore = balance("cur_ore"), gold = balance("cur_favor"), shards = balance("cur_crown_shard");
    ASSERT_EQ(call("timed_quest/start_quest", quest), "");
    later(120);
    ASSERT_EQ(call("timed_quest/claim_quest", quest), "");
    // At a factor of 1.2 and level 3 this expects 200 * 3 * 1.2 = 720 ore. Gold and shards leave
    // the level out: 2 * 1.2 = 2.4 gives 2 of each, the gold by rounding to nearest and the shards
    // by rounding down.
    EXPECT_EQ(balance("cur_ore") - ore, std::round(200 * kLevel * factor));
    EXPECT_EQ(balance("cur_favor") - gold, std::round(2 * factor));
    EXPECT_EQ(balance("cur_crown_shard") - shards, std::floor(2 * factor));
}

/// The hero experience that a daily quest shows is paid to the hero that leads, times the quality's factor and the
/// empire's level, and the hero rises by it; a captured hero can't take it, so the claim waits and pays nothing.
TEST_F(QuestRules, ADailyQuestsHeroExperienceGoesToTheLeadingHeroAndWaitsWhileTheHeroIsHeld) {
    EXPECT_EQ(call("timed_quest/check_quest_gen"), "");
    std::string key;
    int quality = 0;
    for (const auto& [id, record] : records("daily_quest").fields())
        if (record["quest_id"].integer() == 2001) {
            key = std::string(id);
            quality = record["quality"].integer();
        }
    ASSERT_FALSE(key.empty()) << "the day's quests hold the ruins' scouting";
    double factor = 1;
    for (const Value& row : content.sheet("QuestQuality").items())
        if (row["quality"].integer() == quality)
            factor = row["resource"].number();
    // Starts with the first hero as a fallback and lets an active one replace it, so the result is
    // the leading hero whenever one is marked active.
    std::string leader;
    for (const auto& [id, hero] : records("hero").fields())
        if (leader.empty() || hero["is_active"].integer() == 1)
            leader = std::string(id);
    ASSERT_FALSE(leader.empty()) << "a new player has a hero";
    // Just short of the next level, so that the reward lifts the hero.
    const Value levelTwo = [&] {
        for (const Value& row : content.sheet("HeroLevel").items())
            if (row["level"].integer() == 2)
                return row;
        return Value();
    }();
    ASSERT_TRUE(levelTwo.isPresent());
    constexpr int kLevel = 3;
    // The reward is rounded once, after both factors: at a factor of 1.2 it is 2 * 3 * 1.2 = 7.2,
    // so 7.
    const double paid = std::round(2 * kLevel * factor);
    const double start = levelTwo["exp"].number() - 1;
    // Writes only the named fields and leaves the others as they are. The later change of status
    // alone depends on this, because the final check still counts from the experience set here.
    const auto setHero = [&](const Value& fields) {
        server->change(userId, [&](Call& call) { call.player.set("hero", leader, fields); });
    };
    // Status 1 makes the hero unavailable before the quest runs, so the quest can complete while
    // its reward can't be taken.
    setHero({{"level", 1}, {"experience", start}, {"status", 1}});
    server->change(userId, [&](Call& call) {
        for (const auto& [id, building] : call.player.records("building").fields())
            if (call.findRow("Building", "id", building["building_id"])["location"] == "stronghold")
                call.player.set("building", std::string(id), {{"level", kLevel}});
    });
    const Value quest{{"id", key}, {"quest_type", "daily"}};
    ASSERT_EQ(call("timed_quest/start_quest", quest), "");
    later(60);

    // A refusal must leave everything in place: the quest stays unclaimed and the hero's
    // experience unchanged, so the same claim can succeed later.
    EXPECT_EQ(call("timed_quest/claim_quest", quest), "herocontroller_hero_not_available");
    EXPECT_EQ(records("daily_quest")[Key(key)]["claimed"].integer(), 0);
    EXPECT_EQ(records("hero")[Key(leader)]["experience"].number(), start);

    setHero({{"status", 0}});
    // The local variable hides the method of the same name already within its own initialiser, so
    // the call has to go through this.
    const Value answer = this->answer("timed_quest/claim_quest", quest);
    ASSERT_EQ(answer["error"].text(), "");
    EXPECT_EQ(answer["data"]["rewards"]["cur_heroxp"].number(), paid);
    EXPECT_EQ(answer["data"]["rewards"]["cur_food"].number(), std::round(300 * kLevel * factor));
    const Value hero = records("hero")[Key(leader)];
    EXPECT_EQ(hero["experience"].number(), start + paid);
    EXPECT_EQ(hero["level"].integer(), 2) << "the experience lifts the hero a level";
    EXPECT_EQ(records("daily_quest")[Key(key)]["claimed"].integer(), 1);
}

/// A claim pays each reward as the quest's page writes it, a whole number nearest to what the page counts: city
/// resources and hero experience grow with the quality and the empire's level, gold with the quality alone, and an
/// item comes as many as the quest names whatever its quality. Crown Shards, which the page does not list, go by the
/// quality alone, rounded down.
TEST_F(QuestRules, AClaimPaysEachRewardRoundedAsTheQuestsPageShowsIt) {
    // One claim to try: a quest at a given quality and empire level, with the complete list of
    // rewards it must pay.
    struct Case {
        int questId;
        int quality;
        int level;
        std::vector<std::pair<const char*, double>> paid;
    };
    // Examples of the rounding: quest 2001 at quality 2, whose factor is 1.2, pays 300 * 2 * 1.2 =
    // 720 food at level 2, and 2 * 2 * 1.2 = 4.8, so 5, hero experience. At level 1 the experience
    // is 2.4, so 2.
    const Case cases[] = {
        {2001, 2, 2, {{"cur_food", 720}, {"cur_heroxp", 5}}},
        {2001, 2, 1, {{"cur_food", 360}, {"cur_heroxp", 2}}},
        {2001, 3, 3, {{"cur_food", 1350}, {"cur_heroxp", 9}}},
        {2004, 5, 1, {{"cur_ore", 500}, {"cur_favor", 5}, {"cur_crown_shard", 5}}},
        {2004, 2, 3, {{"cur_ore", 720}, {"cur_favor", 2}, {"cur_crown_shard", 2}}},
        {2201, 3, 1, {{"cur_coin", 450}, {"cur_favor", 5}}},
        {2003, 6, 1, {{"cur_stone", 900}, {"pi_speedup_1m", 1}}},
    };
    int key = 9000;
    for (const Case& each : cases) {
        // Each case gets a record key of its own, from 9001 upwards, so an earlier claimed quest
        // can't stand in for it.
        const std::string id = std::to_string(++key);
        server->change(userId, [&](Call& call) {
            for (const auto& [slot, building] : call.player.records("building").fields())
                if (call.findRow("Building", "id", building["building_id"])["location"] == "stronghold")
                    call.player.set("building", std::string(slot), {{"level", each.level}});
            // Written as completed and unclaimed, which allows a claim at once at an exact
            // quality, without a hand-out, a start or a wait.
            call.player.set(
                "daily_quest", id,
                {{"id", key}, {"quest_id", each.questId}, {"quality", each.quality}, {"status", 2}, {"claimed", 0}});
        });
        const double gold = balance("cur_favor");
        const Value answer = this->answer("timed_quest/claim_quest", {{"id", id}, {"quest_type", "daily"}});
        ASSERT_EQ(answer["error"].text(), "") << each.questId;
        const Value rewards = answer["data"]["rewards"];
        // Comparing the number of entries makes an extra reward fail as well; the loop below would
        // only notice missing or wrong ones.
        std::size_t count = 0;
        for ([[maybe_unused]] const auto& entry : rewards.fields())
            ++count;
        EXPECT_EQ(count, each.paid.size()) << each.questId << " at quality " << each.quality;
        for (const auto& [uid, amount] : each.paid)
            EXPECT_EQ(rewards[Key(uid)].number(), amount)
                << uid << " of quest " << each.questId << " at quality " << each.quality << ", level " << each.level;
        // The names are stored as const char*, so the string_view is needed to compare their text
        // and not their addresses.
        const auto favor = std::ranges::find_if(
            each.paid, [](const auto& entry) { return std::string_view(entry.first) == "cur_favor"; });
        // Checks that gold really reaches the balance as the answer reports it, and that a quest
        // without gold leaves the balance alone.
        EXPECT_EQ(balance("cur_favor") - gold, favor == each.paid.end() ? 0 : favor->second) << each.questId;
    }
}

// Walks one player through changes of VIP and alliance, turning the period after each, since a new
// set is handed out at the turn and not at the change itself.
TEST_F(QuestRules, APeriodHandsOutAllianceQuestsToMembersAndVipQuestsToAPlayerWhoseVipHolds) {
    // Counts quests that wait to be started. Kept quests that are running or completed have
    // another status and stay out of the number.
    const auto given = [&](const char* classKey) {
        std::size_t count = 0;
        for (const auto& [key, record] : records(classKey).fields())
            count += record.isTable() && record["status"].integer() == 0;
        return count;
    };
    constexpr double kPermanent = 4294967295;
    /// The VIP's level and its expiry: none at 0, for good at the permanent mark, else so many seconds from now.
    const auto setVip = [&](int level, double expiresIn) {
        server->change(userId, [&](Call& call) {
            // The two special values are stored unchanged, and others are added to the current
            // time. A negative offset therefore gives an expiry already past, which is how the VIP
            // lapses further down.
            const double expires = expiresIn == 0 || expiresIn == kPermanent ? expiresIn : call.now + expiresIn;
            call.player.set("UserVip", "1", {{"vip_level", level}, {"vip_subscription_expires", expires}});
        });
    };
    const auto turnPeriod = [&] {
        later(600);
        EXPECT_EQ(call("timed_quest/check_quest_gen"), "");
    };
    EXPECT_EQ(call("timed_quest/check_quest_gen"), "");
    EXPECT_EQ(given("daily_quest"), 6u);
    EXPECT_EQ(given("alliance_quest"), 0u) << "outside an alliance";
    EXPECT_EQ(given("VipQuest"), 0u) << "a new player's VIP is level 0";

    struct Case {
        int level;
        double expiresIn;
        std::size_t vipQuests;
    };
    // A level without an expiry and an expiry without a level each give no quests, so both are
    // needed. No VIP quest is started between the cases, so every turn clears the old set and the
    // count is that of the new period.
    for (const Case& vip : {Case{1, 0, 0}, Case{0, 86400, 0}, Case{1, 86400, 3}, Case{2, kPermanent, 3}}) {
        setVip(vip.level, vip.expiresIn);
        turnPeriod();
        EXPECT_EQ(given("VipQuest"), vip.vipQuests) << "VIP level " << vip.level << ", expiring in " << vip.expiresIn;
    }
    EXPECT_EQ(given("alliance_quest"), 0u);

    ASSERT_EQ(call("alliance/create_alliance", {{"name", "Quest Takers"}, {"tag", "QTK"}}), "");
    turnPeriod();
    EXPECT_EQ(given("alliance_quest"), 5u);
    EXPECT_EQ(given("daily_quest"), 6u);
    // Any quest of each kind will do; the loops simply keep the last key they meet.
    std::string alliance, vip;
    for (const auto& [key, record] : records("alliance_quest").fields())
        alliance = std::string(key);
    for (const auto& [key, record] : records("VipQuest").fields())
        vip = std::string(key);
    const Value allianceQuest{{"id", alliance}, {"quest_type", "alliance"}};
    const Value vipQuest{{"id", vip}, {"quest_type", "vip"}};
    EXPECT_EQ(call("timed_quest/start_quest", allianceQuest), "");
    EXPECT_EQ(call("timed_quest/start_quest", vipQuest), "") << "each kind runs one quest of its own";
    // Enough for both quests to complete, whichever keys were picked.
    later(150);
    EXPECT_EQ(records("alliance_quest")[Key(alliance)]["status"].integer(), 2);
    EXPECT_EQ(records("VipQuest")[Key(vip)]["status"].integer(), 2);
    EXPECT_EQ(call("timed_quest/claim_quest", allianceQuest), "");
    // Read after the alliance quest is claimed, so that its reward doesn't count towards the VIP
    // quest's.
    const double coin = balance("cur_coin"), ore = balance("cur_ore");

    // The VIP lapses: no new VIP quests, the earned one stays to be claimed, and its quests are not to be refreshed.
    setVip(2, -1);
    turnPeriod();
    EXPECT_EQ(given("VipQuest"), 0u);
    EXPECT_EQ(records("VipQuest")[Key(vip)]["status"].integer(), 2);
    // The refusal must concern the lapsed VIP and not a missing refresh item, hence the check of
    // the exact error.
    EXPECT_EQ(call("timed_quest/refresh_quests", {{"quest_type", "vip"}}), "quest_error_not_allowed");
    EXPECT_EQ(call("timed_quest/claim_quest", vipQuest), "");
    // Adds both currencies because the picked quest may pay either one; a gain in one is enough to
    // raise the sum.
    EXPECT_GT(balance("cur_coin") + balance("cur_ore"), coin + ore);
    EXPECT_FALSE(records("alliance_quest")[Key(alliance)].isTable()) << "claimed before the turn";
    EXPECT_EQ(given("alliance_quest"), 5u);
}

// Collects one secret gift and then checks that the next has a wait of its own: its remaining time
// is above zero and a further collect is refused as not ready.
TEST_F(QuestRules, TheSecretGiftWaitsForItsTimeAndTheNextOneIsPushed) {
    const Value gift = answer("gift/get_active_secret_gift")["data"];
    ASSERT_GT(gift["completion_time"].number(), 0);
    const Value collect{{"gift_id", gift["gift_id"]}};
    EXPECT_EQ(call("gift/collect_secret_gift", collect), "secretgift_not_ready");
    later(121);
    const Value collected = answer("gift/collect_secret_gift", collect)["data"];
    EXPECT_EQ(collected["reward"].text(), "pi_speedup_5m");
    EXPECT_EQ(collected["item_count"].integer(), 1);
    EXPECT_GT(answer("gift/get_active_secret_gift")["data"]["completion_time"].number(), 0);
    EXPECT_EQ(call("gift/collect_secret_gift", collect), "secretgift_not_ready");
}

// Covers the gift before its window, at its announcement and through its redemption. The sync
// answer delivers the gift's data as text, not as a table, so the test searches it for the key.
TEST_F(QuestRules, AGlobalGiftIsRedeemedOnceInItsWindow) {
    const Value synced = answer("sync/get", {{"classes", "[]"}})["data"];
    ASSERT_TRUE(synced["globalgift"].isText());
    const std::string payload = synced["globalgift"].text();
    EXPECT_NE(payload.find("globalgift_id"), std::string::npos);
    EXPECT_EQ(call("globalgift/redeem", {{"globalgift_id", 1}}), "globalgift_not_active");
    EXPECT_EQ(giftAnnouncements(), 0) << "not before its window opens";
    // Uses advanceClock and not later(), whose own call would receive the single announcement and
    // leave giftAnnouncements with nothing to find.
    server->advanceClock(31);
    EXPECT_EQ(giftAnnouncements(), 1) << "the first call in its window announces it";
    EXPECT_EQ(server->savedPlayer(userId)["notes"]["globalgift_announced"], 1) << "and only once";
    EXPECT_EQ(answer("globalgift/redeem", {{"globalgift_id", 1}})["data"]["reward"].text(), "pi_speedup_15m");
    EXPECT_EQ(call("globalgift/redeem", {{"globalgift_id", 1}}), "globalgift_already_opened");
}

// Refreshes before each reading of the step. A claim on the first day and a return 24 hours later
// lead to step 2, whereas an absence of three days puts the step back to 1.
TEST_F(QuestRules, TheLoginStreakClaimsADayAndMovesOnOrStartsAgainAfterAMissedDay) {
    EXPECT_EQ(call("login_streak/refresh"), "");
    const Value streak{{"streak_uid", "login_streak_week"}};
    const double owned = items(101);
    EXPECT_EQ(call("login_streak/claim", streak), "");
    // The first day pays two of item 101; the count is compared with what the player owned before,
    // so starting items don't matter.
    EXPECT_EQ(items(101), owned + 2);
    EXPECT_EQ(call("login_streak/claim", streak), "login_streak_already_claimed");
    later(24 * 3600);
    EXPECT_EQ(call("login_streak/refresh"), "");
    EXPECT_EQ(records("UserLoginStreak")["1"]["streak_step"].integer(), 2);
    EXPECT_EQ(call("login_streak/claim", streak), "");
    later(3 * 24 * 3600);
    EXPECT_EQ(call("login_streak/refresh"), "");
    EXPECT_EQ(records("UserLoginStreak")["1"]["streak_step"].integer(), 1);

    EXPECT_EQ(call("gift/open_gift_package"), "");
    EXPECT_EQ(call("gift/open_gift_package"), "gift_package_not_ready");
}

/// The daily login and the daily chest reach their first day side by side: each one's report says which it was.
TEST_F(QuestRules, EachLoginStreakTitlesItsReportOfTheDayWithItsOwnName) {
    const std::string root = platform::findInstallDirectory();
    // A file that can't be read or decoded ends as an empty Value, so the text checks below fail
    // instead of the test stopping here.
    const Value texts =
        json::decode(platform::files::read(root + "/content/game/text/en/mail.json").value_or("")).value_or(Value());
    EXPECT_EQ(call("login_streak/refresh"), "");
    for (const char* uid : {"login_streak_week", "login_streak_chest"})
        ASSERT_EQ(call("login_streak/claim", {{"streak_uid", uid}}), "") << uid;
    const Value reports = answer("email/get_message_set", {{"mailbox_id", 2}, {"limit", 50}})["data"]["message_list"];
    // Sets drop duplicates, so a size of 2 at the end proves that the two streaks use different
    // wordings; a shared text would leave only one.
    std::set<std::string> titles, subjects;
    for (const Value& report : reports.items()) {
        // The mailbox may hold other reports, so only those whose first attachment has the login
        // streak's report type are examined.
        if (report["attachments"].at(0)["report_type"] != 57)
            continue;
        const Value preview = report["preview"];
        EXPECT_EQ(preview["subject_data"]["day"], 1);
        for (const Key key : {"title"_k, "subject"_k}) {
            // The preview holds the name of a text and not the text itself. Looking it up lets the
            // test compare wordings and confirm that each has a place for the day.
            const std::string text = texts[Key(preview[key].text())].text();
            EXPECT_NE(text.find("{day}"), std::string::npos) << preview[key].text();
            (key == "title"_k ? titles : subjects).insert(text);
        }
    }
    EXPECT_EQ(titles.size(), 2u);
    EXPECT_EQ(subjects.size(), 2u);
}

/// The welcome-back sale of the login page comes at the first login after the player's first day, and once only.
TEST_F(QuestRules, TheLoginSaleComesAtTheFirstLoginAfterTheFirstDayAndOnce) {
    // Reads the records afresh at every check, since the sale appears and disappears during the
    // test.
    const auto offered = [&] { return records("empireinappsale")["9014"].isPresent(); };
    EXPECT_EQ(call("login/login"), "");
    EXPECT_EQ(call("sync/get", {{"classes", R"(["empireinappsale"])"}}), "");
    EXPECT_FALSE(offered()) << "neither the first login nor the first fetch of the sales offers it";
    later(23 * 3600);
    EXPECT_EQ(call("login/login"), "");
    EXPECT_FALSE(offered()) << "the first day is not over";

    // Now 25 hours have passed since the first login, so the day is over. The call inside later()
    // must still not bring the sale, which separates the passing of time from the login that
    // offers it.
    later(2 * 3600);
    EXPECT_FALSE(offered()) << "only a login offers it";
    EXPECT_EQ(call("login/login"), "");
    ASSERT_TRUE(offered());
    EXPECT_EQ(records("empireinappsale")["9014"]["contextual_pages"].text(), "login");

    // Once its day is over it goes, and no later login brings it back.
    later(86400 + 1);
    EXPECT_FALSE(offered());
    EXPECT_EQ(call("login/login"), "");
    EXPECT_FALSE(offered());
}

} // namespace
} // namespace veldrane::sandbox
