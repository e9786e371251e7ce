/*
 * Runs a real game server in the test process and plays missile actions on it as two logged-in
 * clients. A request goes through call() with a session key, its answer is read with errorOf() and
 * dataOf(), and its lasting effect is read from the saved player or from a map tile. Time stands
 * still unless a test assigns now, which the server reads through its clock, so a landing is
 * played by setting now to the flight's dest_time and then ticking the server. A launch needs a
 * prepared and ready missile in the silo's slot, and a strike leaves a cooldown there.
 */
#include "base/Json.h"
#include "game/military/marches/maths/MarchMaths.h"
#include "platform/app/Process.h"
#include "sandbox/game/GameServer.h"
#include "sandbox/rules/AllRules.h"
#include "sandbox/rules/HostilePolicy.h"
#include "sandbox/rules/WorldLayout.h"
#include "support/TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>

namespace veldrane::sandbox {
namespace {

using namespace WorldLayout;

// This is the city's building slot where the silo stands. The missile actions use the same
// parameter name, slot_id, for the silo's own slot, which is 1 in these tests.
constexpr int kSiloSlot = 33;

/// The silo of the first of two clients on the sample kingdom, with the clock in the test's hand.
class MissileRulesTest : public testing::Test {
protected:
    // The body runs in a needed order: the extra action goes into rules before the server is built
    // from them, and the clock is set before anyone logs in.
    MissileRulesTest() {
        // The caller's first start lies long enough ago that no new player's shield covers its city.
        rules.actions["test/age"] = [](Call& call) {
            // The stored start lies one second further back than the shield's length, so the
            // shield has run out by the narrowest whole second.
            call.player.set("user", std::to_string(call.player.id()),
                            {{"install_ts", call.now - kNewPlayerShield - 1}});
            return Value();
        };
        server.emplace(state.path(), content, rules, "wss://127.0.0.1/realtime");
        // The lambda captures the fixture and reads now at each query, so a plain assignment to
        // now moves the server's time.
        server->useClock([this] { return now; });
        // The tests skip the waits as the developer tools do.
        server->controlKingdom({.seed = 1, .botCount = 4, .paused = true, .developerRequests = true});
        // The order of the logins matters: the tests read the first client's records under player
        // id 1 and the second's under id 2.
        one = logIn("one");
        two = logIn("two");
        // Only the second client is aged, since its city is the one aimed at. Only the first is
        // given a silo, which lets a later test expect missile_no_silo from the second.
        call(two, "test/age");
        call(one, "city/grant_building_from_slot", {{"slot_id", kSiloSlot}});
    }

    // The token handed back is kept under the name, so a second login with the same name would
    // present it again instead of the new entry that the map creates at first use.
    std::string logIn(const std::string& name) {
        const Value started = server->startSession(tokens[name]);
        tokens[name] = started["token"].text();
        return started["session"]["key"].text();
    }
    // Adds the session key to the parameters and returns the server's list of messages. The
    // helpers below read the first message of that list, and an empty error text there means that
    // the request was accepted.
    Value call(const std::string& session, const std::string& action, Value params = Value::map()) {
        params.set("_session", session);
        return server->call(action, params);
    }
    static Value dataOf(const Value& messages) { return messages.at(0)["content"]["data"]; }
    static std::string errorOf(const Value& messages) { return messages.at(0)["content"]["error"].text(); }
    // Asks the server for the saved player at each call, so a value to be compared across a step
    // must be stored before that step.
    Value records(int id, const std::string& classKey) { return server->savedPlayer(id)["records"][classKey]; }
    Place cityOf(int id) {
        const Value map = records(id, "city")["1"]["map"];
        return {map["province_id"].integer(), map["chunk_id"].integer(), map["tile_id"].integer()};
    }
    // Adds the three coordinates to parameters that may already hold others, such as slot_id.
    static Value at(const Place& place, Value params = Value::map()) {
        params.set("province_id", place.province);
        params.set("chunk_id", place.chunk);
        params.set("tile_id", place.tile);
        return params;
    }
    // The province takes no part in the sum, so the result has meaning only for two places in the
    // same province.
    double tilesBetween(const Place& a, const Place& b) {
        return MarchMaths::TileDistance(MarchMaths::GridOf(a.chunk, a.tile, 3, 16, 16),
                                        MarchMaths::GridOf(b.chunk, b.tile, 3, 16, 16));
    }
    /// The tile of the home province nearest the first client's city that passes the test.
    Value nearestTile(const std::function<bool(const Value&)>& test) {
        Value chunks = Value::list();
        // Chunk ids count from 1, so the last id equals the number of chunks and the loop includes
        // it.
        for (int chunk = 1; chunk <= kChunkColumns * kChunkRows; ++chunk)
            chunks.push(Value{{"p", cityOf(1).province}, {"c", chunk}});
        const Value answer = dataOf(call(one, "map/get_overlay_info", {{"chunks", json::encode(chunks)}}));
        // Stays absent until a tile passes, and the test for that comes before the distances so
        // that placeOf() is not asked about an absent tile. Of two tiles equally near, the first
        // found is kept. Callers must check for an absent result when nothing may match.
        Value nearest;
        for (const Value chunk : answer["chunks"].items())
            for (const Value tile : chunk["tiles"].items())
                if (test(tile) && (!nearest.isPresent() ||
                                   tilesBetween(cityOf(1), placeOf(tile)) < tilesBetween(cityOf(1), placeOf(nearest))))
                    nearest = tile;
        return nearest;
    }
    static Place placeOf(const Value& tile) {
        return {tile["province_id"].integer(), tile["chunk_id"].integer(), tile["tile_id"].integer()};
    }
    // The object id is compared together with the overlay kind, so a tile of another kind with the
    // same number does not match. The id is captured by value because the returned function
    // outlives this call.
    static std::function<bool(const Value&)> creature(int objectId) {
        return [objectId](const Value& tile) {
            return tile["overlay"].integer() == static_cast<int>(Overlay::Creature) &&
                   tile["object_id"].integer() == objectId;
        };
    }
    Value tileAt(const Place& place) { return dataOf(call(one, "map/get_map_tile_info", at(place))); }
    // Leaves a strike missile ready in slot 1 by letting its preparation run out. A failed
    // assertion here ends just this helper, so the caller still has to check the missile's state
    // or the launch's answer.
    void readyTheSilo() {
        ASSERT_EQ(errorOf(call(one, "missile/prepare", {{"slot_id", 1}, {"missile_id", 1}})), "");
        now += 61;
        // The extra call lets the server settle what has fallen due for the player before the test
        // reads the saved records.
        call(one, "city/noop");
    }

    // The server is declared after the clock value, the directory, the content and the rules, and
    // members are destroyed in reverse order, so these outlive it.
    double now = 1'800'000'000.0;
    TemporaryDirectory state;
    ContentServer content{platform::findInstallDirectory() + "/content/game"};
    Rules rules = allRules();
    std::optional<GameServer> server;
    std::map<std::string, std::string> tokens;
    std::string one, two;
};

TEST_F(MissileRulesTest, APreparedMissileFliesByTheMarchMathsStrikesAndRests) {
    readyTheSilo();
    // In this record state 1 is a missile ready to launch, and state 2, checked after the launch,
    // is one in flight.
    ASSERT_EQ(records(1, "EmpireMissile")["1"]["state"].integer(), 1);
    const Place target = cityOf(2);
    const Place home = cityOf(1);
    ASSERT_LE(tilesBetween(home, target), 40) << "the sample places the two clients within range";
    const Value sent = call(one, "missile/launch", at(target, {{"slot_id", 1}}));
    ASSERT_EQ(errorOf(sent), "");
    // A flight is kept among the player's armies, under the city's number, a dot and the id that
    // the launch answered with.
    const Value flight = records(1, "army")["1." + dataOf(sent).text()];
    EXPECT_EQ(flight["type"], "missile");
    EXPECT_EQ(flight["type_data"].integer(), 1);
    // That is three seconds a tile, rounded up to a whole second: 10 tiles take 30 seconds, and
    // 10.5 tiles give 31.5, so 32.
    EXPECT_EQ(flight["dest_time"].number() - now, std::ceil(tilesBetween(home, target) * 150 / 50));
    EXPECT_EQ(records(1, "EmpireMissile")["1"]["state"].integer(), 2);

    const double idleBefore = records(2, "city_unit")["1.1"]["unit_count"].number();
    // The clock stands exactly on the arrival time, so this also checks that a missile lands at
    // that second and not after it.
    now = flight["dest_time"].number();
    // It comes down on the kingdom's tick, whether or not its launcher makes a call.
    server->tick();
    EXPECT_FALSE(records(1, "EmpireMissile")["1"].isPresent());
    // The rest counts from the landing, as now still equals dest_time: 120 seconds less a quarter
    // is 90.
    EXPECT_EQ(records(1, "EmpireMissileCooldown")["1"]["end_ts"].number(), now + 90)
        << "the silo's first level takes a quarter off the strike missile's two minutes of rest";
    EXPECT_FALSE(records(1, "army")["1." + dataOf(sent).text()].isPresent());
    EXPECT_LT(records(2, "city_unit")["1.1"]["unit_count"].number(), idleBefore);

    EXPECT_EQ(errorOf(call(one, "missile/prepare", {{"slot_id", 1}, {"missile_id", 1}})), "missile_slot_on_cooldown");
    // Ending the cooldown by request frees the slot while the clock stands still, so the next
    // prepare succeeds for that reason alone.
    ASSERT_EQ(errorOf(call(one, "missile/missile_finish_cooldown", {{"slot_id", 1}})), "");
    EXPECT_EQ(errorOf(call(one, "missile/prepare", {{"slot_id", 1}, {"missile_id", 1}})), "");
}

TEST_F(MissileRulesTest, AMissileWhoseTargetMovedAwayStrikesNothingAndBothSidesAreTold) {
    readyTheSilo();
    const Place aimed = cityOf(2);
    const Value sent = call(one, "missile/launch", at(aimed, {{"slot_id", 1}}));
    ASSERT_EQ(errorOf(sent), "");
    const Value flight = records(1, "army")["1." + dataOf(sent).text()];
    // The target's city leaves the tile before the missile comes down.
    ASSERT_EQ(errorOf(call(two, "teleport_inventory/use_random_teleport", {{"item_id", 4106}})), "");
    ASSERT_FALSE(cityOf(2).province == aimed.province && cityOf(2).chunk == aimed.chunk &&
                 cityOf(2).tile == aimed.tile);
    // Taken after the teleport and before the landing, so that any difference found later comes
    // from the missile.
    const Value troopsBefore = records(2, "city_unit");
    now = flight["dest_time"].number();
    server->tick();
    call(one, "city/noop");
    EXPECT_FALSE(records(1, "army")["1." + dataOf(sent).text()].isPresent()) << "the flight is over";
    EXPECT_EQ(json::encode(records(2, "city_unit")), json::encode(troopsBefore)) << "no troops were struck";

    // Gathers the payloads of one report type from a client's mailbox. A payload is JSON text
    // inside the answer, so it needs a decoding of its own; one that cannot be decoded still
    // counts, as an absent value.
    const auto reportsOf = [&](const std::string& session, int type) {
        std::vector<Value> found;
        const Value box = dataOf(call(session, "email/get_message_set", {{"mailbox_id", 2}, {"limit", 50}}));
        for (const Value message : box["message_list"].items())
            for (const Value attachment : message["attachments"].items())
                if (attachment["report_type"].integer() == type)
                    found.push_back(json::decode(attachment["payload"].text()).value_or(Value()));
        return found;
    };
    EXPECT_TRUE(reportsOf(one, 65).empty()) << "no strike to report";
    const std::vector<Value> launched = reportsOf(one, 68);
    const std::vector<Value> warned = reportsOf(two, 68);
    ASSERT_EQ(launched.size(), 1u);
    ASSERT_EQ(warned.size(), 1u);
    // Both sides get a report of the same type, and this flag tells the launcher's copy from the
    // target's.
    EXPECT_TRUE(launched[0]["launched"].truthy());
    EXPECT_FALSE(warned[0]["launched"].truthy());
    for (const Value& payload : {launched[0], warned[0]}) {
        // The report names the tile aimed at, not the one where the city stands now.
        EXPECT_EQ(payload["location"]["tile_id"].integer(), aimed.tile);
        EXPECT_EQ(payload["target_name"], records(2, "empire")["1"]["name"]);
        EXPECT_EQ(payload["launcher_name"], records(1, "empire")["1"]["name"]);
    }
}

TEST_F(MissileRulesTest, TargetsAreRefusedByKindAndAMissileNotReadyDoesNotFly) {
    EXPECT_EQ(errorOf(call(two, "missile/prepare", {{"slot_id", 1}, {"missile_id", 1}})), "missile_no_silo")
        << "a player whose silo is not granted yet prepares nothing";
    EXPECT_FALSE(records(2, "EmpireMissile")["1"].isPresent());
    ASSERT_EQ(errorOf(call(one, "missile/prepare", {{"slot_id", 1}, {"missile_id", 1}})), "");
    EXPECT_EQ(errorOf(call(one, "missile/launch", at(cityOf(2), {{"slot_id", 1}}))), "missile_not_ready");
    EXPECT_EQ(errorOf(call(one, "missile/prepare", {{"slot_id", 1}, {"missile_id", 2}})), "missile_slot_busy");
    // The preparation is over by now, so the next refusal concerns the target, the player's own
    // city, and no longer missile_not_ready.
    now += 61;
    EXPECT_EQ(errorOf(call(one, "missile/launch", at(cityOf(1), {{"slot_id", 1}}))),
              "missile_invalid_target_tile_type");
    ASSERT_EQ(errorOf(call(one, "missile/cancel", {{"slot_id", 1}})), "");
    EXPECT_FALSE(records(1, "EmpireMissile")["1"].isPresent());
    EXPECT_EQ(errorOf(call(one, "missile/cancel", {{"slot_id", 1}})), "missile_not_found");

    // A hunting missile takes only creatures.
    ASSERT_EQ(errorOf(call(one, "missile/prepare", {{"slot_id", 1}, {"missile_id", 2}})), "");
    // Finishes the preparation by request, so the clock need not move.
    ASSERT_EQ(errorOf(call(one, "missile/missile_ready", {{"slot_id", 1}})), "");
    EXPECT_EQ(errorOf(call(one, "missile/launch", at(cityOf(2), {{"slot_id", 1}}))),
              "missile_invalid_target_tile_type");
    ASSERT_EQ(errorOf(call(one, "missile/cancel", {{"slot_id", 1}})), "");

    // A shield breaker spares an alliance-mate's city, as the client's aim does.
    for (const std::string& session : {one, two})
        ASSERT_EQ(errorOf(call(session, "alliance/join_or_apply_alliance_by_tag", {{"tag", "IRW"}})), "");
    ASSERT_EQ(errorOf(call(one, "missile/prepare", {{"slot_id", 1}, {"missile_id", 3}})), "");
    ASSERT_EQ(errorOf(call(one, "missile/missile_ready", {{"slot_id", 1}})), "");
    EXPECT_EQ(errorOf(call(one, "missile/launch", at(cityOf(2), {{"slot_id", 1}}))),
              "missile_invalid_target_tile_type");
    EXPECT_TRUE(records(1, "EmpireMissile")["1"].isPresent()) << "the missile stays in its slot";
}

TEST_F(MissileRulesTest, AHuntingMissileStrikesOnlyTheCreaturesThatTheCityHasLearntToHunt) {
    constexpr int kHunting = 2;
    ASSERT_EQ(errorOf(call(one, "missile/prepare", {{"slot_id", 1}, {"missile_id", kHunting}})), "");
    ASSERT_EQ(errorOf(call(one, "missile/missile_ready", {{"slot_id", 1}})), "");
    // Both creatures are found before anything is launched, and their places stay usable after the
    // wolf's tile changes.
    const Value golem = nearestTile(creature(2));
    const Value wolf = nearestTile(creature(1));
    ASSERT_TRUE(golem.isPresent() && wolf.isPresent());
    ASSERT_LE(tilesBetween(cityOf(1), placeOf(golem)), 30);
    ASSERT_LE(tilesBetween(cityOf(1), placeOf(wolf)), 30);
    // The silo teaches the third level, the wolves'; the golems stand at the seventh.
    EXPECT_EQ(errorOf(call(one, "missile/launch", at(placeOf(golem), {{"slot_id", 1}}))),
              "marchcontroller_attack_creature_research_required");
    EXPECT_EQ(records(1, "EmpireMissile")["1"]["state"].integer(), 1) << "the missile stays ready in its slot";

    // The hunting profile names the wild beasts: a prowler of the market's week, though a wolf by its kind, is not one.
    const Place prowler = placeOf(wolf);
    // The tile's object id is swapped for one launch and then put back, because the accepted
    // launch below needs the wolf there. Both refusals leave the same missile ready for it.
    server->change(1, [&](Call& step) { step.kingdom.set("tile", tileKey(prowler), {{"object_id", 10}}); });
    EXPECT_EQ(errorOf(call(one, "missile/launch", at(prowler, {{"slot_id", 1}}))), "missile_invalid_target_tile_type");
    server->change(1, [&](Call& step) { step.kingdom.set("tile", tileKey(prowler), {{"object_id", 1}}); });

    const Value sent = call(one, "missile/launch", at(placeOf(wolf), {{"slot_id", 1}}));
    ASSERT_EQ(errorOf(sent), "");
    now = records(1, "army")["1." + dataOf(sent).text()]["dest_time"].number();
    server->tick();
    call(one, "city/noop");
    // Its fire, 5000, takes more than the wolf's whole health: the wolf lies down, and is gone a while later.
    const Value struck = tileAt(placeOf(wolf));
    EXPECT_EQ(struck["health"].number(), 0);
    EXPECT_TRUE(struck["death_time"].isPresent());
    EXPECT_TRUE(records(1, "EmpireMissileCooldown")["1"].isPresent());
    // The creature goes in two steps: at the landing its health is 0 and a death time is set, and
    // 70 seconds later the tile no longer has an overlay.
    now += 70;
    server->tick();
    EXPECT_FALSE(tileAt(placeOf(wolf))["overlay"].isPresent());
}

TEST_F(MissileRulesTest, AHuntingMissileInFlightLetsThePlayerRaiseAShieldAndAStrikeMissileDoesNot) {
    constexpr int kShield = 311;
    // A failed assertion inside this lambda leaves the lambda alone, so its callers wrap it in
    // ASSERT_NO_FATAL_FAILURE to stop the test as well.
    const auto launchAt = [&](int missile, const Place& target) {
        ASSERT_EQ(errorOf(call(one, "missile/prepare", {{"slot_id", 1}, {"missile_id", missile}})), "");
        ASSERT_EQ(errorOf(call(one, "missile/missile_ready", {{"slot_id", 1}})), "");
        ASSERT_EQ(errorOf(call(one, "missile/launch", at(target, {{"slot_id", 1}}))), "");
    };
    ASSERT_NO_FATAL_FAILURE(launchAt(1, cityOf(2)));
    EXPECT_EQ(errorOf(call(one, "inventory/use_buff_item", {{"item_id", kShield}, {"buy", true}})),
              "buff_offensive_armies_out")
        << "a missile that strikes a city's troops is out to fight";
    // An hour is far beyond the landing: at three seconds a tile, even 40 tiles take 120 seconds.
    now += 3600;
    server->tick();
    call(one, "city/noop");
    ASSERT_EQ(errorOf(call(one, "missile/missile_finish_cooldown", {{"slot_id", 1}})), "");

    ASSERT_NO_FATAL_FAILURE(launchAt(2, placeOf(nearestTile(creature(1)))));
    EXPECT_EQ(errorOf(call(one, "inventory/use_buff_item", {{"item_id", kShield}, {"buy", true}})), "")
        << "a hunting missile fights no player";
}

TEST_F(MissileRulesTest, OnlyTheSilosOneSlotTakesAMissile) {
    // A negative number is refused as a malformed parameter, while 0, 2 and 1000 are well formed
    // and fail as slots.
    for (const int slot : {0, 2, -1, 1000}) {
        EXPECT_EQ(errorOf(call(one, "missile/prepare", {{"slot_id", slot}, {"missile_id", 1}})),
                  slot < 0 ? "Malformed slot_id param" : "missile_slot_invalid")
            << slot;
        EXPECT_FALSE(records(1, "EmpireMissile")[Key(std::to_string(slot))].isPresent()) << slot;
    }
    // The accepted slot comes last and shows that the refusals above were not due to a missing
    // silo.
    EXPECT_EQ(errorOf(call(one, "missile/prepare", {{"slot_id", 1}, {"missile_id", 1}})), "");
    EXPECT_TRUE(records(1, "EmpireMissile")["1"].isPresent());
}

} // namespace
} // namespace veldrane::sandbox
