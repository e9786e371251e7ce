/*
 * Drives whole dungeon runs through an in-process game server and checks both the answers and the
 * saved player. The fixture starts a paused kingdom with a fixed seed and a clock that stands
 * still, then opens one session whose key goes with every request. Tests act on the run by
 * request, and write straight into the player's records through the server's change where play
 * would take too long or depend on chance. A run has to be entered before most requests mean
 * anything, and hero() and room() show the state that results.
 */
#include "platform/app/Process.h"
#include "sandbox/game/GameServer.h"
#include "sandbox/rules/AllRules.h"
#include "sandbox/rules/Dungeon.h"
#include "support/TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <optional>

namespace veldrane::sandbox {
namespace {

/// A run of the sample crypt, whose warden on the last floor drops a chest when it falls.
class DungeonRules : public testing::Test {
protected:
    DungeonRules() {
        server.emplace(state.path(), content, rules, "wss://127.0.0.1/realtime");
        server->useClock([this] { return now; });
        server->controlKingdom({.seed = 3, .botCount = 1, .paused = true});
        session = server->startSession({})["session"]["key"].text();
    }

    // Adds the "dungeon/" prefix and the session key, and returns the content of the first answer.
    // A refusal comes back in that content as "error", so callers check for it themselves.
    Value call(const std::string& action, Value params = Value::map()) {
        params.set("_session", session);
        return server->call("dungeon/" + action, params).at(0)["content"];
    }
    // Reads the saved player afresh each time, so a value taken before a request must be kept in a
    // local to be compared afterwards. It relies on the fixture's session belonging to player 1.
    Value hero() { return server->savedPlayer(1)["records"][dungeon::kHeroClass][dungeon::kOnlyKey]; }
    // Direction 0 with the hero's own coordinates asks for the room the hero already stands in,
    // without a move.
    Value room() {
        return call("update_room", {{"direction", 0}, {"room_x", hero()["room_x"]}, {"room_y", hero()["room_y"]}});
    }

    /// Takes the hero, strong enough to win, into the boss's room of the last floor.
    void standBeforeTheBoss(const std::string& abilities = "") {
        // The ASSERT macros return without a value, so this helper has to stay void.
        ASSERT_TRUE(call("enter_dungeon_v2", {{"selected_abilities", abilities},
                                              {"start_floor", 1},
                                              {"dungeon_uid", "ed_city_crypt"}})["data"]["dungeon_id"]
                        .isPresent());
        // Skips the first two floors, then searches the grid of floor 3 for the cell coded "B", so
        // the test does not depend on where the boss's room lies.
        server->change(1, [](Call& run) {
            dungeon::startFloor(run, 3);
            const dungeon::Floor floor = dungeon::currentFloor(run);
            for (int y = 0; y < floor.height; ++y)
                for (int x = 0; x < floor.width; ++x)
                    if (floor.at(x, y).code == "B")
                        dungeon::placeHero(run, x, y, dungeon::kNorth);
            // Health of 5000 and an attack of 400 stand far above the lich's 200 health, so the
            // outcome of the fight is not in doubt.
            run.player.set(
                dungeon::kHeroClass, dungeon::kOnlyKey,
                {{"hp", 5000},
                 {"stats", Value{{"max_hp", 5000}, {"max_mp", 50}, {"attack_damage", 400}, {"defense", 50}}}});
        });
    }

    double now = 1'800'000'000;
    // Members are destroyed in reverse order, so the server declared below goes before the
    // directory, content and rules it was built from.
    TemporaryDirectory state;
    ContentServer content{platform::findInstallDirectory() + "/content/game"};
    Rules rules = allRules();
    std::optional<GameServer> server;
    std::string session;
};

TEST_F(DungeonRules, TheDevelopersRefillsTopUpTheRunAndTheirGrantsGiveLevelsItemsAndModes) {
    server->controlKingdom({.developerRequests = true});
    // Takes the full action name, because these requests spread over several prefixes and call()
    // knows only one. It returns the error text, which is empty on success.
    const auto debug = [&](const std::string& action, Value params = Value::map()) {
        params.set("_session", session);
        return server->call(action, params).at(0)["content"]["error"].text();
    };
    EXPECT_EQ(debug("dungeon/gain_hp"), "dungeon_not_in_dungeon") << "outside a run there is nothing to refill";
    ASSERT_TRUE(
        call("enter_dungeon_v2",
             {{"selected_abilities", ""}, {"start_floor", 1}, {"dungeon_uid", "ed_city_crypt"}})["data"]["dungeon_id"]
            .isPresent());
    // Lowers both values first, so that the refills have something to restore.
    server->change(1,
                   [](Call& run) { run.player.set(dungeon::kHeroClass, dungeon::kOnlyKey, {{"hp", 1}, {"mp", 0}}); });
    const double moves = hero()["moves"].number();
    for (const char* action : {"dungeon/gain_hp", "dungeon/gain_mana", "dungeon/gain_moves"})
        EXPECT_EQ(debug(action), "") << action;
    EXPECT_EQ(hero()["hp"].number(), hero()["stats"]["max_hp"].number());
    EXPECT_EQ(hero()["mp"].number(), hero()["stats"]["max_mp"].number());
    EXPECT_GT(hero()["moves"].number(), moves);

    // A jump to another floor of the crypt starts the run there, at its entrance; a floor it lacks is refused.
    EXPECT_EQ(debug("dungeon/jump_dungeon_floor", {{"floor_id", "7"}}), "dungeon_no_floor");
    EXPECT_EQ(debug("dungeon/jump_dungeon_floor", {{"floor_id", "3"}}), "");
    // The floor is held twice, in the hero's record and in the player's notes, and a jump has to
    // move both.
    EXPECT_EQ(hero()["floor_id"].integer(), 3);
    EXPECT_EQ(server->savedPlayer(1)["notes"]["dungeon"]["floor_id"].integer(), 3);

    const auto records = [&](const char* classKey) { return server->savedPlayer(1)["records"][classKey]; };
    debug("dungeon/unlock_city_dungeon_levels", {{"unlock_level", "9"}});
    EXPECT_EQ(records("CityExplorerDungeonLevel")["1.1"]["level"].integer(), 3) << "no further than the crypt's floors";
    // Asking for 1 after 3 lowers the level: the request sets it rather than only raising it. It
    // also leaves the next grant something to change.
    debug("dungeon/unlock_city_dungeon_levels", {{"unlock_level", "1"}});
    EXPECT_EQ(records("CityExplorerDungeonLevel")["1.1"]["level"].integer(), 1);
    debug("dungeon/unlock_all_city_dungeon_levels");
    EXPECT_EQ(records("CityExplorerDungeonLevel")["1.1"]["dungeon_data_id"].integer(), 1);
    EXPECT_EQ(records("CityExplorerDungeonLevel")["1.1"]["level"].integer(), 3);

    const auto owned = [&](int id) { return records("EmpireInventory")[std::to_string(id)]["item_count"].number(); };
    // The counts are taken before the grants, so what the player starts with does not matter. Each
    // grant adds 5 to its own kind and leaves the other alone.
    const double keys = owned(3702);
    const double kits = owned(3703);
    debug("inventory/gain_all_dungeon_keys");
    EXPECT_EQ(owned(3702), keys + 5);
    EXPECT_EQ(owned(3703), kits) << "keys only";
    debug("inventory/gain_all_dungeon_items");
    EXPECT_EQ(owned(3703), kits + 5);
    EXPECT_EQ(owned(3702), keys + 5) << "no keys";

    // Clears both modes, so that each grant can be seen to switch on its own flag and no other.
    server->change(1, [](Call& run) {
        run.player.set("empire_dungeon", "1", {{"has_high_roller_mode", 0}, {"has_ultimate_attack_mode", 0}});
    });
    debug("PrizeCave/gain_dungeon_hr_mode");
    EXPECT_EQ(records("empire_dungeon")["1"]["has_high_roller_mode"].integer(), 1);
    EXPECT_EQ(records("empire_dungeon")["1"]["has_ultimate_attack_mode"].integer(), 0);
    debug("PrizeCave/gain_dungeon_ultimate_mode");
    EXPECT_EQ(records("empire_dungeon")["1"]["has_ultimate_attack_mode"].integer(), 1);
}

TEST_F(DungeonRules, AReturnToTheRunWaitsForItsHeroToLeadAgain) {
    ASSERT_TRUE(
        call("enter_dungeon_v2",
             {{"selected_abilities", ""}, {"start_floor", 1}, {"dungeon_uid", "ed_city_crypt"}})["data"]["dungeon_id"]
            .isPresent());
    ASSERT_EQ(hero()["hero_id"].integer(), 1);
    // Writes both heroes in one change, so exactly one of them is active. Hero 1 is the one who
    // entered the run.
    const auto lead = [&](int leader) {
        server->change(1, [leader](Call& run) {
            run.player.set("hero", "1", {{"id", 1}, {"is_active", leader == 1 ? 1 : 0}});
            run.player.set("hero", "2", {{"id", 2}, {"status", 0}, {"is_active", leader == 2 ? 1 : 0}});
        });
    };
    lead(2);
    EXPECT_EQ(call("reenter_dungeon")["error"].text(), "dungeon_wrong_hero_title") << "another hero leads";
    lead(1);
    // The refusal has not ended the run: the same request succeeds once hero 1 leads.
    const Value back = call("reenter_dungeon");
    EXPECT_EQ(back["error"].text(), "");
    EXPECT_TRUE(back["data"]["dungeon_id"].isPresent());
}

TEST_F(DungeonRules, TheChestThatTheBossDropsStaysInItsRoomUntilItIsOpened) {
    standBeforeTheBoss();
    ASSERT_EQ(room()["data"]["monster"]["monster_type_uid"], "edm_lich");
    ASSERT_TRUE(call("start_combat")["data"].isPresent());
    // Read after the fight has begun, so the difference below holds only what the rounds change.
    const double moves = hero()["moves"].number();
    Value round;
    // An empty round reads as result 0, which lets the loop start. The limit of 40 ends a fight
    // that nobody wins, and the assertion after it then fails.
    for (int number = 1; number <= 40 && round["result"].integer() == 0; ++number)
        round = call("queue_abilities",
                     {{"ability_indices", ""}, {"combat_id", hero()["combat_id"]}, {"round_number", number}})["data"];
    ASSERT_EQ(round["result"].integer(), 1) << "the warden falls";
    EXPECT_EQ(round["chest"]["chest_uid"], "edc_boss_chest");
    // The victory gives back a move, and says so in the round's result, from which the player's popup tells of it.
    EXPECT_EQ(round["result_data"]["moves"]["hero"].number(), 1);
    EXPECT_EQ(round["combatants"]["hero"]["moves"].number(), moves + 1);
    EXPECT_EQ(hero()["moves"].number(), moves + 1);

    EXPECT_EQ(room()["data"]["chest"]["chest_uid"], "edc_boss_chest") << "the dropped chest waits in the room";
    // Index 0 opens the room's chest, while index 1 in the boost test uses the boost that was
    // found.
    const Value opened = call("open_chest", {{"forced_index", 0}});
    EXPECT_FALSE(opened["error"].isPresent()) << opened["error"].text();
    EXPECT_FALSE(opened["data"]["drop"].text().empty());
    EXPECT_FALSE(room()["data"]["chest"].isPresent()) << "and is gone once opened";
}

/// A boost found in a chest is used at once or left behind: once the hero moves on, the kingdom no longer has it.
TEST_F(DungeonRules, AFoundBoostIsUsedInItsRoomOrLeftBehind) {
    ASSERT_TRUE(
        call("enter_dungeon_v2",
             {{"selected_abilities", ""}, {"start_floor", 1}, {"dungeon_uid", "ed_city_crypt"}})["data"]["dungeon_id"]
            .isPresent());
    const auto find = [&] {
        // The parameter hides the function of the same name, so the call needs its namespace.
        server->change(1, [](Call& run) { dungeon::run(run).set("found_boost", "pi_ed_boost_attack"); });
    };
    find();
    const Value used = call("open_chest", {{"forced_index", 1}});
    EXPECT_FALSE(used["error"].isPresent()) << used["error"].text();
    EXPECT_EQ(used["data"]["drop"], "pi_ed_boost_attack");
    EXPECT_EQ(call("open_chest", {{"forced_index", 1}})["error"], "dungeon_no_boost") << "a boost is used once";

    // The first boost is spent, so a new one is needed for the last refusal to show that moving on
    // loses it.
    find();
    std::string way;
    // Any way out will do, and the last one listed is kept. With none, the name stays empty and
    // the assertion stops the test before std::stoi would throw.
    for (const auto& [direction, sides] : room()["data"]["room_info"]["rooms"].fields())
        way = direction;
    ASSERT_FALSE(way.empty()) << "the entrance leads somewhere";
    const Value moved = call(
        "update_room", {{"direction", std::stoi(way)}, {"room_x", hero()["room_x"]}, {"room_y", hero()["room_y"]}});
    ASSERT_FALSE(moved["error"].isPresent()) << moved["error"].text();
    EXPECT_EQ(call("open_chest", {{"forced_index", 1}})["error"], "dungeon_no_boost") << "left behind in its room";
}

/// The fire flask burns a share of the monster's health and is paid with a flask from the pack; with none left, the
/// kingdom passes it over.
TEST_F(DungeonRules, AFireFlaskBurnsAShareOfTheMonsterAndSpendsItsFlask) {
    server->change(1, [](Call& run) { run.player.set("research", "1105", {{"level", 1}}); });
    standBeforeTheBoss("7");
    const Value ids = hero()["ability_ids"];
    // The rounds name abilities by their position in this list, not by id: ability 7 stands at 1,
    // hence the "1" sent and the abilityIndex counted below.
    ASSERT_EQ(ids.size(), 3u);
    EXPECT_EQ(ids.at(1), 7) << "the auto attack, the flask, the capture";
    const auto flasks = [&] { return server->savedPlayer(1)["records"][dungeon::kConsumableClass]["3710"]["count"]; };
    ASSERT_EQ(flasks(), 1) << "the run's pack holds one flask";
    // A hero who strikes for next to nothing, so that the lich's health shows the flask's share.
    server->change(1, [](Call& run) {
        // Replaces the attack of 400 from standBeforeTheBoss, which would hide the flask's 40
        // behind a blow greater than the lich's whole health.
        run.player.set(dungeon::kHeroClass, dungeon::kOnlyKey,
                       {{"stats", Value{{"max_hp", 5000}, {"max_mp", 50}, {"attack_damage", 0}, {"defense", 50}}}});
    });
    ASSERT_EQ(room()["data"]["monster"]["monster_type_uid"], "edm_lich");
    ASSERT_TRUE(call("start_combat")["data"].isPresent());
    const auto lichBurns = [](const Value& round) {
        int burns = 0;
        for (const Value& action : round["round"].at(0).at(0)["actions"].items())
            burns += action["abilityIndex"] == 1;
        return burns;
    };
    const auto lichHp = [](const Value& round) { return round["combatants"]["monster"]["hp"].number(); };

    Value round = call("queue_abilities",
                       {{"ability_indices", "1"}, {"combat_id", hero()["combat_id"]}, {"round_number", 1}})["data"];
    ASSERT_EQ(lichBurns(round), 1);
    const Value burn = round["round"].at(0).at(0)["actions"].at(0)["behavior_messages"].at(0);
    EXPECT_EQ(burn["target"], "monster");
    EXPECT_EQ(burn["target_damage"]["deltaHp"], -40) << "a fifth of the lich's 200";
    // 200 less 40 leaves 160, and the hero's own blow may take a little more, so this is an upper
    // bound.
    EXPECT_LE(lichHp(round), 160);
    EXPECT_EQ(flasks(), 0);

    // The same request with an empty pack may cost the lich at most 1: from 160, a fall to 159
    // passes, while another burn would go well below.
    const double before = lichHp(round);
    round = call("queue_abilities",
                 {{"ability_indices", "1"}, {"combat_id", hero()["combat_id"]}, {"round_number", 2}})["data"];
    EXPECT_EQ(lichBurns(round), 0) << "no flask, no throw";
    EXPECT_GE(lichHp(round), before - 1) << "only the hero's blow lands";
    // The count stays at 0 and does not fall below it.
    EXPECT_EQ(flasks(), 0);
}

} // namespace
} // namespace veldrane::sandbox
