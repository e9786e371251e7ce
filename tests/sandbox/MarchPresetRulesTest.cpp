/*
 * Sends the two combat preset items through a whole GameServer and checks both the error texts it
 * answers and the records it saves for player 1. The fixture starts a kingdom without bots and
 * logs one client in. Its helpers then send actions under that session and read the saved player
 * back, so a test compares what the client was told with what was stored. An extra action,
 * test/set, writes player records directly, for states the tests need to set up by hand.
 */
#include "base/Json.h"
#include "platform/app/Process.h"
#include "sandbox/game/GameServer.h"
#include "sandbox/rules/AllRules.h"
#include "support/TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <optional>

namespace veldrane::sandbox {
namespace {

constexpr int kSetItem = 4240;
constexpr int kApplyItem = 4241;

/// One client of the sample kingdom, logged in, filling its city's combat presets with the two preset items.
class MarchPresetRulesTest : public testing::Test {
protected:
    // The extra action must be in the rules before the server is built from them, and the session
    // must exist before the first call, which sends its key.
    MarchPresetRulesTest() {
        rules = allRules();
        rules.actions["test/set"] = [](Call& call) {
            call.player.set(call.text("table"), call.text("key"), call.json("record"));
            return Value();
        };
        server.emplace(state.path(), content, rules, "wss://127.0.0.1/realtime");
        // The clock stands still, so no time passes between the calls of a test.
        server->useClock([] { return 1'000'000.0; });
        server->controlKingdom({.seed = 1, .botCount = 0, .paused = true});
        session = server->startSession("one")["session"]["key"].text();
        call("login/login");
    }

    Value call(const std::string& action, Value params = Value::map()) {
        params.set("_session", session);
        return server->call(action, params);
    }
    // Reads the first message only; the tests take an empty text as success.
    std::string errorOf(const Value& messages) const { return messages.at(0)["content"]["error"].text(); }
    Value records(const char* classKey) { return server->savedPlayer(1)["records"][classKey]; }
    double held(int itemId) { return records("EmpireInventory")[Key(std::to_string(itemId))]["item_count"].number(); }

    // The item, slot and units are written last, over whatever more holds, so more can add fields
    // but never replace these three. Units travel as JSON text.
    std::string set(int slot, const Value& units, Value more = Value::map()) {
        more.set("item_id", kSetItem);
        more.set("preset_slot_id", slot);
        more.set("units", json::encode(units));
        return errorOf(call("inventory/use_set_combat_preset", more));
    }

    // The directory, content and rules are declared before the server, so they are destroyed after
    // it.
    TemporaryDirectory state;
    ContentServer content{platform::findInstallDirectory() + "/content/game"};
    Rules rules;
    // Optional because the server can be built only once the constructor's body has added test/set
    // to the rules.
    std::optional<GameServer> server;
    std::string session;
};

/// A preset item stores the march in an open slot: the units in the amount kind of their group, the hero, beasts and
/// monsters, and the slot written whole each time; the applying item makes a stored preset the city's one default.
TEST_F(MarchPresetRulesTest, PresetItemsStoreAMarchInAnOpenSlotAndMakeItTheDefault) {
    ASSERT_TRUE(records("GameFeatureCohort")["Global"]["SetBonusResearchWeek1"].truthy()) << "presets are on";
    const double items = held(kSetItem);
    ASSERT_GE(items, 2);

    // Unit 1 is a troop, so its 50 is a share; unit 7 is a trap, so its 20 is a number of pieces.
    // Unit 2 is sent with 0 to show that it is dropped.
    ASSERT_EQ(set(1, Value{{"1", 50}, {"7", 20}, {"2", 0}},
                  {{"use_hero", 1},
                   {"monsters", json::encode(Value{{"monster_toggle_wolf", 1}})},
                   {"beasts", json::encode(Value{{"beast_drake", 1}})}}),
              "");
    Value preset = records("CombatPreset")["1.1"];
    EXPECT_EQ(preset["units"]["1"], 50);
    EXPECT_EQ(preset["units"]["7"], 20);
    EXPECT_FALSE(preset["units"]["2"].isPresent()) << "a unit of no amount is left out";
    EXPECT_EQ(preset["deployment_groups"]["troop"], 1) << "troops are kept as shares of the march";
    EXPECT_EQ(preset["deployment_groups"]["trap"], 2) << "traps are kept as numbers";
    EXPECT_EQ(preset["use_hero"], 1);
    EXPECT_EQ(preset["monsters"]["monster_toggle_wolf"], 1);
    EXPECT_EQ(preset["beasts"]["beast_drake"], 1);
    EXPECT_EQ(preset["default"], 0);
    EXPECT_EQ(held(kSetItem), items - 1);

    // Filled again, the slot keeps nothing of what it held.
    ASSERT_EQ(set(1, Value{{"2", 30}}), "");
    preset = records("CombatPreset")["1.1"];
    EXPECT_FALSE(preset["units"]["1"].isPresent());
    // Unit 7 was the only trap, so its group goes with it.
    EXPECT_FALSE(preset["deployment_groups"]["trap"].isPresent());
    // A use_hero that is not sent is stored as 0, not left out.
    EXPECT_EQ(preset["use_hero"], 0);

    // Slot 2 becomes the default while it is being filled, so that applying slot 1 has a default
    // to take away.
    ASSERT_EQ(set(2, Value{{"1", 100}}, {{"default", 1}}), "");
    EXPECT_EQ(records("CombatPreset")["1.2"]["default"], 1);
    const double orders = held(kApplyItem);
    ASSERT_EQ(errorOf(call("inventory/use_apply_combat_preset", {{"item_id", kApplyItem}, {"preset_slot_id", 1}})), "");
    EXPECT_EQ(records("CombatPreset")["1.1"]["default"], 1);
    EXPECT_EQ(records("CombatPreset")["1.2"]["default"], 0) << "one default at a time";
    EXPECT_EQ(held(kApplyItem), orders - 1);
}

/// Refusals take no item: closed or unknown slots, bad amounts and names, an empty march, an empty slot to apply, the
/// wrong item, and presets while the feature is off.
TEST_F(MarchPresetRulesTest, PresetItemsRefuseWhatNoPresetCanHoldAndKeepTheItem) {
    // Compared once after all the refusals, so an item taken by any of them shows.
    const double items = held(kSetItem);
    struct Case {
        const char* what;
        int slot;
        Value units;
        Value more;
        const char* error;
    };
    // Slot 3 is closed here because only two slots are open without a bonus. A share may reach
    // 100, so 101 is the first one refused. A march of zeros has nothing left to store and gets an
    // error of its own.
    const Case cases[] = {
        {"slot 0", 0, Value{{"1", 10}}, Value::map(), "combat_preset_error_invalid_slot"},
        {"a slot beyond the open two", 3, Value{{"1", 10}}, Value::map(), "combat_preset_error_invalid_slot"},
        {"a share above the whole march", 1, Value{{"1", 101}}, Value::map(), "combat_preset_error_invalid_units"},
        {"a negative amount", 1, Value{{"7", -5}}, Value::map(), "combat_preset_error_invalid_units"},
        {"a part of a troop", 1, Value{{"1", 2.5}}, Value::map(), "combat_preset_error_invalid_units"},
        {"a unit that does not exist", 1, Value{{"999", 5}}, Value::map(), "combat_preset_error_invalid_units"},
        {"a monster that does not exist", 1, Value{{"1", 5}},
         Value{{"monsters", json::encode(Value{{"monster_nobody", 1}})}}, "combat_preset_error_invalid_units"},
        {"no troops at all", 1, Value{{"1", 0}}, Value::map(), "combat_preset_error_no_troops"},
        {"the applying item", 1, Value{{"1", 5}}, Value{{"item_id", kApplyItem}}, "store_invalid_item"},
    };
    for (const Case& each : cases) {
        Value more = each.more;
        Value params = Value::map();
        // Set before the case's own fields so that a case can replace it, as the last one does by
        // sending 4241 in place of 4240. The set helper would write 4240 back over it.
        params.set("item_id", kSetItem);
        for (const auto& [name, value] : more.fields())
            params.set(Key(name), value);
        params.set("preset_slot_id", each.slot);
        params.set("units", json::encode(each.units));
        EXPECT_EQ(errorOf(call("inventory/use_set_combat_preset", params)), each.error) << each.what;
    }
    // No case above stored anything, so slot 2 is open but empty.
    EXPECT_EQ(errorOf(call("inventory/use_apply_combat_preset", {{"item_id", kApplyItem}, {"preset_slot_id", 2}})),
              "combat_preset_error_empty");
    call("test/set", {{"table", "GameFeatureCohort"},
                      {"key", "Global"},
                      {"record", json::encode(Value{{"SetBonusResearchWeek1", false}})}});
    // Slot 1 is open while the feature is on, so the refusal comes from the flag alone.
    EXPECT_EQ(set(1, Value{{"1", 10}}), "combat_preset_error_invalid_slot") << "presets are off";
    // Checked before the last call below, which succeeds and stores a preset.
    EXPECT_EQ(held(kSetItem), items);
    EXPECT_TRUE(records("CombatPreset").empty());

    // The city's bonus opens a third slot.
    call("test/set", {{"table", "GameFeatureCohort"},
                      {"key", "Global"},
                      {"record", json::encode(Value{{"SetBonusResearchWeek1", 1}})}});
    // A bonus of 1 on top of the two open slots makes three, so the slot refused in the table
    // above is now accepted.
    call("test/set",
         {{"table", "citybonus"}, {"key", "presets"}, {"record", json::encode(Value{{"combat_preset", 1}})}});
    EXPECT_EQ(set(3, Value{{"1", 10}}), "");
}

} // namespace
} // namespace veldrane::sandbox
