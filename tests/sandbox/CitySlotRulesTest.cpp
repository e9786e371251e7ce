/*
 * Checks, through a running game server with the sample content, how city plots are repaired,
 * opened and cleared. The fixture adds its own "test/" actions to the rules, builds the server
 * from those rules and opens one session, which call() puts into each request. A test brings the
 * city into some state with the test actions, sends a client request, and reads the answer's error
 * and the saved records of player 1. Work that is due is finished when a request comes in, so a
 * test that moves `now` must send one before it reads the effect.
 */
#include "platform/app/Process.h"
#include "sandbox/game/GameServer.h"
#include "sandbox/rules/AllRules.h"
#include "sandbox/rules/CityRules.h"
#include "sandbox/rules/Inventory.h"
#include "support/TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

namespace veldrane::sandbox {
namespace {

constexpr int kRuinSlot = 39;
constexpr int kRuinId = 35;
constexpr int kWatchpostId = 36;

/// One client of the sample kingdom, whose city starts with the ruined watchpost and two closed extra town plots.
class CitySlotRulesTest : public testing::Test {
protected:
    CitySlotRulesTest() {
        // Each call first finishes what is due, as the kingdom's tick does.
        rules.actions["test/tick"] = [](Call&) { return Value(); };
        // Writes the building record straight into the slot, so no cost, build time or requirement
        // stands in a test's way. Without a "level" the building stands at level 1.
        rules.actions["test/build_on"] = [](Call& call) {
            const Value level = call.params["level"] ? call.params["level"] : Value(1);
            call.player.set("building", kCityKey + "." + call.text("slot"),
                            {{"building_id", call.integer("kind")}, {"level", Value(level).integer()}});
            return Value();
        };
        // Charges the whole present balance and then credits the wanted amount, so the result does
        // not depend on what the city held: from 499, asking for 600 takes 499 and adds 600.
        rules.actions["test/set_balance"] = [](Call& call) {
            const std::string currency = call.text("currency");
            charge(call, {{currency, balanceOf(call, currency)}});
            credit(call, {{currency, call.integer("amount")}});
            return Value();
        };
        rules.actions["test/balance"] = [](Call& call) { return Value(balanceOf(call, call.text("uid"))); };
        rules.actions["test/give"] = [](Call& call) {
            // A test may take items away: its count has a sign, as no client's may.
            giveItems(call, call.text("item"), call.json("count").number());
            return Value();
        };
        rules.actions["test/allow_plots"] = [](Call& call) {
            // Both features are switched off first, so at most the named one is on afterwards; an
            // empty name leaves both off.
            for (const char* feature : {"NewBuildingPlot1Feature", "NewBuildingPlot2Feature"})
                call.player.set("GameFeatureCohort", "Global", {{feature, false}});
            if (const std::string feature = call.text("feature"); !feature.empty())
                call.player.set("GameFeatureCohort", "Global", {{feature, call.now}});
            return Value();
        };
        server.emplace(state.path(), content, rules, "wss://127.0.0.1/realtime");
        server->useClock([this] { return now; });
        server->controlKingdom({.seed = 1, .botCount = 0, .paused = true});
        session = server->startSession("one")["session"]["key"].text();
    }

    Value call(const std::string& action, Value params = Value::map()) {
        params.set("_session", session);
        return server->call(action, params);
    }
    // The first message is the answer to the request; one that succeeds reads as an empty error.
    static std::string errorOf(const Value& messages) { return messages.at(0)["content"]["error"].text(); }
    Value ruin() { return server->savedPlayer(1)["records"]["building"][kCityKey + "." + std::to_string(kRuinSlot)]; }
    // A repair is an ordinary upgrade request for slot 39, so the same helper upgrades the
    // watchpost once that stands there.
    Value repair() { return call("city/upgrade", {{"slot_id", kRuinSlot}}); }

    double now = 1'800'000'000.0;
    // Members are destroyed in reverse order, so the server goes before the rules, the content and
    // the directory it was built from. The server is optional because it is built only after the
    // constructor has added the test actions to the rules.
    TemporaryDirectory state;
    ContentServer content{platform::findInstallDirectory() + "/content/game"};
    Rules rules = allRules();
    std::optional<GameServer> server;
    std::string session;
};

TEST_F(CitySlotRulesTest, ARuinIsRepairedAtItsOwnLevelIntoTheKindThatItNames) {
    ASSERT_EQ(ruin()["building_id"], kRuinId) << "the city starts with its ruin";

    EXPECT_EQ(errorOf(repair()), "");
    EXPECT_EQ(ruin()["action"], "upgrade");
    EXPECT_EQ(ruin()["level"], 1) << "a repair raises no level";
    EXPECT_EQ(ruin()["ends"].number(), now + 60);
    EXPECT_EQ(errorOf(call("city/cancel", {{"slot_id", kRuinSlot}})), "") << "its refund is of the level it stands at";
    EXPECT_FALSE(ruin()["action"].truthy());

    EXPECT_EQ(errorOf(repair()), "");
    // One second past the 60 that the repair takes; the tick is then the request that finishes it.
    now += 61;
    call("test/tick");
    EXPECT_EQ(ruin()["building_id"], kWatchpostId);
    EXPECT_EQ(ruin()["level"], 1);
    EXPECT_FALSE(ruin()["action"].truthy());
}

TEST_F(CitySlotRulesTest, ARepairIsRefusedWhereTheCityHasNoRoomForWhatTheRuinBecomes) {
    // One watchpost in slot 12 already fills the city's limit for that kind. The limit is judged
    // on id 36, which the ruin would turn into, and not on the ruin's own id 35.
    call("test/build_on", {{"slot", "12"}, {"kind", kWatchpostId}});
    EXPECT_EQ(errorOf(repair()), "building_error_limit");
    EXPECT_EQ(ruin()["building_id"], kRuinId);
    EXPECT_FALSE(ruin()["action"].truthy());
}

TEST_F(CitySlotRulesTest, AnExtraPlotThatWaitsForTheStrongholdOpensOnlyOnceItStandsAtThatLevel) {
    call("test/give", {{"item", "pi_hephaestus_shovel"}, {"count", 1}});
    // The shovel is there, so the refusal is about the Stronghold, which still stands at level 1.
    // With level 2 written into slot 1 the same request goes through.
    EXPECT_EQ(errorOf(call("inventory/unlock_city_slot", {{"slot_id", 20}})), "building_error_requirements");
    EXPECT_FALSE(server->savedPlayer(1)["records"]["ExtraBuildingSlot"][kCityKey + ".20"].isPresent());

    call("test/build_on", {{"slot", "1"}, {"kind", 1}, {"level", 2}});
    EXPECT_EQ(errorOf(call("inventory/unlock_city_slot", {{"slot_id", 20}})), "");
    EXPECT_TRUE(server->savedPlayer(1)["records"]["ExtraBuildingSlot"][kCityKey + ".20"].isPresent());
}

/// The town opens as many regular extra plots as the feature that is on allows, as the client offers them: none with
/// no such feature, and no second one where one is allowed, whatever the player holds.
TEST_F(CitySlotRulesTest, TheTownOpensNoMoreExtraPlotsThanItsFeatureAllows) {
    const auto unlock = [&](int slot) { return errorOf(call("inventory/unlock_city_slot", {{"slot_id", slot}})); };
    const auto opened = [&](int slot) {
        return server->savedPlayer(1)["records"]["ExtraBuildingSlot"][kCityKey + "." + std::to_string(slot)]
            .isPresent();
    };
    call("test/give", {{"item", "pi_hephaestus_shovel"}, {"count", 2}});
    // Slot 20 opens at the end of this test with nothing more given or built, so its earlier
    // refusal comes from the allowance and not from missing shovels or a low Stronghold.
    call("test/build_on", {{"slot", "1"}, {"kind", 1}, {"level", 2}});

    call("test/allow_plots", {{"feature", ""}});
    EXPECT_EQ(unlock(19), "building_error_locked_slot") << "no feature allows a plot";
    EXPECT_FALSE(opened(19));

    call("test/allow_plots", {{"feature", "NewBuildingPlot1Feature"}});
    EXPECT_EQ(unlock(19), "");
    EXPECT_TRUE(opened(19));
    EXPECT_EQ(unlock(20), "building_error_locked_slot") << "the one plot allowed is open";
    EXPECT_FALSE(opened(20));

    call("test/allow_plots", {{"feature", "NewBuildingPlot2Feature"}});
    EXPECT_EQ(unlock(20), "");
    EXPECT_TRUE(opened(20));
}

/// The town plot that waits for the Stronghold is a special one: opened first, it leaves the one regular plot that
/// the feature allows to be opened still.
TEST_F(CitySlotRulesTest, APlotThatWaitsForABuildingIsFiledSpecialAndLeavesTheRegularAllowance) {
    const auto unlock = [&](int slot) { return errorOf(call("inventory/unlock_city_slot", {{"slot_id", slot}})); };
    const auto typeOf = [&](int slot) {
        return server->savedPlayer(1)["records"]["ExtraBuildingSlot"][kCityKey + "." + std::to_string(slot)]["type"];
    };
    call("test/give", {{"item", "pi_hephaestus_shovel"}, {"count", 2}});
    call("test/build_on", {{"slot", "1"}, {"kind", 1}, {"level", 2}});
    call("test/allow_plots", {{"feature", "NewBuildingPlot1Feature"}});

    // The order matters. Under the same one-plot feature the test above opens slot 19 first and
    // then has slot 20 refused; here slot 20 goes first, is filed as type 1 and does not use up
    // the allowance.
    EXPECT_EQ(unlock(20), "");
    EXPECT_EQ(typeOf(20), 1);
    EXPECT_EQ(unlock(19), "");
    EXPECT_EQ(typeOf(19), 0);
    // Field plots are outside the town's allowance: slot 19 has used up the one regular plot, yet
    // slot 30 still opens, and as type 0.
    EXPECT_EQ(unlock(30), "") << "a field plot with items of its own";
    EXPECT_EQ(typeOf(30), 0);
}

TEST_F(CitySlotRulesTest, AFieldPlotWithItemsOfItsOwnTakesAllOfThemAndTheNextPlotStillCountsIt) {
    // Every player starts with one shovel and one sickle; the far field plot takes one of each.
    const auto count = [&](int itemId) {
        return server->savedPlayer(1)["records"]["EmpireInventory"][std::to_string(itemId)]["item_count"].number();
    };
    const auto opened = [&](int slot) {
        return server->savedPlayer(1)["records"]["ExtraBuildingSlot"][kCityKey + "." + std::to_string(slot)]
            .isPresent();
    };
    const auto unlock = [&](int slot) { return errorOf(call("inventory/unlock_city_slot", {{"slot_id", slot}})); };
    // The starting sickle is taken away, 1 - 1 = 0, while the starting shovel stays, so just one
    // of the two items is missing.
    call("test/give", {{"item", "pi_hephaestus_sickle"}, {"count", -1}});
    EXPECT_EQ(unlock(30), "userinventorycontroller_not_enough_items");
    EXPECT_FALSE(opened(30));
    EXPECT_EQ(count(501), 1) << "nothing is taken while one of them is missing";

    call("test/give", {{"item", "pi_hephaestus_sickle"}, {"count", 1}});
    EXPECT_EQ(unlock(30), "");
    EXPECT_TRUE(opened(30));
    EXPECT_EQ(count(501), 0);
    EXPECT_EQ(count(502), 0);

    // The other field plot is the second in the fields, and takes the second plot's two sickles.
    call("test/give", {{"item", "pi_hephaestus_sickle"}, {"count", 1}});
    // One sickle is one short of two. The refusal keeps it, so one more makes up the two that the
    // plot takes, and the count ends at 0.
    EXPECT_EQ(unlock(29), "userinventorycontroller_not_enough_items");
    call("test/give", {{"item", "pi_hephaestus_sickle"}, {"count", 1}});
    EXPECT_EQ(unlock(29), "");
    EXPECT_TRUE(opened(29));
    EXPECT_EQ(count(502), 0);
}

/// The rockfall goes once the Stronghold stands at its level and the wood is there, and takes the wood.
TEST_F(CitySlotRulesTest, TheRockfallIsClearedOnlyWithTheStrongholdItWaitsForAndItsWood) {
    const auto rocks = [&] { return server->savedPlayer(1)["records"]["building"][kCityKey + ".92"]; };
    const auto clear = [&](const Value& slot) { return errorOf(call("city/clear_city_object", {{"slot", slot}})); };
    const auto wood = [&] { return call("test/balance", {{"uid", "cur_wood"}}).at(0)["content"]["data"].number(); };
    ASSERT_EQ(rocks()["building_id"], 92) << "the city starts with its rockfall";
    // 499 is one short of the 500 that the clearing takes. At first the Stronghold is too low as
    // well, and the answer names that, so the level is checked before the wood.
    call("test/set_balance", {{"currency", "cur_wood"}, {"amount", 499}});

    EXPECT_EQ(clear(92), "building_error_requirements") << "the stronghold stands at level 1";
    call("test/build_on", {{"slot", "1"}, {"kind", 1}, {"level", 2}});
    EXPECT_EQ(clear(92), "not_enough_resources");
    EXPECT_EQ(clear(1), "building_error_fixed") << "the stronghold is no obstacle";
    EXPECT_EQ(clear(93), "building_error_empty_slot");
    EXPECT_EQ(rocks()["building_id"], 92);
    EXPECT_EQ(wood(), 499) << "a refusal takes nothing";

    call("test/set_balance", {{"currency", "cur_wood"}, {"amount", 600}});
    EXPECT_EQ(clear(92), "");
    EXPECT_EQ(rocks()["building_id"], 0);
    EXPECT_EQ(rocks()["level"], 0);
    EXPECT_EQ(wood(), 100);
}

/// The watchpost's third level takes a stone column and asks for devotion, which it leaves in the city.
TEST_F(CitySlotRulesTest, TheWatchpostsThirdLevelTakesItsColumnAndOnlyAsksForDevotion) {
    call("test/build_on", {{"slot", "1"}, {"kind", 1}, {"level", 3}});
    // The watchpost is written at level 2 into the ruin's slot, so repair() now asks for level 3.
    // Wood and stone are set high, which leaves the column and the devotion as what is lacking.
    call("test/build_on", {{"slot", std::to_string(kRuinSlot)}, {"kind", kWatchpostId}, {"level", 2}});
    call("test/set_balance", {{"currency", "cur_wood"}, {"amount", 5'000}});
    call("test/set_balance", {{"currency", "cur_stone"}, {"amount", 5'000}});
    const auto columns = [this] { return server->savedPlayer(1)["records"]["EmpireInventory"]["503"]["item_count"]; };

    EXPECT_EQ(errorOf(repair()), "building_error_requirements") << "no column";
    call("test/give", {{"item", "pi_stone_column"}, {"count", 1}});
    call("test/set_balance", {{"currency", "cur_pantheon"}, {"amount", 99}});
    EXPECT_EQ(errorOf(repair()), "building_error_requirements") << "devotion one short";
    EXPECT_EQ(columns().integer(), 1) << "a refused upgrade keeps the column";
    EXPECT_FALSE(ruin()["action"].truthy());

    call("test/set_balance", {{"currency", "cur_pantheon"}, {"amount", 100}});
    EXPECT_EQ(errorOf(repair()), "");
    EXPECT_EQ(ruin()["action"], "upgrade");
    EXPECT_EQ(columns().integer(), 0) << "the work takes the column";
    // The stored amount is the balance times 3600, so 100 devotion is kept as 360,000; the
    // division brings it back and floor drops any fraction.
    EXPECT_EQ(std::floor(server->savedPlayer(1)["records"]["CityResource"]["1.6"]["amount"].number() / 3600), 100)
        << "the devotion stays";
}

} // namespace
} // namespace veldrane::sandbox
