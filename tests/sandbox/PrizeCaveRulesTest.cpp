/*
 * Plays runs through the sample caves by reporting hit totals to the server, and checks the
 * answers against the energy, coins and cave record it saves. A run is entered first; each report
 * then names the hits on the present monster and the monsters already beaten, and the server
 * charges the difference to what it knew. Most tests push the free attack into the future before
 * they enter, so that hits cost what the cave asks. Time is a field of the fixture that the
 * server's clock reads, so a test can end an event by moving it.
 */
#include "platform/app/Process.h"
#include "sandbox/game/GameServer.h"
#include "sandbox/rules/AllRules.h"
#include "sandbox/rules/CityRules.h"
#include "support/TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <optional>

namespace veldrane::sandbox {
namespace {

/// The sample caves: the mine (2 energy a hit, 10 in high roller mode) runs a goblin of 3 hits, a bat of 5 whose
/// rewards are never handed out ahead, and a golem of 8 that leaves a chest. A new player has 60 energy.
class PrizeCaveRules : public testing::Test {
protected:
    // The clock is set before the kingdom and the session start, so both see the test's time from
    // the beginning.
    PrizeCaveRules() {
        server.emplace(state.path(), content, rules, "wss://127.0.0.1/realtime");
        server->useClock([this] { return now; });
        server->controlKingdom({.seed = 3, .botCount = 1, .paused = true});
        session = server->startSession({})["session"]["key"].text();
    }

    // Puts the cave prefix before the action, adds the session and returns the content of the
    // first message.
    Value call(const std::string& action, Value params = Value::map()) {
        params.set("_session", session);
        return server->call("prize_cave/" + action, params).at(0)["content"];
    }
    // The saved record of player 1, which also holds the energy, the free attack's time and the
    // modes owned.
    Value cave() { return server->savedPlayer(1)["records"]["empire_dungeon"]["1"]; }
    double energy() { return cave()["dark_energy_count"].number(); }
    // The total counts the hits on the present monster so far, not the new ones: flush(2, 0)
    // followed by flush(3, 0) reports two hits and then one. The monster count is the number
    // already beaten in this run.
    Value flush(int total, int monsterCount, int mode = 0) {
        return call("flush_by_version", {{"cave_id", "1"},
                                         {"total_hit_count", std::to_string(total)},
                                         {"monster_count", std::to_string(monsterCount)},
                                         {"dungeon_mode", std::to_string(mode)},
                                         {"picked_indexes", ""}});
    }
    /// Lets the free attack wait for later, so that every hit pays.
    void spendFreeAttack() {
        server->change(
            1, [this](Call& call) { call.player.set("empire_dungeon", "1", {{"free_attack_time", now + 3600}}); });
    }

    // The server's clock reads this field through the fixture. It is declared ahead of the server
    // and so outlives it on destruction.
    double now = 1'800'000'000;
    TemporaryDirectory state;
    ContentServer content{platform::findInstallDirectory() + "/content/game"};
    Rules rules = allRules();
    std::optional<GameServer> server;
    std::string session;
};

TEST_F(PrizeCaveRules, EnteringStartsARunWithTheRewardsOfTheNextHitsRolledAhead) {
    EXPECT_EQ(energy(), 60);
    const Value entered = call("enter_cave_v2", {{"cave_id", "1"}})["data"];
    EXPECT_EQ(entered["cave_id"], 1);
    EXPECT_EQ(entered["monster_uid"], "pcm_goblin");
    EXPECT_EQ(entered["monster_count"], 0);
    EXPECT_EQ(entered["hit_count"], 0);
    EXPECT_EQ(entered["delay_time"], 0.5);
    EXPECT_EQ(entered["rewards"].size(), 3u) << "one for each hit that the goblin takes";
    EXPECT_EQ(entered["chest_uid"], "");

    // Three caves are refused for three reasons: a stronghold too low, an event that is not
    // running, and a number that no cave has.
    EXPECT_EQ(call("enter_cave_v2", {{"cave_id", "3"}})["error"], "prizecaveroot_locked");
    EXPECT_EQ(call("enter_cave_v2", {{"cave_id", "4"}})["error"], "prize_cave_error_event_over")
        << "the event cave opens only while its event runs";
    EXPECT_EQ(call("enter_cave_v2", {{"cave_id", "99"}})["error"], "prize_cave_error_no_cave");
}

TEST_F(PrizeCaveRules, AStrongholdInItsFirstConstructionDoesNotUnlockACaveButOneBeingUpgradedDoes) {
    // The abyss asks for a stronghold at level 10.
    const auto strongholdAt = [this](int level, const char* action) {
        server->change(1, [&](Call& call) {
            // The stronghold is changed through the value that the loop hands out, so the test
            // relies on it sharing the player's stored record.
            for (auto [key, building] : call.player.records("building").fields()) {
                if (building["building_id"] == 1) {
                    building.set("level", level);
                    // A null action stores an absent value, which stands for a building with no
                    // work under way.
                    building.set("action", action ? Value(action) : Value());
                }
            }
        });
    };
    struct Case {
        int level;
        const char* action;
        bool opens;
    };
    // The same level 10 is refused during a first construction and accepted during an upgrade, so
    // level alone does not decide. The refused cases run before any entry has succeeded.
    for (const Case& each :
         {Case{10, "build", false}, Case{9, nullptr, false}, Case{10, "upgrade", true}, Case{10, nullptr, true}}) {
        strongholdAt(each.level, each.action);
        const Value entered = call("enter_cave_v2", {{"cave_id", "3"}});
        // Compares two truths: the lock error must appear exactly when the case says the cave
        // stays shut.
        EXPECT_EQ(entered["error"] == "prizecaveroot_locked", !each.opens)
            << "level " << each.level << ", " << (each.action ? each.action : "idle") << ": "
            << entered["error"].text("");
    }
}

TEST_F(PrizeCaveRules, TotalsAreKeptAndAReportRepeatedChangesNothing) {
    spendFreeAttack();
    const Value ahead = call("enter_cave_v2", {{"cave_id", "1"}})["data"]["rewards"];
    const Value first = flush(2, 0)["data"];
    EXPECT_EQ(first["hit_count"], 2);
    // The rewards are listed by hit from 0, so the second hit's reward is at index 1.
    EXPECT_EQ(first["drops"], ahead.at(1)) << "the reward of the last hit reported, as rolled ahead";
    const double afterTwo = energy();
    // Two hits cost 2 each, and the rewards may give energy back; the bound allows 3 a hit, so at
    // most 60 - 4 + 6 = 62 is left.
    EXPECT_LE(afterTwo, 60 - 4 + 2 * 3);

    const Value again = flush(2, 0)["data"];
    EXPECT_EQ(again["hit_count"], 2);
    EXPECT_EQ(energy(), afterTwo) << "the same totals again pay nothing and give nothing";

    // The goblin falls at its third hit: the monster count goes from 0 to 1, the next monster
    // appears and the hits start again at 0.
    const Value killed = flush(3, 0)["data"];
    EXPECT_EQ(killed["monster_count"], 1);
    EXPECT_EQ(killed["monster_uid"], "pcm_bat");
    EXPECT_EQ(killed["hit_count"], 0);
    EXPECT_EQ(killed["rewards"].size(), 0u) << "the bat's rewards are not handed out ahead";
    // The report now has to name one beaten monster and the first hit on the bat.
    EXPECT_FALSE(flush(1, 1)["data"]["drops"].empty()) << "so its reward comes with the report";
}

TEST_F(PrizeCaveRules, ImpossibleTotalsAreRefusedAndChangeNothing) {
    spendFreeAttack();
    call("enter_cave_v2", {{"cave_id", "1"}});
    flush(2, 0);
    const double before = energy();
    struct Case {
        int total;
        int monsterCount;
        int mode;
    };
    // The run stands at 2 hits on the first monster in mode 0. A total of 1 would go back, 4 is
    // more than the goblin's 3 hits, a monster count of 1 runs ahead of the kill, and mode 1 is
    // not the mode of the run.
    for (const Case& refused : {Case{1, 0, 0}, Case{4, 0, 0}, Case{2, 1, 0}, Case{3, 0, 1}}) {
        EXPECT_EQ(flush(refused.total, refused.monsterCount, refused.mode)["error"], "prize_cave_error_invalid_hits")
            << refused.total << " " << refused.monsterCount << " " << refused.mode;
    }
    EXPECT_EQ(energy(), before);

    server->change(1, [](Call& call) { call.player.set("empire_dungeon", "1", {{"dark_energy_count", 1}}); });
    // These totals are the valid next step, one more hit, so the 1 energy left is the sole reason
    // for the refusal.
    EXPECT_EQ(flush(3, 0)["error"], "prize_cave_error_not_enough_energy") << "a hit costs 2";
}

TEST_F(PrizeCaveRules, AFreeAttackPaysForOneHitOnceTheCaveBuildingStands) {
    // The free attack is left alone here, unlike in the other tests, because it is what this test
    // spends.
    call("enter_cave_v2", {{"cave_id", "1"}});
    EXPECT_EQ(call("free_attack_enter_cave")["error"], "prize_cave_error_no_free_attack") << "no building yet";
    server->change(1, [](Call& call) { call.player.set("building", "1.8", {{"building_id", 20}, {"level", 1}}); });
    now += 60;
    EXPECT_EQ(call("free_attack_enter_cave")["data"]["cave_id"], 1) << "the cave of the run under way";
    const double before = energy();
    const Value answer = flush(1, 0)["data"];
    // A paid hit would take 2 energy first. Here the balance changes by the reward alone.
    EXPECT_EQ(energy(), before + Value(answer["drops"])["cur_dark_energy"].number());
    EXPECT_GT(cave()["free_attack_time"].number(), now) << "the next one waits";
}

TEST_F(PrizeCaveRules, TheGolemLeavesAChestThatOpensOnce) {
    spendFreeAttack();
    server->change(1, [](Call& call) { call.player.set("empire_dungeon", "1", {{"dark_energy_count", 1000}}); });
    call("enter_cave_v2", {{"cave_id", "1"}});
    // The totals restart with each monster: 3 hits on the goblin, 5 on the bat and 8 on the golem,
    // each full total being a kill.
    flush(3, 0);
    flush(5, 1);
    const Value killed = flush(8, 2)["data"];
    EXPECT_EQ(killed["chest_uid"], "pc_chest_golem");
    EXPECT_EQ(killed["monster_count"], 0) << "the golem ends the mine's run";

    const double before = energy();
    const Value opened = call("open_chest", {{"cave_id", "1"}})["data"];
    EXPECT_EQ(opened["chest_uid"], "");
    EXPECT_EQ(opened["chest_rewards"].size(), 2u) << "a list of the two rewards";
    // One of the chest's rewards is 10 dark energy, credited as the chest opens.
    EXPECT_EQ(energy(), before + 10);
    // Opening took the chest away, so a second call finds none.
    EXPECT_EQ(call("open_chest", {{"cave_id", "1"}})["error"], "prize_cave_error_no_chest");
}

TEST_F(PrizeCaveRules, AModeSwitchTakesTheHitsFirstAndNeedsTheModeOwned) {
    spendFreeAttack();
    call("enter_cave_v2", {{"cave_id", "1"}});
    // The switch carries totals of its own: the hit made in the old mode is counted first, and the
    // run goes on in the new mode with 1 hit.
    const Value switched =
        call("switch_mode_v2", {{"hit_count", "1"}, {"monster_count", "0"}, {"dungeon_mode", "1"}})["data"];
    EXPECT_EQ(switched["high_roller_mode"], 1);
    EXPECT_EQ(switched["hit_count"], 1);
    const double before = energy();
    // The total goes from 1 to 2, so one hit is charged at the new mode's price. A reward may
    // return some energy, hence a lower bound instead of an exact sum.
    flush(2, 0, 1);
    EXPECT_GE(energy(), before - 10) << "a hit of high roller mode costs 10";
    // A new player owns the ultimate attack; one who does not is refused it.
    EXPECT_EQ(call("switch_mode_v2", {{"dungeon_mode", "2"}})["data"]["high_roller_mode"], 2);
    server->change(1, [](Call& call) { call.player.set("empire_dungeon", "1", {{"has_ultimate_attack_mode", 0}}); });
    // Once it is no longer owned, the mode is refused even though the run was just switched to it.
    EXPECT_EQ(call("switch_mode_v2", {{"dungeon_mode", "2"}})["error"], "prize_cave_error_mode_locked");
}

TEST_F(PrizeCaveRules, AnEventsCaveClosesWithItsEventAndTheRunGoesOnInTheMine) {
    spendFreeAttack();
    // The event's record names cave 4 and spans the present time, which is what opens that cave;
    // it has 600 seconds left.
    server->change(1, [this](Call& call) {
        call.player.set("gameevents", "77",
                        {{"event_id", 77}, {"start_time", now - 60}, {"end_time", now + 600}, {"prize_cave_id", 4}});
    });
    const Value entered = call("enter_cave_v2", {{"cave_id", "4"}})["data"];
    EXPECT_EQ(entered["cave_id"], 4);
    EXPECT_EQ(entered["event_id"], 77);
    const auto hit = [this](int total) {
        return call("flush_by_version", {{"cave_id", "4"},
                                         {"total_hit_count", std::to_string(total)},
                                         {"monster_count", "0"},
                                         {"dungeon_mode", "0"},
                                         {"picked_indexes", ""}})["data"];
    };
    EXPECT_EQ(hit(1)["cave_id"], 4) << "the event still runs";

    // This lands exactly on the event's end time, and the event already counts as over then.
    now += 600;
    // Reading a balance needs a Call, so the value is carried out of a change that alters nothing.
    const auto coins = [this] {
        double balance = 0;
        server->change(1, [&](Call& call) { balance = balanceOf(call, "cur_coin"); });
        return balance;
    };
    const double before = energy();
    const double coinsBefore = coins();
    // The total goes from 1 to 2, one new hit for 30 coins. The hit belongs to the old run, while
    // the rest of the answer describes the new one.
    const Value after = hit(2);
    EXPECT_EQ(coins(), coinsBefore - 30) << "the last hit is still taken, paid in the festival's coin";
    EXPECT_EQ(energy(), before + after["drops"]["cur_dark_energy"].number()) << "and no dark energy";
    EXPECT_EQ(after["cave_id"], 1) << "the run goes on in the mine";
    EXPECT_EQ(after["event_id"], 0);
    EXPECT_EQ(after["monster_uid"], "pcm_goblin");
    EXPECT_EQ(after["hit_count"], 0);
    EXPECT_EQ(call("enter_cave_v2", {{"cave_id", "4"}})["error"], "prize_cave_error_event_over");
}

TEST_F(PrizeCaveRules, TheWraithsWallPaysThePickedChestsOnceWhateverItsSeed) {
    // The crypt runs a bat of 5 hits and then the wraith of 6, whose death raises a wall of four chests to pick two of.
    spendFreeAttack();
    server->change(1, [](Call& call) { call.player.set("empire_dungeon", "1", {{"dark_energy_count", 1000}}); });
    call("enter_cave_v2", {{"cave_id", "2"}});
    // Picks are chest indexes counted from 0 and joined by dots, with an empty text when none are
    // picked.
    const auto report = [this](int total, int monsterCount, const std::string& picks = "") {
        return call("flush_by_version", {{"cave_id", "2"},
                                         {"total_hit_count", std::to_string(total)},
                                         {"monster_count", std::to_string(monsterCount)},
                                         {"dungeon_mode", "0"},
                                         {"picked_indexes", picks}});
    };
    // The bat's full 5 hits and then the wraith's full 6, so the second answer is the one that
    // brings the wall.
    report(5, 0);
    const Value wall = report(6, 1)["data"];
    ASSERT_EQ(wall["chest_wall_count"], 2);
    ASSERT_EQ(wall["chest_wall_rewards"].size(), 4u);
    // With four chests the indexes run from 0 to 3, so 5 is outside; three picks exceed the two
    // allowed. Both beaten monsters are counted and no hits are open, so the picks are all that is
    // wrong.
    EXPECT_EQ(report(0, 2, "0.5")["error"], "prize_cave_error_invalid_chest") << "a chest that the wall lacks";
    EXPECT_EQ(report(0, 2, "0.1.2")["error"], "prize_cave_error_invalid_chest") << "more chests than the wall gives";
    EXPECT_EQ(report(0, 2, "3.0")["data"]["chest_wall_picked_indexes"], "3.0");
    // The highest seed that the wall is given, whose shuffle would overflow a 32-bit product.
    server->change(1, [](Call& call) {
        Value run = call.player.notes()["prize_cave"];
        // Written through the value taken from the notes, so the test relies on it sharing the
        // player's stored data.
        run.set("chest_wall_seed", 999999);
    });
    const Value collected = call("collect_chest_wall", {{"cave_id", "2"}})["data"];
    ASSERT_EQ(collected["chest_wall_won"].size(), 2u);
    for (const Value& won : collected["chest_wall_won"].items()) {
        bool offered = false;
        // The seed decides which chest lies under a pick, so a won reward may match any of the
        // four. Offers are texts of the uid, a dot and the count, and the won one is joined the
        // same way to compare.
        for (const Value& reward : wall["chest_wall_rewards"].items())
            offered = offered || reward.text() == won["uid"].text() + "." + won["count"].toString();
        EXPECT_TRUE(offered) << won.toString();
    }
    EXPECT_FALSE(collected["chest_wall_count"].isPresent()) << "the wall is gone";
    // Collecting ended the wall, so the picks cannot be paid out twice.
    EXPECT_EQ(call("collect_chest_wall", {{"cave_id", "2"}})["error"], "prize_cave_error_no_chest");
}

} // namespace
} // namespace veldrane::sandbox
