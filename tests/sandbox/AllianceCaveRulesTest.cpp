/*
 * Plays the alliance cave against a real game server object whose clock stands still until a test
 * moves it. Requests go through call(), whose first message is the answer, and events() collects
 * what the server has sent the session since. To reach rare states, such as a full cave or a hero
 * near death, tests edit the stored run directly through run() or fillRun() and then let a round
 * end. Item 3801 is the key that entering costs.
 */
#include "platform/app/Process.h"
#include "sandbox/game/GameServer.h"
#include "sandbox/rules/AllRules.h"
#include "support/TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace veldrane::sandbox {
namespace {

/// Two members of one alliance, without bots, each holding cave keys.
class AllianceCaveRules : public testing::Test {
protected:
    AllianceCaveRules() {
        Rules rules = allRules();
        // An action without effect, so that events() can fetch waiting messages without changing
        // the game.
        rules.actions["test/noop"] = [](Call&) { return Value(); };
        server.emplace(state.path(), content, rules, "wss://127.0.0.1/realtime");
        // Time comes from the fixture's clock, so a round cannot run out while a test is busy.
        server->useClock([this] { return clock; });
        server->controlKingdom({.seed = 1, .botCount = 0, .paused = true});
        // The order of the sessions decides the user ids: "one" becomes user 1 and "two" user 2.
        for (const char* name : {"one", "two"})
            sessions[name] = server->startSession(name)["session"]["key"].text();
        EXPECT_EQ(errorOf(call("one", "alliance/create_alliance", {{"name", "Deep Delvers"}, {"tag", "DDV"}})), "");
        EXPECT_EQ(errorOf(call("two", "alliance/join_or_apply_alliance_by_tag", {{"tag", "DDV"}})), "");
        for (const int user : {1, 2})
            server->change(user, [](Call& call) {
                call.player.set("EmpireInventory", "3801", {{"item_id", 3801}, {"item_count", 3}});
            });
    }

    Value call(const std::string& who, const std::string& action, Value params = Value::map()) {
        params.set("_session", sessions[who]);
        return server->call(action, params);
    }
    // An empty text means that the action succeeded.
    static std::string errorOf(const Value& messages) { return messages.at(0)["content"]["error"].text(); }
    Value enter(const std::string& who) { return call(who, "alliance_prize_cave/enter_cave", {{"cave_id", 1}}); }
    double keys(int user) {
        return server->savedPlayer(user)["records"]["EmpireInventory"]["3801"]["item_count"].number();
    }

    /// Fills the alliance's run with made-up heroes up to that many.
    void fillRun(int heroes) {
        server->change(1, [heroes](Call& call) {
            for (Value run : call.kingdom.records("apc_run")) {
                // list shares its contents with run, so what is set in it below is saved along
                // with run.
                Value list = run["heroes"];
                int count = 0;
                for ([[maybe_unused]] const auto& [user, hero] : list.fields())
                    ++count;
                // With one hero inside, fillRun(20) adds users 900 to 918. A second call on the
                // same run would begin at 900 again and overwrite instead of adding.
                for (int user = 900; count < heroes; ++user, ++count)
                    list.set(Key(std::to_string(user)),
                             {{"user_id", user}, {"hero_id", 1}, {"hp_max", 1000}, {"damage_taken", 0}});
                call.kingdom.set("apc_run", run["alliance_id"].text() + "." + run["cave_id"].text(), run);
            }
        });
    }

    /// The events of that name that the player's session has been sent since it last read them. What was read is
    /// acknowledged, as a client does, since the session hands out again all that is not.
    std::vector<Value> events(const std::string& who, const std::string& name) {
        // Sends the highest number read so far; for a session that has read nothing the map
        // supplies 0.
        const Value messages = call(who, "test/noop", {{"_ack", std::to_string(acknowledged[who])}});
        std::vector<Value> found;
        // Message 0 is the answer to the call itself, so events start at 1.
        for (std::size_t i = 1; i < messages.size(); ++i) {
            // Messages with other names are acknowledged too, so one call for a name discards
            // waiting events of the rest. Calling it just before endRound() therefore clears old
            // rounds away.
            acknowledged[who] = std::max(acknowledged[who], messages.at(i)["seq"].integer64());
            if (messages.at(i)["type"] == "event" && messages.at(i)["content"]["name"] == name)
                found.push_back(messages.at(i)["content"]["data"]);
        }
        return found;
    }

    /// The alliance's one run as the server keeps it, read or changed in place.
    Value run(const std::function<void(Value&)>& change = {}) {
        Value found;
        server->change(1, [&](Call& call) {
            for (Value kept : call.kingdom.records("apc_run")) {
                if (change) {
                    change(kept);
                    // Saved under the key the rules use, alliance id and cave id joined by a dot.
                    call.kingdom.set("apc_run", kept["alliance_id"].text() + "." + kept["cave_id"].text(), kept);
                }
                // A deep copy, so that the result stays as it was when the server later changes
                // the run.
                found = deepCopy(kept);
            }
        });
        return found;
    }

    /// What the heroes' actions in a round did to the monsters.
    static double dealt(const Value& round) {
        double total = 0;
        for (const Value& hero : round["heroes"].items())
            for (const Value& target : hero["targets"].items())
                total += target["type"] == 1 ? target["amount"].number() : 0;
        return total;
    }

    void endRound() {
        // One step of 21 followed by one tick completes exactly one round in these tests, which is
        // why they expect a single "round_complete".
        clock += 21;
        server->tick();
    }

    TemporaryDirectory state;
    // Declared before the server that is given it, so that it outlives the server.
    ContentServer content{platform::findInstallDirectory() + "/content/game"};
    std::optional<GameServer> server;
    std::map<std::string, std::string> sessions;
    std::map<std::string, std::int64_t> acknowledged;
    double clock = 1'800'000'000;
};

TEST_F(AllianceCaveRules, TheCaveTakesTwentyHeroesAndOneWhoLeavesGivesUpItsPlaceWhileTheRoundsGoOn) {
    ASSERT_EQ(errorOf(enter("one")), "");
    EXPECT_EQ(keys(1), 2) << "the run's key is charged";
    // Adds 19 heroes to the one already inside.
    fillRun(20);
    EXPECT_EQ(errorOf(enter("two")), "apc_cave_full") << "the twenty-first hero";
    EXPECT_EQ(keys(2), 3) << "a refused entry costs nothing";

    ASSERT_EQ(errorOf(call("one", "alliance_prize_cave/leave_cave", {{"cave_id", 1}})), "");
    ASSERT_EQ(errorOf(enter("two")), "") << "the place of the hero who left is free";
    EXPECT_EQ(keys(2), 2);
    const Value heroes = call("two", "alliance_prize_cave/get_hero_list", {{"cave_id", 1}}).at(0)["content"]["data"];
    // The 19 made-up heroes and "two", who took the free place.
    EXPECT_EQ(heroes.size(), 20u);
    for (const Value& hero : heroes.items())
        EXPECT_NE(hero["user_id"], 1) << "the hero who left is not listed";

    (void)events("two", "round_complete");
    endRound();
    const std::vector<Value> rounds = events("two", "round_complete");
    ASSERT_EQ(rounds.size(), 1u) << "the round timer goes on after a hero has left";
    EXPECT_EQ(rounds[0]["hero_count_subscribed"], 20);
}

TEST_F(AllianceCaveRules, ARoundTellsHowTheActingHeroesStandAfterTheMonstersBlows) {
    ASSERT_EQ(errorOf(enter("one")), "");
    ASSERT_EQ(errorOf(call("one", "alliance_prize_cave/select_ability", {{"cave_id", 1}, {"ability_id", 1}})), "");
    (void)events("one", "round_complete");
    endRound();
    const std::vector<Value> rounds = events("one", "round_complete");
    ASSERT_EQ(rounds.size(), 1u);
    const Value own = rounds[0]["heroes"].at(0);
    ASSERT_EQ(own["user_id"], 1);
    EXPECT_EQ(own["pending_ability_id"], 1);
    // "one" is alone in the cave, so the first target is its hero. It entered unhurt, so this
    // single blow equals its whole damage.
    const Value struck = rounds[0]["monsters"].at(0)["targets"].at(0);
    ASSERT_EQ(struck["user_id"], 1);
    EXPECT_EQ(own["damage_taken"], struck["amount"]) << "the blow is in the hero's record";
    EXPECT_LT(own["normalized_hp"].number(), 1);
}

TEST_F(AllianceCaveRules, AFallenHeroSitsRoundsOutAndNoBlowTakesMoreThanIsLeft) {
    ASSERT_EQ(errorOf(enter("one")), "");
    ASSERT_EQ(errorOf(enter("two")), "");
    const auto choose = [this](const std::string& who) {
        ASSERT_EQ(errorOf(call(who, "alliance_prize_cave/select_ability", {{"cave_id", 1}, {"ability_id", 1}})), "");
    };
    choose("one");
    choose("two");
    run([](Value& kept) {
        Value heroes = kept["heroes"];
        // Already at 1000 of 1000 but still holding a chosen action, so that the round has to
        // leave it out both as an actor and as a target.
        heroes.set(
            "900",
            {{"user_id", 900}, {"hero_id", 1}, {"hp_max", 1000}, {"damage_taken", 1000}, {"pending_ability_id", 1}});
        Value two = heroes["2"];
        // Leaves 10 of 1000, less than a blow takes, so the amount told must be cut to 10.
        two.set("damage_taken", 990);
    });
    (void)events("one", "round_complete");
    endRound();
    std::vector<Value> rounds = events("one", "round_complete");
    ASSERT_EQ(rounds.size(), 1u);
    ASSERT_EQ(rounds[0]["round_id"], 1);
    for (const Value& hero : rounds[0]["heroes"].items())
        EXPECT_NE(hero["user_id"], 900) << "a fallen hero does not act";
    const Value blows = rounds[0]["monsters"].at(0)["targets"];
    // -1 tells a missing blow apart from a blow of 0.
    double onTwo = -1;
    for (const Value& blow : blows.items()) {
        EXPECT_NE(blow["user_id"], 900) << "a fallen hero is not struck";
        if (blow["user_id"] == 2)
            onTwo = blow["amount"].number();
    }
    EXPECT_EQ(onTwo, 10) << "the blow takes what health is left";
    Value kept = run();
    EXPECT_EQ(kept["heroes"]["2"]["damage_taken"], 1000);
    EXPECT_EQ(kept["heroes"]["2"]["is_alive"], false);
    EXPECT_EQ(kept["heroes"]["2"]["normalized_hp"], 0);
    EXPECT_EQ(kept["heroes"]["900"]["damage_taken"], 1000);

    // The monster has 50 health left and two heroes would strike it for 120; the one who fell last round may not
    // choose, and an action it still holds is not done.
    choose("one");
    EXPECT_EQ(errorOf(call("two", "alliance_prize_cave/select_ability", {{"cave_id", 1}, {"ability_id", 1}})),
              "apc_hero_down");
    double hp = 0;
    run([&](Value& changed) {
        Value two = changed["heroes"]["2"];
        // Set directly in the run, because the action has just been refused to the fallen hero.
        two.set("pending_ability_id", 1);
        Value monster = changed["monsters"].at(0);
        for (const Value& row : content.sheet("AlliancePrizeCaveMonsterDef").items())
            if (row["id"] == monster["monster_def_id"])
                hp = row["hp"].number();
        // The total health comes from the monster's definition row, and 50 of it is left.
        monster.set("damage_taken", hp - 50);
    });
    // Also catches a definition row that was not found, which leaves hp at 0.
    ASSERT_GT(hp, 50);
    endRound();
    rounds = events("one", "round_complete");
    ASSERT_EQ(rounds.size(), 1u) << "the first round is not told again";
    const Value second = rounds[0];
    ASSERT_EQ(second["round_id"], 2);
    ASSERT_EQ(second["heroes"].size(), 1u);
    EXPECT_EQ(second["heroes"].at(0)["user_id"], 1);
    // A single strike would take 60, half of the 120, and is cut to the 50 left, so the damage
    // ends exactly at hp.
    EXPECT_EQ(dealt(second), 50);
    EXPECT_EQ(second["monsters"].at(0)["damage_taken"], hp);
}

TEST_F(AllianceCaveRules, AFallenHeroIsRefusedAnActionAndKeepsItsItems) {
    ASSERT_EQ(errorOf(enter("one")), "");
    ASSERT_EQ(errorOf(enter("two")), "");
    run([](Value& kept) {
        Value one = kept["heroes"]["1"];
        one.set("damage_taken", 1000);
    });
    const auto horn = [this](const std::string& who) {
        // Ability 3 costs a key as well: "two" goes from 3 to 2 on entering and to 1 here.
        return errorOf(call(who, "alliance_prize_cave/select_ability", {{"cave_id", 1}, {"ability_id", 3}}));
    };
    EXPECT_EQ(horn("one"), "apc_hero_down");
    EXPECT_EQ(keys(1), 2) << "the horn's key stays with the fallen hero";
    EXPECT_EQ(horn("two"), "") << "a hero still standing may blow it";
    EXPECT_EQ(keys(2), 1);
    const Value kept = run();
    // The refusal leaves no chosen action behind, just as it takes no key.
    EXPECT_EQ(kept["heroes"]["1"]["pending_ability_id"], 0);
    EXPECT_EQ(kept["heroes"]["2"]["pending_ability_id"], 3);
}

} // namespace
} // namespace veldrane::sandbox
