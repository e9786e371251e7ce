/*
 * Checks the course of a city's invasion: a siege that can be broken, camps that appear when the
 * time comes, and the end once the last camp is cleared. The city's `next_invasion_ts` carries the
 * state: a future time is a siege, a time that has come lets the invaders in at the next call, and
 * 0 means none is due. The fixture adds actions of its own to the rules, so tests can set that
 * time, put up buildings or just let the server catch up. The clock is the `now` member.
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

// An invader's camp is stored as a building with this id, so camps are found among the city's
// buildings.
constexpr int kCampId = 34;

/// One client of the sample kingdom, whose invasion time the test sets.
class CityInvasionRulesTest : public testing::Test {
protected:
    CityInvasionRulesTest() {
        // Each call first finishes what is due, as the kingdom's tick does.
        rules.actions["test/tick"] = [](Call&) { return Value(); };
        // Writes the time as given, past or future, with no check. The invasion itself is left to
        // a later call, such as the tick.
        rules.actions["test/invade_at"] = [](Call& call) {
            call.player.set("city", kCityKey, {{"next_invasion_ts", call.json("ts")}});
            return Value();
        };
        rules.actions["test/build_on"] = [](Call& call) {
            call.player.set("building", kCityKey + "." + call.text("slot"),
                            {{"building_id", call.integer("kind")}, {"level", 1}});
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
    static std::string errorOf(const Value& messages) { return messages.at(0)["content"]["error"].text(); }
    Value city() { return server->savedPlayer(1)["records"]["city"][kCityKey]; }
    // Picks out the slots that hold a camp. A building key such as "1.18" loses its first two
    // characters and gives 18, which holds only while the city's key is one character long.
    std::vector<int> camps() {
        std::vector<int> slots;
        for (const auto& [key, building] : server->savedPlayer(1)["records"]["building"].fields()) {
            if (building["building_id"] == kCampId)
                slots.push_back(std::stoi(std::string(Value(key).view()).substr(2)));
        }
        return slots;
    }

    double now = 1'800'000'000.0;
    TemporaryDirectory state;
    ContentServer content{platform::findInstallDirectory() + "/content/game"};
    Rules rules = allRules();
    std::optional<GameServer> server;
    std::string session;
};

TEST_F(CityInvasionRulesTest, ASiegeMayBeBrokenOnlyBeforeTheInvadersBreakIn) {
    EXPECT_EQ(errorOf(call("city_invasion/break_free")), "invasion_error_not_besieged") << "no siege at all";

    call("test/invade_at", {{"ts", now + 600}});
    EXPECT_EQ(errorOf(call("city_invasion/break_free")), "");
    EXPECT_EQ(city()["next_invasion_ts"], 0);
    // 700 seconds go beyond the 600 set above, so an unbroken siege would have let the invaders in
    // by this tick.
    now += 700;
    call("test/tick");
    EXPECT_TRUE(camps().empty()) << "the broken siege brings no invaders";

    // A time one second in the past is already due, so the tick brings the invaders in, here to
    // two plots.
    call("test/invade_at", {{"ts", now - 1}});
    call("test/tick");
    EXPECT_EQ(camps().size(), 2u);
    EXPECT_EQ(errorOf(call("city_invasion/break_free")), "invasion_error_not_besieged") << "they are inside";
}

TEST_F(CityInvasionRulesTest, InvadersCampOnOpenTownPlotsAndTheLastOneDrivenOutEndsTheInvasion) {
    // Every town plot but one is built on: the invaders take only that one.
    for (int slot = 11; slot <= 17; ++slot)
        call("test/build_on", {{"slot", std::to_string(slot)}, {"kind", 7}});
    // A time equal to `now` counts as due.
    call("test/invade_at", {{"ts", now}});
    call("test/tick");
    // With plots 11 to 17 built on, only 18 is open, so one camp appears where the other test had
    // two.
    ASSERT_EQ(camps(), std::vector<int>{18});
    EXPECT_TRUE(city()["invaded"].truthy());

    EXPECT_EQ(errorOf(call("city_invasion/clear_invaded_slot", {{"slot_id", "11"}})), "invasion_error_no_invader")
        << "a plot of the city's own";
    EXPECT_EQ(errorOf(call("city_invasion/clear_invaded_slot", {{"slot_id", "18"}})), "");
    EXPECT_TRUE(camps().empty());
    // Clearing the only camp ends the invasion as a whole: the time goes back to 0 and the invaded
    // mark is dropped. A second clearing of the same slot is then refused.
    EXPECT_EQ(city()["next_invasion_ts"], 0);
    EXPECT_FALSE(city()["invaded"].truthy());
    EXPECT_EQ(errorOf(call("city_invasion/clear_invaded_slot", {{"slot_id", "18"}})), "invasion_error_no_invader");

    // With every plot built on, the city holds and the invasion is over.
    call("test/build_on", {{"slot", "18"}, {"kind", 7}});
    call("test/invade_at", {{"ts", now}});
    call("test/tick");
    EXPECT_TRUE(camps().empty());
    // No camp was placed, yet the time is still reset, so the same invasion does not come due
    // again at the next call.
    EXPECT_EQ(city()["next_invasion_ts"], 0);
}

} // namespace
} // namespace veldrane::sandbox
