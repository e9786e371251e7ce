/*
 * Sends training, converting, healing and speed-up orders to a game server in the test's own
 * process and compares the saved records with worked-out numbers. A test places an order with
 * call, moves time with later, which also makes a request so that due work is settled, and reads
 * the outcome with record and troops. The change calls write to the player directly, to set up
 * what no order provides. Each test starts from a fresh state directory, but counts carry over
 * from step to step within a test.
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

/// The sandbox's own rules on the sample content, in the test's process.
class TroopRules : public testing::Test {
protected:
    TroopRules() {
        server.emplace(state.path(), content, allRules(), "wss://127.0.0.1/realtime");
        server->controlKingdom({.botCount = 0, .paused = true});
        const Value started = server->startSession({});
        session = started["session"]["key"].text();
        userId = started["session"]["user_id"].integer();
        // Slot 11 gets the building that trains unit 1 in these tests; slot 12 gets another kind,
        // which the training test uses to provoke the wrong-building error.
        server->change(userId, [](Call& call) {
            call.player.set("building", "1.11", {{"building_id", 9}, {"level", 2}});
            call.player.set("building", "1.12", {{"building_id", 10}, {"level", 1}});
        });
    }

    /// The error of the call, or empty.
    std::string call(const std::string& action, Value params = Value::map()) {
        // Writes into the table it is given, which is why the default is an empty map and not an
        // empty value.
        params.set("_session", session);
        return server->call(action, params).at(0)["content"]["error"].text();
    }
    Value record(const char* classKey, const char* key) {
        return server->savedPlayer(userId)["records"][classKey][key];
    }
    // The second part of the key is the unit's id: 1.1 holds the swordsmen, 1.4 the pikemen and
    // 1.7 a trap.
    double troops(const char* key, Key field) { return record("city_unit", key)[field].number(); }
    /// Moves the clock on; what is due finishes before the next call.
    void later(double seconds) {
        server->advanceClock(seconds);
        // The request matters for the settling it triggers, not for its answer; without it the
        // saved counts could still be those from before the wait.
        EXPECT_EQ(call("city/has_defensive_reinforcement"), "");
    }

    TemporaryDirectory state;
    ContentServer content{platform::findInstallDirectory() + "/content/game"};
    std::optional<GameServer> server;
    std::string session;
    int userId = 0;
};

TEST_F(TroopRules, TrainingIsCheckedChargedAndFinishedOnTheTick) {
    // The sample content's starting numbers; the later totals in these tests, such as 65, 70 and
    // 80, are counted from 60 healthy and 24 wounded.
    EXPECT_EQ(troops("1.1", "unit_count"), 60);
    EXPECT_EQ(troops("1.1", "injured_count"), 24);

    // Tables are shared, so each variant is a table of its own.
    const auto order = [](int unitId = 1, int count = 5, int slot = 11) {
        return Value{{"unit_id", unitId}, {"train_count", count}, {"location", 0}, {"building_slot_id", slot}};
    };
    // Each refused order differs from the default in one value: the slot, the count or the unit.
    // The default order accepted right after them shows that a refusal leaves the queue free.
    EXPECT_EQ(call("city/train_units", order(1, 5, 12)), "trooptrain_error_building");
    EXPECT_EQ(call("city/train_units", order(1, 41)), "trooptrain_error_batch");
    EXPECT_EQ(call("city/train_units", order(6)), "trooptrain_error_requirements");

    EXPECT_EQ(call("city/train_units", order()), "");
    EXPECT_EQ(call("city/train_units", order()), "trooptrain_error_queue_full");
    // The key ends in the order's location, 0, and its slot, 11.
    const Value training = record("training", "1.0.11");
    EXPECT_EQ(training["count"].integer(), 5);
    // Five swordsmen at 12 seconds each, trained at 1.05 times the speed: 60 / 1.05 is about 57.14
    // seconds, so the wait of 120 below is enough.
    EXPECT_NEAR(training["ends"].number() - training["starts"].number(), 5 * 12 / 1.05, 0.01);

    later(120);
    EXPECT_EQ(troops("1.1", "unit_count"), 65);
    EXPECT_FALSE(record("training", "1.0.11")["ends"].truthy());

    EXPECT_EQ(call("city/train_units", order()), "");
    // Here building_id carries the slot, 11, and not the id of the building standing in it, 9.
    EXPECT_EQ(call("city/cancel_training", {{"location", 0}, {"building_id", 11}}), "");
    EXPECT_EQ(record("training", "1.0.11")["count"].integer(), 0);
    EXPECT_EQ(call("city/cancel_training", {{"location", 0}, {"building_id", 11}}),
              "trooptrain_error_nothing_to_cancel");
    // Waits past the time at which the cancelled order would have ended, to show that it brings no
    // troops afterwards.
    later(120);
    EXPECT_EQ(troops("1.1", "unit_count"), 65);
}

/// Swordsmen become pikemen, of the same kind a tier up, for what training pikemen takes beyond training swordsmen.
TEST_F(TroopRules, TroopsOfALowerTierBecomeTheirKindsHigherTierWhenTheOrderEnds) {
    const auto convert = [](int from, int to, int count) {
        return Value{{"src_unit_id", from}, {"dst_unit_id", to}, {"convert_count", count}};
    };
    struct Refused {
        int from, to, count;
        const char* error;
    };
    // The order of the checks shows in the errors. Turning 4 into 1 fails on the pair of units
    // although the player has no pikemen yet, and 61 fails on the count, one more than the 60
    // held, although it is also over the batch. 21 is one above the batch of 20.
    for (const Refused& refused :
         {Refused{4, 1, 5, "troopconvert_error_units"}, Refused{1, 5, 5, "troopconvert_error_units"},
          Refused{1, 7, 5, "troopconvert_error_units"}, Refused{1, 4, 61, "troopconvert_error_count"},
          Refused{1, 4, 0, "troopconvert_error_count"}, Refused{1, 4, 21, "troopconvert_error_batch"}})
        EXPECT_EQ(call("city/convert_units", convert(refused.from, refused.to, refused.count)), refused.error)
            << refused.from << " to " << refused.to << " x" << refused.count;

    double food = 0;
    // Taken before the order, since the charge is checked below as a difference: ten times 90 less
    // 50, which is 400 food.
    server->change(userId, [&](Call& step) { food = balanceOf(step, "cur_food"); });
    EXPECT_EQ(call("city/convert_units", convert(1, 4, 10)), "");
    EXPECT_EQ(call("city/convert_units", convert(1, 4, 10)), "troopconvert_error_queue_full");
    EXPECT_EQ(troops("1.1", "unit_count"), 50) << "the swordsmen leave at once";
    const Value order = record("ConvertingOrder", "1.1.0");
    EXPECT_EQ(order["dst_unit_id"], 4);
    EXPECT_EQ(order["count"], 10);
    // Ten times the 12 seconds between the two units' training times, at 1.05 times the speed, is
    // about 114.29 seconds, which the wait of 200 covers.
    EXPECT_NEAR(order["ends"].number() - order["starts"].number(), 10 * (24 - 12) / 1.05, 0.01);
    server->change(userId, [&](Call& step) { EXPECT_NEAR(balanceOf(step, "cur_food"), food - 10 * (90 - 50), 1); });

    later(200);
    EXPECT_EQ(troops("1.4", "unit_count"), 10);
    EXPECT_FALSE(record("ConvertingOrder", "1.1.0")["ends"].truthy());
    EXPECT_EQ(call("city/convert_units", convert(1, 4, 1)), "") << "the next order may start";
    // Lets the single conversion finish, leaving 11 pikemen and 49 swordsmen and a free queue
    // before the instant upgrade.
    later(200);

    // Gold upgrades at once, for the time and the resources that the city lacks, and leaves no order.
    server->change(userId, [this](Call& step) { step.player.set("user", std::to_string(userId), {{"favor", 10000}}); });
    Value instant = convert(1, 4, 5);
    // The offer travels as JSON text inside the request. The same table is sent twice with another
    // offer set in between, so nothing but the price differs.
    instant.set("instant_convert_costs_json", R"({"cur_favor": 1})");
    EXPECT_EQ(call("city/convert_units", instant), "building_error_no_price") << "an offer below the price";
    instant.set("instant_convert_costs_json", R"({"cur_favor": 10000})");
    EXPECT_EQ(call("city/convert_units", instant), "");
    // 10 from the first order, 1 from the second and 5 at once make 16; the swordsmen fall from 60
    // by the same 16 to 44. No wait comes before this, so the upgrade was immediate.
    EXPECT_EQ(troops("1.4", "unit_count"), 16);
    EXPECT_EQ(troops("1.1", "unit_count"), 44);
    EXPECT_FALSE(record("ConvertingOrder", "1.1.0")["ends"].truthy());
}

/// Once an officers' school stands, troops climb only the tiers that its levels teach; its first level already
/// upgrades them in larger batches, its second teaches swordsmen to become pikemen and doubles the batch.
TEST_F(TroopRules, AnOfficersSchoolLetsTroopsClimbOnlyTheTiersItTeaches) {
    // 25 is chosen to lie above the 20 allowed without a school, within the doubled batch of its
    // second level and well under the 60 swordsmen held. The same order is sent three times, so
    // each change of answer comes from the school alone.
    const Value upgrade{{"src_unit_id", 1}, {"dst_unit_id", 4}, {"convert_count", 25}};
    EXPECT_EQ(call("city/convert_units", upgrade), "troopconvert_error_batch") << "20 at once without the school";

    server->change(userId,
                   [](Call& call) { call.player.set("building", "1.52", {{"building_id", 52}, {"level", 1}}); });
    EXPECT_EQ(call("city/convert_units", upgrade), "troopconvert_error_requirements")
        << "the school's first level does not teach the second tier";

    server->change(userId,
                   [](Call& call) { call.player.set("building", "1.52", {{"building_id", 52}, {"level", 2}}); });
    EXPECT_EQ(call("city/convert_units", upgrade), "") << "twice as many at once, of the tier it teaches";
    EXPECT_EQ(record("ConvertingOrder", "1.1.0")["count"], 25);
}

TEST_F(TroopRules, HealingMovesTheWoundedAndCancellingPutsThemBack) {
    // The counts are JSON text that maps a unit's id to a number, itself written as a string.
    const Value heal{{"heal_counts_json", R"({"1": "10"})"}, {"heal_location", 2}};
    // One more than the 24 wounded. The next refusal is about the kind: unit 1 is a soldier, and
    // heal_traps does not take it.
    EXPECT_EQ(call("city/heal_units", {{"heal_counts_json", R"({"1": "25"})"}, {"heal_location", 2}}),
              "hospital_error_count");
    EXPECT_EQ(call("city/heal_traps", {{"heal_counts_json", R"({"1": "1"})"}, {"heal_location", 2}}),
              "hospital_error_unit");

    EXPECT_EQ(call("city/heal_units", heal), "");
    EXPECT_EQ(troops("1.1", "injured_count"), 14);
    EXPECT_EQ(troops("1.1", "in_heal_count"), 10);
    EXPECT_EQ(record("healing", "1")["location"].integer(), 2);
    // 14 wounded remain, enough for another ten, so the refusal comes from the healing under way
    // and not from the count.
    EXPECT_EQ(call("city/heal_units", heal), "hospital_error_busy");

    EXPECT_EQ(call("city/cancel_healing"), "");
    // The ten in healing return to the 14 still wounded, not to the healthy troops.
    EXPECT_EQ(troops("1.1", "injured_count"), 24);
    EXPECT_EQ(troops("1.1", "in_heal_count"), 0);

    EXPECT_EQ(call("city/heal_units", heal), "");
    later(600);
    EXPECT_EQ(troops("1.1", "unit_count"), 70);
    EXPECT_EQ(troops("1.1", "in_heal_count"), 0);
    EXPECT_FALSE(record("healing", "1")["ends"].truthy());

    // The traps on the wall are salvaged in the same way.
    EXPECT_EQ(call("city/heal_traps", {{"heal_counts_json", R"({"7": "6"})"}, {"heal_location", 1}}), "");
    EXPECT_EQ(troops("1.7", "in_heal_count"), 6);
}

TEST_F(TroopRules, SpeedUpsShortenTrainingAndHealingFromTheirOwnTimers) {
    // Items are given by uid but used by number: 101 is the general minute, 111 the one for
    // buildings, 112 for training and 113 for healing.
    server->change(userId, [](Call& call) {
        for (const char* uid : {"pi_speedup_1m", "pi_train_speedup_10m", "pi_heal_speedup_10m", "pi_build_speedup_10m"})
            giveItems(call, uid, 2);
    });
    // For training, the target is the location and the second target the slot; for healing, the
    // target is the heal_location and the second stays 0.
    const auto use = [](const char* type, int item, int target, int slot = 0) {
        return Value{{"speedup_type", type},
                     {"speedup_target", target},
                     {"speedup_target_2", slot},
                     {"item_id", item},
                     {"amount", 1}};
    };
    // The item is held, so the error is about the missing timer: nothing is in training yet.
    EXPECT_EQ(call("speedup_inventory/use_speedup_item", use("Training", 112, 0, 11)), "item_use_on_timer");
    EXPECT_EQ(
        call("city/train_units", {{"unit_id", 1}, {"train_count", 20}, {"location", 0}, {"building_slot_id", 11}}), "");
    // Twenty swordsmen take 240 / 1.05, about 228.57 seconds. The minute leaves about 168.57, less
    // than the ten-minute item covers, so that item ends the order without any wait.
    const double ends = record("training", "1.0.11")["ends"].number();
    // A general speed-up counts; one for buildings does not.
    EXPECT_EQ(call("speedup_inventory/use_speedup_item", use("Training", 101, 0, 11)), "");
    EXPECT_NEAR(record("training", "1.0.11")["ends"].number(), ends - 60, 0.01);
    EXPECT_EQ(call("speedup_inventory/use_speedup_item", use("Training", 111, 0, 11)), "store_invalid_item");
    // Read after the refused uses, so the difference below shows that the successful use took
    // exactly one item.
    const double held = record("EmpireInventory", "112")["item_count"].number();
    EXPECT_EQ(call("speedup_inventory/use_speedup_item", use("Training", 112, 0, 11)), "");
    EXPECT_FALSE(record("training", "1.0.11")["ends"].truthy());
    EXPECT_EQ(troops("1.1", "unit_count"), 80);
    EXPECT_EQ(record("EmpireInventory", "112")["item_count"].number(), held - 1);

    EXPECT_EQ(call("speedup_inventory/use_speedup_item", use("Healing", 113, 2)), "item_use_on_timer");
    EXPECT_EQ(call("city/heal_units", {{"heal_counts_json", R"({"1": "10"})"}, {"heal_location", 2}}), "");
    // The healing runs at location 2, so a speed-up aimed at location 1 finds no timer there.
    EXPECT_EQ(call("speedup_inventory/use_speedup_item", use("Healing", 101, 1)), "item_use_on_timer");
    EXPECT_EQ(call("speedup_inventory/use_speedup_item", use("Healing", 113, 2)), "");
    EXPECT_FALSE(record("healing", "1")["ends"].truthy());
    EXPECT_EQ(troops("1.1", "unit_count"), 90);
    EXPECT_EQ(troops("1.1", "in_heal_count"), 0);
}

} // namespace
} // namespace veldrane::sandbox
