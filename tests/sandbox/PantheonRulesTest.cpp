/*
 * Checks the pantheon's blessings on a game server in the test process, with two clients whose
 * cities can attack each other. Blessings are switched through toggle(), and raid() plays a whole
 * battle and returns the attacker's report, from which the gain in power is read. The price is
 * followed through the devotion balance, which test actions read and lower. These actions must be
 * in the rules before the server is built from them, and time passes only when raid() moves the
 * clock.
 */
#include "base/Json.h"
#include "platform/app/Process.h"
#include "sandbox/game/GameServer.h"
#include "sandbox/rules/AllRules.h"
#include "sandbox/rules/CityRules.h"
#include "sandbox/rules/HostilePolicy.h"
#include "sandbox/rules/WorldLayout.h"
#include "support/TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <optional>

namespace veldrane::sandbox {
namespace {

using namespace WorldLayout;

constexpr int kPantheonSlot = 40;
// These are the toggle ids that requests send and that stand after the dot in the keys of
// CityPantheonToggle.
constexpr int kWarGod = 1;
constexpr int kStormGod = 2;
constexpr int kHearthGoddess = 3;

/// The pantheons of two clients on the sample kingdom, old enough that no new player's shield covers their cities.
class PantheonRulesTest : public testing::Test {
protected:
    PantheonRulesTest() {
        rules.actions["test/age"] = [](Call& call) {
            call.player.set("user", std::to_string(call.player.id()),
                            {{"install_ts", call.now - kNewPlayerShield - 1}});
            return Value();
        };
        // Takes the building out of the first city, so that a test can see the refusal for a
        // missing pantheon.
        rules.actions["test/raze"] = [](Call& call) {
            call.player.remove("building", kCityKey + "." + std::to_string(kPantheonSlot));
            return Value();
        };
        rules.actions["test/balance"] = [](Call& call) { return Value(balanceOf(call, "cur_pantheon")); };
        rules.actions["test/devotion"] = [](Call& call) {
            // Lowers the balance to the amount asked by charging the difference: with 1000 held
            // and 50 to be left, 950 is charged.
            charge(call, {{"cur_pantheon", balanceOf(call, "cur_pantheon") - call.integer("left")}});
            return Value();
        };
        server.emplace(state.path(), content, rules, "wss://127.0.0.1/realtime");
        server->useClock([this] { return now; });
        server->controlKingdom({.seed = 1, .botCount = 4, .paused = true, .developerRequests = true});
        // The first login becomes player 1 and the second player 2; raid() and the record reads
        // rely on this.
        one = logIn("one");
        two = logIn("two");
        for (const std::string& session : {one, two})
            call(session, "test/age");
    }

    std::string logIn(const std::string& name) {
        const Value started = server->startSession(tokens[name]);
        tokens[name] = started["token"].text();
        return started["session"]["key"].text();
    }
    Value call(const std::string& session, const std::string& action, Value params = Value::map()) {
        params.set("_session", session);
        return server->call(action, params);
    }
    // Returns the error text of a pantheon request, which is empty when the switch was made.
    std::string toggle(const std::string& session, const std::string& action, int toggleId) {
        return call(session, "pantheon/" + action, {{"toggle_id", toggleId}}).at(0)["content"]["error"].text();
    }
    Value records(int id, const std::string& classKey) { return server->savedPlayer(id)["records"][classKey]; }
    bool active(int player, int toggleId) {
        return records(player, "CityPantheonToggle")["1." + std::to_string(toggleId)]["active"].number() == 1;
    }
    double devotion(const std::string& session) {
        return call(session, "test/balance").at(0)["content"]["data"].number();
    }
    Place cityOf(int id) {
        const Value map = records(id, "city")["1"]["map"];
        return {map["province_id"].integer(), map["chunk_id"].integer(), map["tile_id"].integer()};
    }
    /// Sends all of the player's idle swordsmen against the other client's city and plays the battle; the
    /// attacker's report.
    Value raid(const std::string& session, int target) {
        const Place place = cityOf(target);
        const double swordsmen = records(session == one ? 1 : 2, "city_unit")["1.1"]["unit_count"].number();
        const Value sent = call(session, "march/attack",
                                {{"province_id", place.province},
                                 {"chunk_id", place.chunk},
                                 {"tile_id", place.tile},
                                 {"troops", json::encode(Value{{"1", swordsmen}})}});
        // This is an EXPECT because the fatal ASSERT macros cannot be used in a function that
        // returns a value.
        EXPECT_EQ(sent.at(0)["content"]["error"].text(), "");
        const int attacker = session == one ? 1 : 2;
        const std::string army = "1." + sent.at(0)["content"]["data"].text();
        // The march has to arrive before the tick, as the tick is what plays the battle.
        now = records(attacker, "army")[army]["dest_time"].number();
        server->tick();
        // Asks for a single message and takes it as the report of the battle just played, so it is
        // read before anything else happens to the player.
        const Value box = call(session, "email/get_message_set", {{"mailbox_id", 2}, {"limit", 1}});
        const Value report =
            json::decode(box.at(0)["content"]["data"]["message_list"].at(0)["attachments"].at(0)["payload"].text())
                .value_or(Value());
        // The survivors come home before the next raid.
        now = records(attacker, "army")[army]["dest_time"].number();
        call(session, "city/noop");
        return report;
    }

    double now = 1'800'000'000.0;
    TemporaryDirectory state;
    ContentServer content{platform::findInstallDirectory() + "/content/game"};
    Rules rules = allRules();
    std::optional<GameServer> server;
    std::map<std::string, std::string> tokens;
    std::string one, two;
};

TEST_F(PantheonRulesTest, ABlessingIsCalledOnOnlyWhereThePantheonStandsAndHoldsIt) {
    ASSERT_EQ(records(1, "building")["1." + std::to_string(kPantheonSlot)]["level"].integer(), 1)
        << "each new city is given its pantheon";
    call(one, "test/raze");
    EXPECT_EQ(toggle(one, "activate_toggle", kWarGod), "pantheon_not_built");
    // The building comes back at its first level, which the refusals below depend on: the storm
    // god needs the second level, and one blessing is held at a time.
    call(one, "city/grant_building_from_slot", {{"slot_id", kPantheonSlot}});
    EXPECT_EQ(toggle(one, "activate_toggle", kStormGod), "pantheon_requirements_unmet")
        << "the storm god comes with the pantheon's second level";
    EXPECT_EQ(toggle(one, "deactivate_toggle", kWarGod), "pantheon_not_active");
    EXPECT_EQ(toggle(one, "activate_toggle", kWarGod), "");
    EXPECT_TRUE(active(1, kWarGod));
    EXPECT_EQ(toggle(one, "activate_toggle", kWarGod), "pantheon_already_active");
    EXPECT_EQ(toggle(one, "activate_toggle", kHearthGoddess), "pantheon_too_many_active")
        << "the first level holds one blessing at once";
    // This frees the one place, so the later refusal of the hearth goddess is for devotion and not
    // for too many blessings.
    EXPECT_EQ(toggle(one, "deactivate_toggle", kWarGod), "");
    EXPECT_FALSE(active(1, kWarGod));
    EXPECT_FALSE(active(2, kWarGod)) << "each city keeps its own";

    // Fifty is less than the hundred that one battle costs, so the blessing cannot be called on at
    // all.
    call(one, "test/devotion", {{"left", 50}});
    EXPECT_EQ(toggle(one, "activate_toggle", kHearthGoddess), "pantheon_not_enough_devotion")
        << "one battle of the hearth goddess takes a hundred";
    EXPECT_FALSE(active(1, kHearthGoddess));
    // The switch names the blessing by its uid and not its number, and works although the balance
    // still stands at 50.
    EXPECT_EQ(call(one, "pantheon/debug_activate_toggle", {{"toggle_uid", "toggle_hearth_god"}})
                  .at(0)["content"]["error"]
                  .text(),
              "")
        << "the developer's switch asks no price";
    EXPECT_TRUE(active(1, kHearthGoddess));
}

TEST_F(PantheonRulesTest, EachSidesBlessingRaisesItsPowerForItsTitheAndOneUnpaidIsReleased) {
    ASSERT_EQ(toggle(one, "activate_toggle", kWarGod), "");
    ASSERT_EQ(toggle(two, "activate_toggle", kHearthGoddess), "");
    // The troops and both balances are read before the raid, since the battle changes them.
    const double swordsmen = records(1, "city_unit")["1.1"]["unit_count"].number();
    const double mine = devotion(one), theirs = devotion(two);

    const Value report = raid(one, 2);
    // Falls back to 1 if the sheet has no such unit or the unit has no power of its own.
    double unitPower = 1;
    for (const Value unit : content.sheet("Unit").items())
        if (unit["id"].integer() == 1)
            unitPower = unit["power"].number(1);
    const double power = swordsmen * unitPower;
    // The two shares are added, not multiplied: 1 + 0.10 + 0.05 = 1.15, where 1.10 times 1.05
    // would give 1.155. A plain power of 100 is therefore reported as 115.
    EXPECT_DOUBLE_EQ(report["attacker"]["power"].number(), power * 1.15)
        << "the war god's tenth, raised by the pantheon's fervour of the war god by five hundredths";
    // The attacker pays by the number of troops sent, so 100 swordsmen cost 100 devotion. The
    // defender's price is fixed.
    EXPECT_EQ(devotion(one), mine - swordsmen) << "one devotion a troop";
    EXPECT_EQ(devotion(two), theirs - 100) << "a hundred for the defence, however many defend";
    EXPECT_TRUE(active(1, kWarGod));

    // A city without the tithe fights unblessed, and its blessing is released.
    call(two, "test/devotion", {{"left", 10}});
    // The defender now holds 10 against a price of 100. The blessing is released and the 10 stay,
    // as no part payment is taken.
    raid(one, 2);
    EXPECT_FALSE(active(2, kHearthGoddess));
    EXPECT_EQ(devotion(two), 10) << "nothing is taken of what cannot pay";
}

} // namespace
} // namespace veldrane::sandbox
