/*
 * Lets an extractor produce over simulated hours and checks what each collection pays. The fixture
 * adds two actions to the normal rules, one that places or upgrades the building and one that does
 * nothing, and reads the time from a field that the test moves forward. Collections are compared
 * both in the answer and in the saved energy.
 */
#include "base/Json.h"
#include "platform/app/Process.h"
#include "sandbox/game/GameServer.h"
#include "sandbox/rules/AllRules.h"
#include "sandbox/rules/CityRules.h"
#include "support/TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <optional>

namespace veldrane::sandbox {
namespace {

/// One client whose city the test gives an energy extractor (60 an hour, holding 240; 120 and 480 at level 2).
class ProductionRulesTest : public testing::Test {
protected:
    // The test's own actions are put into the rules before the server is built with them. The
    // building goes into slot 11, where collect looks for it.
    ProductionRulesTest() {
        rules.actions["test/noop"] = [](Call&) { return Value(); };
        rules.actions["test/extractor"] = [](Call& call) {
            call.player.set("building", "1.11", {{"building_id", 24}, {"level", call.integer("level")}});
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
    Value collect() { return call("city/collect_production_item", {{"slot_id", 11}}); }
    // A missing error reads as an empty text, so success is compared with "".
    static std::string errorOf(const Value& messages) { return messages.at(0)["content"]["error"].text(); }
    // The amount that the answer reports; energy below reads the balance actually saved, so the
    // two can be checked against each other.
    static double collected(const Value& messages) {
        return messages.at(0)["content"]["data"]["cur_dark_energy"].number();
    }
    double energy() { return server->savedPlayer(1)["records"]["empire_dungeon"]["1"]["dark_energy_count"].number(); }

    double now = 1'800'000'000.0;
    TemporaryDirectory state;
    ContentServer content{platform::findInstallDirectory() + "/content/game"};
    Rules rules = allRules();
    std::optional<GameServer> server;
    std::string session;
};

TEST_F(ProductionRulesTest, WhatIsMadeIsCollectedAtItsRateUpToItsCapacityAndCarriedIntoANewLevel) {
    EXPECT_EQ(errorOf(collect()), "production_error_nothing_made") << "no extractor stands yet";
    ASSERT_EQ(errorOf(call("test/extractor", {{"level", 1}})), "");
    call("test/noop");
    EXPECT_EQ(errorOf(collect()), "production_error_too_soon");

    // Half an hour at 60 an hour makes 30.
    now += 30 * 60;
    const double before = energy();
    const Value half = collect();
    ASSERT_EQ(errorOf(half), "");
    EXPECT_EQ(collected(half), 30);
    EXPECT_EQ(energy(), before + 30);
    EXPECT_EQ(errorOf(collect()), "production_error_too_soon") << "a minute must pass between two collections";

    // Ten hours would make 600; it holds 240.
    now += 10 * 3600;
    // The cap holds back 600 - 240 = 360, which is lost to the player and not paid at a later
    // collection.
    EXPECT_EQ(collected(collect()), 240);

    // An hour at level 1, then an hour at level 2: 60 carried over and 120 more.
    now += 3600;
    ASSERT_EQ(errorOf(call("test/extractor", {{"level", 2}})), "");
    call("test/noop");
    now += 3600;
    // The hour before the upgrade is valued at the old rate: 60 + 120 = 180. Counting both hours
    // at level 2 would give 240, and dropping the first would give 120.
    EXPECT_EQ(collected(collect()), 180);
}

} // namespace
} // namespace veldrane::sandbox
