/*
 * Checks fishing rules against an in-process GameServer: what a new player starts with, how bait
 * raises the level, and how levels and places are unlocked. Actions go through the fixture's call,
 * which returns just the content of the first message, and outcomes are read back from the saved
 * records of player 1. Some tests write records directly through change to reach a state quickly.
 * Time moves only when a test changes now.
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

/// The sample fishing levels need 100, 150, 250 and 400 experience; the third and the fifth must be paid for. A new
/// player holds three baits of 100 experience each.
class FishingRules : public testing::Test {
protected:
    FishingRules() {
        server.emplace(state.path(), content, rules, "wss://127.0.0.1/realtime");
        server->useClock([this] { return now; });
        server->controlKingdom({.seed = 3, .botCount = 1, .paused = true});
        session = server->startSession({})["session"]["key"].text();
    }

    // An accepted action has no "error" in what this returns, so tests compare that field with an
    // empty Value to demand success.
    Value call(const std::string& action, Value params = Value::map()) {
        params.set("_session", session);
        return server->call(action, params).at(0)["content"];
    }
    Value records(const std::string& kind) { return server->savedPlayer(1)["records"][kind]; }
    Value level() { return records("FishingLevel")["1"]; }
    Value useBait(int count) {
        return call("fishing_inventory/use_fishing_xp_item",
                    {{"item_id", "3310"}, {"buy", "false"}, {"item_count", std::to_string(count)}});
    }
    // Asks the rules for the balance, which needs a Call, and carries it out of the lambda through
    // a captured variable.
    double stone() {
        double balance = 0;
        server->change(1, [&](Call& call) { balance = balanceOf(call, "cur_stone"); });
        return balance;
    }
    double baits() { return records("EmpireInventory")["3310"]["item_count"].number(); }

    // In seconds. The server is declared after the state, content and rules that it was given, so
    // it is destroyed before them.
    double now = 1'800'000'000;
    TemporaryDirectory state;
    ContentServer content{platform::findInstallDirectory() + "/content/game"};
    Rules rules = allRules();
    std::optional<GameServer> server;
    std::string session;
};

TEST_F(FishingRules, ANewPlayerFishesTheFreePondAndHoldsAMapWithItsDigSite) {
    EXPECT_EQ(level()["level"], 1);
    EXPECT_EQ(level()["experience"], 0);
    const Value lake = records("fishing_location_state")["2"];
    EXPECT_EQ(lake["unlock_timestamp"], now);
    EXPECT_EQ(lake["duration"], 3600);
    EXPECT_FALSE(records("fishing_location_state")["1"].isPresent()) << "the pond is free for good";
    EXPECT_EQ(records("EmpireTreasureMap")["1"]["type"], 2);
    const Value journal = records("EmpireTreasureJournal")["1"];
    // The number of the map record checked above: the journal entry belongs to that map.
    EXPECT_EQ(journal["map_item_id"], 1);
    EXPECT_EQ(journal["is_alive"], true);
    EXPECT_TRUE(journal["tile_id"].isPresent());
}

TEST_F(FishingRules, ExperienceClimbsLevelsUntilOneMustBePaidFor) {
    const double held = baits();
    ASSERT_GE(held, 3);
    EXPECT_EQ(useBait(1)["data"]["item_count"], 1);
    EXPECT_EQ(level()["level"], 2) << "100 fills the first level";
    EXPECT_EQ(level()["experience"], 0);
    // Two baits bring 200, but the second level holds only 150. The surplus of 50 is lost, and
    // both baits are used up.
    useBait(2);
    EXPECT_EQ(level()["level"], 2);
    EXPECT_EQ(level()["experience"], 150) << "the bar stops full before the third level, which costs stone";
    EXPECT_EQ(baits(), held - 3);

    // Stocks up again, so that the next refusal comes from the locked level and not from a lack of
    // bait.
    server->change(
        1, [](Call& call) { call.player.set("EmpireInventory", "3310", {{"item_id", 3310}, {"item_count", 5}}); });
    EXPECT_EQ(useBait(1)["error"], "fishing_level_locked");
    EXPECT_EQ(baits(), 5) << "a refused bait is kept";
    EXPECT_EQ(call("fishing/unlock_level", {{"level", "4"}})["error"], "fishing_level_not_full");
    // Accepted because the bar stands full at 150. The paid level then starts at 0, which is why
    // level 4 is still refused afterwards.
    EXPECT_EQ(call("fishing/unlock_level", {{"level", "3"}})["error"], Value());
    EXPECT_EQ(level()["level"], 3);
    EXPECT_EQ(level()["experience"], 0);
    EXPECT_EQ(call("fishing/unlock_level", {{"level", "4"}})["error"], "fishing_level_not_full");
}

TEST_F(FishingRules, AToppedOutLevelTakesNoMoreBait) {
    // Four steps of experience lead from level 1 to 5, so nothing is left to climb.
    server->change(1, [](Call& call) { call.player.set("FishingLevel", "1", {{"level", 5}, {"experience", 0}}); });
    const double held = baits();
    EXPECT_EQ(useBait(1)["error"], "fishing_level_maxed");
    EXPECT_EQ(baits(), held);
}

TEST_F(FishingRules, APlaceOpensForItsPriceOnceThePlayerMeetsItsNeeds) {
    EXPECT_EQ(call("fishing/unlock_location", {{"location_id", "2"}})["error"], "fishing_location_already_open")
        << "the new player's hour at the lake is running";
    EXPECT_EQ(call("fishing/unlock_location", {{"location_id", "3"}})["error"], "fishing_location_needs");
    // Exactly the length of the stay: at the very second it ends, the lake counts as closed and
    // can be bought again.
    now += 3600;
    const double before = stone();
    EXPECT_EQ(call("fishing/unlock_location", {{"location_id", "2"}})["error"], Value());
    const Value lake = records("fishing_location_state")["2"];
    EXPECT_EQ(lake["unlock_timestamp"], now);
    EXPECT_EQ(lake["duration"], 3600);
    EXPECT_EQ(stone(), before - 200) << "the lake's entry cost";

    // The deep sea needs the fifth stronghold level and the barracks' story quest done: the first is not enough.
    server->change(1, [](Call& call) {
        // Building 1 is the stronghold. Raising it meets the first of the two needs, so the next
        // refusal rests on the quest alone.
        for (const auto& [key, building] : call.player.records("building").fields())
            if (building["building_id"].integer() == 1)
                call.player.set("building", key, {{"level", 5}});
    });
    EXPECT_EQ(call("fishing/unlock_location", {{"location_id", "3"}})["error"], "fishing_location_needs")
        << "opened without the barracks' quest";
    // Status 2 counts as done, and the reward need not be claimed for the place to open.
    server->change(1, [](Call& call) { call.player.set("empire_quest", "1003", {{"status", 2}, {"claimed", 0}}); });
    EXPECT_EQ(call("fishing/unlock_location", {{"location_id", "3"}})["error"], Value());
    EXPECT_EQ(records("fishing_location_state")["3"]["unlock_timestamp"], now);
}

} // namespace
} // namespace veldrane::sandbox
