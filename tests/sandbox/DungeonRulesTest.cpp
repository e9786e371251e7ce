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

    Value call(const std::string& action, Value params = Value::map()) {
        params.set("_session", session);
        return server->call("dungeon/" + action, params).at(0)["content"];
    }
    Value hero() { return server->savedPlayer(1)["records"][dungeon::kHeroClass][dungeon::kOnlyKey]; }
    Value room() {
        return call("update_room", {{"direction", 0}, {"room_x", hero()["room_x"]}, {"room_y", hero()["room_y"]}});
    }

    /// Takes the hero, strong enough to win, into the boss's room of the last floor.
    void standBeforeTheBoss() {
        ASSERT_TRUE(call("enter_dungeon_v2", {{"selected_abilities", ""},
                                              {"start_floor", 1},
                                              {"dungeon_uid", "ed_city_crypt"}})["data"]["dungeon_id"]
                        .isPresent());
        server->change(1, [](Call& run) {
            dungeon::startFloor(run, 3);
            const dungeon::Floor floor = dungeon::currentFloor(run);
            for (int y = 0; y < floor.height; ++y)
                for (int x = 0; x < floor.width; ++x)
                    if (floor.at(x, y).code == "B")
                        dungeon::placeHero(run, x, y, dungeon::kNorth);
            run.player.set(
                dungeon::kHeroClass, dungeon::kOnlyKey,
                {{"hp", 5000},
                 {"stats", Value{{"max_hp", 5000}, {"max_mp", 50}, {"attack_damage", 400}, {"defense", 50}}}});
        });
    }

    double now = 1'800'000'000;
    TemporaryDirectory state;
    ContentServer content{platform::findInstallDirectory() + "/content/game"};
    Rules rules = allRules();
    std::optional<GameServer> server;
    std::string session;
};

TEST_F(DungeonRules, TheChestThatTheBossDropsStaysInItsRoomUntilItIsOpened) {
    standBeforeTheBoss();
    ASSERT_EQ(room()["data"]["monster"]["monster_type_uid"], "edm_lich");
    ASSERT_TRUE(call("start_combat")["data"].isPresent());
    Value round;
    for (int number = 1; number <= 40 && round["result"].integer() == 0; ++number)
        round = call("queue_abilities",
                     {{"ability_indices", ""}, {"combat_id", hero()["combat_id"]}, {"round_number", number}})["data"];
    ASSERT_EQ(round["result"].integer(), 1) << "the warden falls";
    EXPECT_EQ(round["chest"]["chest_uid"], "edc_boss_chest");

    EXPECT_EQ(room()["data"]["chest"]["chest_uid"], "edc_boss_chest") << "the dropped chest waits in the room";
    const Value opened = call("open_chest", {{"forced_index", 0}});
    EXPECT_FALSE(opened["error"].isPresent()) << opened["error"].text();
    EXPECT_FALSE(opened["data"]["drop"].text().empty());
    EXPECT_FALSE(room()["data"]["chest"].isPresent()) << "and is gone once opened";
}

} // namespace
} // namespace veldrane::sandbox
