/*
 * Drives a GameServer through its actions to check that alliance research gives members pet slots
 * and bonuses, and that those end with the membership. Test actions added to the rules put a pet
 * in the pending field or read a bonus; the rest are the game's own actions. A caught pet waits as
 * pending until keep() moves it to the kept ones, which needs a free slot, so the tests found the
 * alliance and donate before they expect a keep to succeed. Results are read from the saved player
 * as well as from the replies.
 */
#include "base/Json.h"
#include "platform/app/Process.h"
#include "sandbox/game/GameServer.h"
#include "sandbox/rules/AllRules.h"
#include "sandbox/rules/Bonuses.h"
#include "sandbox/rules/Dungeon.h"
#include "support/TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>

namespace veldrane::sandbox {
namespace {

constexpr int kMenagerie = 3004;
constexpr int kHarvest = 3001;
// Must not be 0: the tests read 0 in the pending and current fields as no pet.
constexpr int kSlime = 1;

/// Two players of the sample kingdom, without bots: pets are kept in the slots of the alliance's menagerie.
class PetRulesTest : public testing::Test {
protected:
    // The test actions go into rules before the server is built from them. Sessions start in the
    // order one, two, which gives the user ids 1 and 2 that the tests pass to records(), kept()
    // and slots().
    PetRulesTest() {
        rules = allRules();
        // Writes the pending pet straight into the player's record, so a test needs no dungeon run
        // to have one waiting.
        rules.actions["test/catch"] = [](Call& call) {
            call.player.set(dungeon::kPetClass, dungeon::kOnlyKey, {{"pending_pet_type_id", kSlime}});
            return Value();
        };
        rules.actions["test/hero_pet"] = [](Call& call) {
            call.player.set(dungeon::kPetClass, dungeon::kOnlyKey, {{"current_pet_type_id", call.integer("kind")}});
            return Value();
        };
        rules.actions["test/bonus"] = [](Call& call) { return Value(bonusValue(call, call.text("uid"))); };
        server.emplace(state.path(), content, rules, "wss://127.0.0.1/realtime");
        server->useClock([] { return 1'800'000'000.0; });
        server->controlKingdom({.seed = 1, .botCount = 0, .paused = true});
        for (const char* name : {"one", "two"})
            sessions[name] = server->startSession(name)["session"]["key"].text();
    }

    // Sends a request as a client would, with the session key among the params. A name the
    // constructor did not start gets an empty key, since the map's operator[] inserts one.
    Value call(const std::string& who, const std::string& action, Value params = Value::map()) {
        params.set("_session", sessions[who]);
        return server->call(action, params);
    }
    // The first message is the action's own reply; an empty error means that it succeeded.
    std::string errorOf(const Value& messages) const { return messages.at(0)["content"]["error"].text(); }
    Value dataOf(const Value& messages) const { return messages.at(0)["content"]["data"]; }
    Value records(int userId, const std::string& classKey) {
        return server->savedPlayer(userId)["records"][Key(classKey)];
    }
    std::string keep(const std::string& who) {
        return errorOf(call(who, "dungeon/resolve_pending_pet", {{"keep_pending", "true"}}));
    }
    // A key whose value is absent adds 0, so the count is of pets still held.
    int kept(int userId) {
        int count = 0;
        for (const auto& [key, pet] : records(userId, "EmpirePetMonster").fields())
            count += pet.isPresent();
        return count;
    }
    // Sums over the player's own records, so it tells what this member holds, not what the
    // alliance has researched.
    double slots(int userId) {
        double total = 0;
        for (const auto& [key, bonus] : records(userId, "alliancebonus").fields())
            total += bonus["monster_storage"].number();
        return total;
    }

    TemporaryDirectory state;
    ContentServer content{platform::findInstallDirectory() + "/content/game"};
    Rules rules;
    // Optional so that it can be built in the constructor's body, after rules is filled. Declared
    // after state and content, it is destroyed before them.
    std::optional<GameServer> server;
    std::map<std::string, std::string> sessions;
};

TEST_F(PetRulesTest, TheMenagerieOfTheAllianceGivesItsMembersTheSlotsThatKeptPetsTake) {
    // Outside an alliance there is no slot: a caught monster can't be kept and waits.
    ASSERT_EQ(errorOf(call("one", "test/catch")), "");
    EXPECT_EQ(keep("one"), "pet_monster_storage_full");
    // The refusal must leave the pet pending: the keep that succeeds after the research takes this
    // same slime, with no second catch.
    EXPECT_EQ(records(1, dungeon::kPetClass)["1"]["pending_pet_type_id"].integer(), kSlime);
    EXPECT_EQ(dataOf(call("one", "pet_monster/get_user_pet_monsters"))["slots"].integer(), 0);

    // The alliance's first level of the menagerie gives one slot to each member, a newcomer too.
    ASSERT_EQ(errorOf(call("one", "alliance/create_alliance", {{"name", "Keepers"}, {"tag", "kpr"}})), "");
    EXPECT_EQ(slots(1), 0) << "before the research";
    ASSERT_EQ(errorOf(call("one", "allianceresearch/donate", {{"research_id", kMenagerie}, {"uid", "cur_food"}})), "");
    EXPECT_EQ(slots(1), 1);
    ASSERT_EQ(errorOf(call("two", "alliance/join_or_apply_alliance_by_tag", {{"tag", "kpr"}})), "");
    // Two joined after the donation, so joining has to hand out bonuses too, not just the
    // completion of a level.
    EXPECT_EQ(slots(2), 1) << "a member who joins later holds the alliance's bonuses";

    // Kept, the monster takes the slot; the next one finds none.
    ASSERT_EQ(keep("one"), "");
    EXPECT_EQ(kept(1), 1);
    EXPECT_EQ(records(1, dungeon::kPetClass)["1"]["current_pet_type_id"].integer(), kSlime);
    EXPECT_EQ(records(1, dungeon::kPetClass)["1"]["pending_pet_type_id"].integer(), 0);
    const Value pets = dataOf(call("one", "pet_monster/get_user_pet_monsters"));
    ASSERT_EQ(pets["pets"].size(), 1u);
    EXPECT_EQ(pets["pets"].at(0)["pet_type_id"].integer(), kSlime);
    EXPECT_EQ(pets["pets"].at(0)["level"].integer(), 1);
    // The reply gives the total, not what is free: the single slot is taken and still counts as 1.
    EXPECT_EQ(pets["slots"].integer(), 1);
    ASSERT_EQ(errorOf(call("one", "test/catch")), "");
    // This second slime stays pending until the next level, when one of two slots is free and the
    // same keep succeeds.
    EXPECT_EQ(keep("one"), "pet_monster_storage_full");
    EXPECT_EQ(kept(1), 1);

    // The second level gives two; the one who leaves keeps its pet but has no slot.
    ASSERT_EQ(errorOf(call("one", "allianceresearch/donate", {{"research_id", kMenagerie}, {"uid", "cur_food"}})), "");
    // A level's value replaces the one before it: 2 in total, not 1 + 2 = 3.
    EXPECT_EQ(slots(1), 2);
    EXPECT_EQ(slots(2), 2);
    ASSERT_EQ(keep("one"), "");
    EXPECT_EQ(kept(1), 2);
    ASSERT_EQ(errorOf(call("two", "alliance/leave_alliance")), "");
    EXPECT_EQ(slots(2), 0);
    ASSERT_EQ(errorOf(call("two", "test/catch")), "");
    EXPECT_EQ(keep("two"), "pet_monster_storage_full");
}

TEST_F(PetRulesTest, ADismissedPetLeavesItsSlotAndTheHeroGoesWithoutItOnceNoneOfItsKindIsKept) {
    ASSERT_EQ(errorOf(call("one", "alliance/create_alliance", {{"name", "Keepers"}, {"tag", "kpr"}})), "");
    // Two donations give two levels and so two slots, enough for the two slimes kept next.
    for (int level = 0; level < 2; ++level)
        ASSERT_EQ(errorOf(call("one", "allianceresearch/donate", {{"research_id", kMenagerie}, {"uid", "cur_food"}})),
                  "");
    for (int pet = 0; pet < 2; ++pet) {
        ASSERT_EQ(errorOf(call("one", "test/catch")), "");
        ASSERT_EQ(keep("one"), "");
    }
    std::vector<std::string> ids;
    for (const auto& [key, pet] : records(1, "EmpirePetMonster").fields())
        ids.emplace_back(key);
    // Stops the test before ids[0] and ids[1] would be read out of range.
    ASSERT_EQ(ids.size(), 2u);
    EXPECT_NE(ids[0], ids[1]) << "each pet its own id";

    EXPECT_EQ(errorOf(call("one", "pet_monster/dismiss", {{"pet_id", 999}})), "pet_monster_not_found");
    EXPECT_EQ(errorOf(call("two", "pet_monster/dismiss", {{"pet_id", Value(ids[0]).integer()}})),
              "pet_monster_not_found")
        << "only the keeper dismisses a pet";
    ASSERT_EQ(errorOf(call("one", "pet_monster/dismiss", {{"pet_id", Value(ids[0]).integer()}})), "");
    EXPECT_EQ(kept(1), 1);
    // The hero's pet is held by kind, not by id, so it goes back to 0 with the last slime rather
    // than the first.
    EXPECT_EQ(records(1, dungeon::kPetClass)["1"]["current_pet_type_id"].integer(), kSlime)
        << "another slime is still kept";
    ASSERT_EQ(errorOf(call("one", "pet_monster/dismiss", {{"pet_id", Value(ids[1]).integer()}})), "");
    EXPECT_EQ(kept(1), 0);
    EXPECT_EQ(records(1, dungeon::kPetClass)["1"]["current_pet_type_id"].integer(), 0);
    ASSERT_EQ(errorOf(call("one", "test/catch")), "");
    EXPECT_EQ(keep("one"), "") << "the freed slot takes the next";
}

TEST_F(PetRulesTest, WhatTheAllianceResearchesCountsAmongEachMembersBonuses) {
    const auto food = [&](const std::string& who) {
        return dataOf(call(who, "test/bonus", {{"uid", "food_gen"}})).number();
    };
    // Taken before the alliance exists, so the checks hold whatever bonus a new player starts
    // with.
    const double before = food("one");
    ASSERT_EQ(errorOf(call("one", "alliance/create_alliance", {{"name", "Keepers"}, {"tag", "kpr"}})), "");
    ASSERT_EQ(errorOf(call("one", "allianceresearch/donate", {{"research_id", kHarvest}, {"uid", "cur_food"}})), "");
    ASSERT_EQ(errorOf(call("one", "allianceresearch/donate", {{"research_id", kHarvest}, {"uid", "cur_wood"}})), "");
    // 0.05 has no exact binary form, so the sums are compared with a tolerance of a few last bits.
    EXPECT_DOUBLE_EQ(food("one"), before + 0.05) << "the harvest's first level";
    ASSERT_EQ(errorOf(call("one", "alliance/leave_alliance")), "");
    EXPECT_DOUBLE_EQ(food("one"), before) << "gone with the membership";
}

} // namespace
} // namespace veldrane::sandbox
