/*
 * Drives boost presets and hero loadouts through the server's actions and compares both the
 * answers and the player's saved records. The fixture starts a server on temporary state with a
 * fixed clock, opens a session and logs in, and its helpers then send that session with their
 * calls. Items, gear and buildings that a test needs are written straight into player 1's records,
 * so no test has to earn them first. Within a test the steps build on one another: a refusal is
 * often checked just before the change that lifts it.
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

/// The sample content's stronghold opens two boost presets of two city slots each and two hero loadouts.
class PresetRules : public testing::Test {
protected:
    // The order matters: the server must exist before its clock and kingdom are set, and the login
    // goes through call, which needs the session key from the line before it.
    PresetRules() {
        server.emplace(state.path(), content, rules, "wss://127.0.0.1/realtime");
        // The clock stands still, so times that the rules derive from it can be compared exactly.
        server->useClock([] { return 1'800'000'000.0; });
        server->controlKingdom({.seed = 3, .botCount = 1, .paused = true});
        session = server->startSession({})["session"]["key"].text();
        call("login/login");
    }

    // Adds the session to the parameters and returns the content of the first message in the
    // answer; later messages are not looked at.
    Value call(const std::string& action, Value params = Value::map()) {
        params.set("_session", session);
        return server->call(action, params).at(0)["content"];
    }
    // The error is absent when an action succeeds, so tests check isPresent for success and
    // compare the text for a refusal.
    Value error(const std::string& action, Value params) { return call(action, std::move(params))["error"]; }
    // Reads what the server holds for player 1 rather than what it answered, so a test can tell a
    // stored change from a mere reply.
    Value records(const std::string& classKey) { return server->savedPlayer(1)["records"][classKey]; }
    // Sets the count outright instead of adding to it, so a count of 0 takes the item away again.
    void own(int itemId, int count) {
        server->change(1, [&](Call& call) {
            call.player.set("EmpireInventory", std::to_string(itemId), {{"item_id", itemId}, {"item_count", count}});
        });
    }
    // Numbers and the flag go out as text. The overwrite flag stands for the player's consent to
    // lose a boost that is already placed.
    Value setBoost(int preset, int slot, int item, bool overwrite = false) {
        return error("boost_preset/set_boost", {{"preset_id", std::to_string(preset)},
                                                {"category_id", "1"},
                                                {"slot_id", std::to_string(slot)},
                                                {"item_id", std::to_string(item)},
                                                {"item_type", "1"},
                                                {"overwrite", overwrite ? "true" : "false"}});
    }

    TemporaryDirectory state;
    ContentServer content{platform::findInstallDirectory() + "/content/game"};
    Rules rules = allRules();
    std::optional<GameServer> server;
    std::string session;
};

// Item ids of the sample content. The first two are boosts of one stack and get in each other's
// way; the harvest boost can stand beside them, and the truce does not fit the presets' city
// category.
constexpr int kBuild10 = 301;
constexpr int kBuild25 = 302;
constexpr int kHarvest = 303;
constexpr int kTruce = 311;

// Refusals come first, each with one thing wrong: the preset, the slot, the kind of item, the
// number owned. The same boost in slot 1 of preset 1 is then accepted.
TEST_F(PresetRules, BoostsArePlacedOnlyInOpenSlotsAndOneOfAStackReplacesAnotherOnlyWithConsent) {
    own(kBuild10, 1);
    own(kBuild25, 1);
    own(kTruce, 1);
    own(kHarvest, 0);
    EXPECT_EQ(setBoost(3, 1, kBuild10), "boost_preset_locked");
    EXPECT_EQ(setBoost(1, 3, kBuild10), "boost_preset_slot_locked");
    EXPECT_EQ(setBoost(1, 1, kTruce), "boost_preset_wrong_item") << "a truce is no city boost";
    EXPECT_EQ(setBoost(1, 1, kHarvest), "userinventorycontroller_not_enough_items");
    EXPECT_FALSE(setBoost(1, 1, kBuild10).isPresent());
    // The key joins preset, category and slot: setBoost(1, 1, ...) writes 1.1.1 and setBoost(1, 2,
    // ...) writes 1.1.2.
    EXPECT_EQ(records("empire_boost_preset_item")["1.1.1"]["item_id"], kBuild10);

    // Slot 2 is free, yet the boost is refused because slot 1 holds one of the same stack. With
    // consent the new boost is placed and the old one's record disappears.
    EXPECT_EQ(setBoost(1, 2, kBuild25), "found_duplicated_boost_preset_item");
    EXPECT_FALSE(setBoost(1, 2, kBuild25, true).isPresent());
    EXPECT_FALSE(records("empire_boost_preset_item")["1.1.1"].isPresent()) << "the boost of the same stack went";
    EXPECT_EQ(records("empire_boost_preset_item")["1.1.2"]["item_id"], kBuild25);

    EXPECT_FALSE(
        error("boost_preset/remove_boost", {{"preset_id", "1"}, {"category_id", "1"}, {"slot_id", "2"}}).isPresent());
    // The same removal a second time finds the slot empty and is refused.
    EXPECT_EQ(error("boost_preset/remove_boost", {{"preset_id", "1"}, {"category_id", "1"}, {"slot_id", "2"}}),
              "boost_preset_nothing_to_remove");
}

TEST_F(PresetRules, ActivatingUsesTheOwnedBoostsAndMarksThePresetActive) {
    own(kBuild10, 1);
    own(kHarvest, 1);
    ASSERT_FALSE(setBoost(1, 1, kBuild10).isPresent());
    ASSERT_FALSE(setBoost(1, 2, kHarvest).isPresent());
    // The harvest boost had to be owned while it was placed, since placing checks the count.
    // Taking it away afterwards leaves a preset that names an item the player lacks.
    own(kHarvest, 0);
    EXPECT_EQ(error("boost_preset/activate_preset", {{"preset_id", "1"}, {"overwrite", "false"}}),
              "has_already_duplicated_active_boost")
        << "one boost is missing and the player has not agreed to go without it";
    EXPECT_FALSE(error("boost_preset/activate_preset", {{"preset_id", "1"}, {"overwrite", "true"}}).isPresent());
    EXPECT_EQ(records("empire_boost_preset")["1"]["is_active"], 1);
    // The whole class is compared as text, so a second buff would fail the test too. The end is
    // the fixed clock plus 28,800 seconds, or eight hours.
    EXPECT_EQ(json::encode(records("citybuff")),
              R"({"1.2":{"buff_id":2,"status":1,"start_time":1800000000,"end_time":1800028800}})")
        << "the construction boost runs, and the missing harvest boost was passed over";
    EXPECT_EQ(records("EmpireInventory")[std::to_string(kBuild10)]["item_count"].number(), 0);
    // Both boosts now stand at 0, so consent no longer helps: with nothing left to use, activation
    // is refused.
    EXPECT_EQ(error("boost_preset/activate_preset", {{"preset_id", "1"}, {"overwrite", "true"}}),
              "not_enough_items_for_activating_boost_preset");

    EXPECT_FALSE(error("boost_preset/set_description", {{"preset_id", "2"}, {"description", "Building"}}).isPresent());
    EXPECT_EQ(records("empire_boost_preset")["2"]["description"], "Building");
    // The text has 17 characters with its space and is refused, while the 8 of the name before it
    // were stored.
    EXPECT_EQ(error("boost_preset/set_description", {{"preset_id", "2"}, {"description", "Seventeen letters"}}),
              "boost_preset_name_too_long");
    EXPECT_FALSE(error("boost_preset/reset", {{"preset_id", "1"}}).isPresent());
    EXPECT_FALSE(records("empire_boost_preset_item").isPresent()) << "the class has no records left";
}

TEST_F(PresetRules, AHeroLoadoutHoldsFittingGearInOpenSlotsAndIsWornForFree) {
    // The gear is written straight into the record as item 7, worn by no hero, in place of being
    // crafted.
    server->change(1, [](Call& call) {
        call.player.set("craftitem", "7", {{"slot_id", 7}, {"item_id", 1}, {"equip_hero", 0}, {"equip_slot", 0}});
    });
    const Value helmetSlot = records("craftitem")["7"];
    ASSERT_TRUE(helmetSlot.isPresent());
    // Tries to put item 7 into the given loadout and slot; the text is empty of meaning on
    // success, so callers check for absence.
    const auto equip = [&](int preset, int equipSlot) {
        return error("hero/preset_equip_item", {{"preset_slot_id", std::to_string(preset)},
                                                {"equip_slot_id", std::to_string(equipSlot)},
                                                {"item_slot_id", "7"}});
    };
    EXPECT_EQ(equip(3, 4), "invalid_hero_preset_slot") << "two loadouts are open";
    // This has to run before the first accepted equip, because it is the empty loadout that is
    // refused here.
    EXPECT_EQ(error("hero/use_free_equip_hero_preset", {{"preset_slot_id", "1"}}), "hero_preset_equipping_empty");
    // The sample's first recipe is a helm, which only the helmet slot takes.
    EXPECT_EQ(equip(1, 4), "herocontroller_invalid_slot");
    EXPECT_FALSE(equip(1, 1).isPresent());
    // The loadout maps the equip slot to the gear's own slot id: slot 1 holds 7.
    EXPECT_EQ(records("hero_preset")["1.1"]["equips"]["1"], 7);

    EXPECT_FALSE(error("hero/use_free_equip_hero_preset", {{"preset_slot_id", "1"}}).isPresent());
    // Wearing touches three places that must agree: the hero's loadout number, the gear's hero and
    // the hero's equipment, where the gear's id is kept as text.
    EXPECT_EQ(records("hero")["1"]["preset_slot_id"], 1);
    EXPECT_EQ(records("craftitem")["7"]["equip_hero"], 1);
    EXPECT_EQ(records("hero")["1"]["equipment"]["helmet"], "7");
    EXPECT_EQ(error("hero/use_free_equip_hero_preset", {{"preset_slot_id", "1"}}), "hero_preset_equipped_desc");

    EXPECT_FALSE(error("hero/set_hero_preset_desc", {{"preset_slot_id", "1"}, {"desc", "Raid"}}).isPresent());
    EXPECT_EQ(records("hero_preset")["1.1"]["desc"], "Raid");
    // Slot 4 is empty because the helm was refused there earlier, so there is nothing to take out.
    EXPECT_EQ(error("hero/preset_unset_item", {{"preset_slot_id", "1"}, {"equip_slot_id", "4"}, {"item_slot_id", "7"}}),
              "herocontroller_nothing_equipped");
    EXPECT_FALSE(error("hero/reset_hero_preset", {{"preset_slot_id", "1"}}).isPresent());
    // A reset leaves the slot in the record with a 0. A loadout of such zeros counts as empty,
    // which is why the second reset is refused.
    EXPECT_EQ(records("hero_preset")["1.1"]["equips"]["1"], 0);
    EXPECT_EQ(error("hero/reset_hero_preset", {{"preset_slot_id", "1"}}), "hero_preset_equipping_empty");
}

/// Where loadouts are not free, wearing one and clearing it each take an item of the leading hero's kind.
TEST_F(PresetRules, WithoutFreeLoadoutsAnItemOfTheHerosKindWearsOneAndAnotherClearsIt) {
    constexpr int kScroll = 4196;
    constexpr int kEraser = 4197;
    server->change(1, [](Call& call) {
        // With this feature switched off the free actions used by the test above are refused, and
        // the item-paying ones come into play.
        call.player.set("GameFeatureCohort", "Global", {{"GearPresetNoResearchFeature", false}});
        call.player.set("craftitem", "7", {{"slot_id", 7}, {"item_id", 1}, {"equip_hero", 0}, {"equip_slot", 0}});
    });
    const Value wear{{"preset_slot_id", "1"}, {"item_id", std::to_string(kScroll)}};
    const Value clear{{"preset_slot_id", "1"}, {"skill_type", "-1"}, {"item_id", std::to_string(kEraser)}};
    EXPECT_FALSE(
        error("hero/preset_equip_item", {{"preset_slot_id", "1"}, {"equip_slot_id", "1"}, {"item_slot_id", "7"}})
            .isPresent());
    // The loadout is filled by now, so the refusal is about the price and not about an empty
    // loadout.
    EXPECT_EQ(error("hero/use_free_equip_hero_preset", {{"preset_slot_id", "1"}}), "hero_preset_not_free");
    EXPECT_EQ(error("hero/reset_hero_preset", {{"preset_slot_id", "1"}}), "hero_preset_not_free");

    EXPECT_EQ(error("inventory/use_equip_hero_preset", wear), "userinventorycontroller_not_enough_items");
    EXPECT_EQ(records("hero")["1"]["preset_slot_id"].integer(), 0) << "nothing is worn on a refusal";
    const Value wrongKind{{"preset_slot_id", "1"}, {"item_id", std::to_string(kEraser)}};
    // The eraser is owned before it is tried, so the refusal concerns its kind and not a missing
    // item.
    own(kEraser, 1);
    EXPECT_EQ(error("inventory/use_equip_hero_preset", wrongKind), "store_invalid_item");
    own(kScroll, 1);
    EXPECT_FALSE(error("inventory/use_equip_hero_preset", wear).isPresent());
    EXPECT_EQ(records("hero")["1"]["preset_slot_id"], 1);
    EXPECT_EQ(records("craftitem")["7"]["equip_hero"], 1);
    EXPECT_EQ(records("EmpireInventory")[std::to_string(kScroll)]["item_count"].integer(), 0);
    // The first scroll was spent, so a new one is needed; otherwise its absence would be a reason
    // of its own to refuse.
    own(kScroll, 1);
    EXPECT_EQ(error("inventory/use_equip_hero_preset", wear), "hero_preset_equipped_desc");
    EXPECT_EQ(records("EmpireInventory")[std::to_string(kScroll)]["item_count"].integer(), 1)
        << "a refused use keeps the scroll";

    const Value unknownTree{{"preset_slot_id", "1"}, {"skill_type", "77"}, {"item_id", std::to_string(kEraser)}};
    // The refusal spends nothing: one eraser was owned, and the accepted clear on the next line
    // still finds it and brings the count to 0.
    EXPECT_EQ(error("inventory/use_reset_hero_preset_v2", unknownTree), "hero_preset_unknown_tree");
    EXPECT_FALSE(error("inventory/use_reset_hero_preset_v2", clear).isPresent());
    EXPECT_EQ(records("hero_preset")["1.1"]["equips"]["1"], 0);
    EXPECT_EQ(records("EmpireInventory")[std::to_string(kEraser)]["item_count"].integer(), 0);
    own(kEraser, 1);
    // The loadout was just emptied, so clearing it again is refused and the fresh eraser stays.
    EXPECT_EQ(error("inventory/use_reset_hero_preset_v2", clear), "hero_preset_equipping_empty");
    EXPECT_EQ(records("EmpireInventory")[std::to_string(kEraser)]["item_count"].integer(), 1);

    // An officers' school of the second level makes loadout changes free.
    server->change(1, [](Call& call) { call.player.set("building", "1.52", {{"building_id", 52}, {"level", 2}}); });
    EXPECT_FALSE(
        error("hero/preset_equip_item", {{"preset_slot_id", "2"}, {"equip_slot_id", "1"}, {"item_slot_id", "7"}})
            .isPresent());
    // The feature is still switched off here; the building alone turns the call that was refused
    // above into an accepted one.
    EXPECT_FALSE(error("hero/use_free_equip_hero_preset", {{"preset_slot_id", "2"}}).isPresent());
    EXPECT_EQ(records("hero")["1"]["preset_slot_id"], 2);
}

} // namespace
} // namespace veldrane::sandbox
