/*
 * Drives a whole game server through the calls a client would make and checks what marches do to
 * cities, tiles, stocks, reports and profiles. The fixture builds one server with two logged-in
 * players and a clock that stands still until a test assigns it. A test sends a march with a call,
 * reads the arrival time from the player's saved records, sets the clock to it, and then ticks the
 * server or makes a call as the march's owner so that the arrival is worked out. Results are read
 * from saved records, map answers, the reports mailbox and the events that come with an answer.
 */
#include "base/Json.h"
#include "game/military/marches/maths/MarchMaths.h"
#include "platform/app/Process.h"
#include "sandbox/game/GameServer.h"
#include "sandbox/rules/AllRules.h"
#include "sandbox/rules/CityRules.h"
#include "sandbox/rules/HostilePolicy.h"
#include "sandbox/rules/Marches.h"
#include "sandbox/rules/WorldLayout.h"
#include "support/TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>

namespace veldrane::sandbox {
namespace {

using namespace WorldLayout;

/// Marches on the sample kingdom, with two clients in it and the clock in the test's hand.
class MarchRulesTest : public testing::Test {
protected:
    // The extra "test/..." actions go into the rules before the server is built from them, which
    // is why the server is an optional filled in here and not in the initializer list. They let a
    // test put a player into a state that would take many ordinary calls to reach.
    MarchRulesTest() {
        // Puts a finished hospital of level 1 straight into building record "1.12", with no cost
        // or building time. The caravan test puts its market under the same record key, so a test
        // that needs both buildings must give one of them another key.
        rules.actions["test/hospital"] = [](Call& call) {
            call.player.set("building", "1.12",
                            {{"uid", "building_c_urban_hospital"}, {"building_id", 10}, {"level", 1}});
            return Value();
        };
        // The caller's first start lies long enough ago that no new player's shield covers its city.
        rules.actions["test/age"] = [](Call& call) {
            // The install time is set one second further back than the shield is long, so the
            // player is just past it and the result does not hang on how the exact end of the
            // shield is treated.
            call.player.set("user", std::to_string(call.player.id()),
                            {{"install_ts", call.now - kNewPlayerShield - 1}});
            return Value();
        };
        // Sets only the level of building record "1.1". The gather option test uses it to move
        // from a level at which an option is refused to one at which it is offered.
        rules.actions["test/stronghold"] = [](Call& call) {
            call.player.set("building", "1.1", {{"level", call.integer("level")}});
            return Value();
        };
        // Brings the city's stock up to the clock, which production otherwise does only as it is spent or paid.
        rules.actions["test/stock"] = [](Call& call) {
            credit(call, Value::map());
            return Value();
        };
        // Starts the truce buff directly, without using up an item, for as many seconds as the
        // caller gives. A test that asks for 3600 and then moves the clock by 3601 has therefore
        // just outlived it.
        rules.actions["test/truce"] = [](Call& call) {
            startBuff(call, "buff_truce", call.integer("seconds"));
            return Value();
        };
        server.emplace(state.path(), content, rules, "wss://127.0.0.1/realtime");
        // The clock reads this fixture's own field, so time stands still between two lines of a
        // test and a check for an exact time can use plain equality. A test moves time on by
        // assigning the field, and arrivals are then worked out by the next tick or call.
        server->useClock([this] { return now; });
        server->controlKingdom({.seed = 1, .botCount = 4, .paused = true});
        // The order of the logins matters: the first client becomes player 1 and the second player
        // 2, and the tests use those numbers to read records. A third login in a test becomes
        // player 3.
        one = logIn("one");
        two = logIn("two");
        // Only these two are aged past the shield of new players. A test that logs in a third
        // player has to age it itself if that player's city is to be attacked.
        for (const std::string& session : {one, two})
            call(session, "test/age");
    }

    // Starts a session with the token kept under this name, which is an empty string the first
    // time because the map creates the entry on access. The token that comes back is stored for a
    // later login under the same name, while the session key is what the calls need.
    std::string logIn(const std::string& name) {
        const Value started = server->startSession(tokens[name]);
        tokens[name] = started["token"].text();
        return started["session"]["key"].text();
    }

    // Sends one action as the given session. The answer is a list of messages: the first belongs
    // to the call itself, and events waiting for that client follow it, so a test makes a harmless
    // call such as "city/noop" when it wants to collect events or let an own march arrive.
    Value call(const std::string& session, const std::string& action, Value params = Value::map()) {
        params.set("_session", session);
        return server->call(action, params);
    }

    // Reads the first message only, as that is the call's own answer. For a march that was sent,
    // the data is the number of the new march, from which the tests build the key of its record.
    static Value dataOf(const Value& messages) { return messages.at(0)["content"]["data"]; }
    // Gives an empty text when the call succeeded, so comparing with "" is how the tests check for
    // success. Setup steps should be checked this way too, since a refused call does not stop the
    // test by itself.
    static std::string errorOf(const Value& messages) { return messages.at(0)["content"]["error"].text(); }
    // Looks through one answer only. An event for the second player is found in an answer to the
    // second player's call and not in the answer to the call that caused it.
    static bool heard(const Value& messages, std::string_view name) {
        for (const Value message : messages.items())
            if (message["type"] == "event" && message["content"]["name"] == name)
                return true;
        return false;
    }

    // Reads what the server has saved for the player, by class and then by record key, and so
    // shows the state even when no client has been told of it. The answer is a reading of that
    // moment: after a tick or a call the test has to read again.
    Value records(int id, const std::string& classKey) { return server->savedPlayer(id)["records"][classKey]; }

    // Each player's city is record "1" of that player's own "city" class, so the same key serves
    // for every player id.
    Place cityOf(int id) {
        const Value map = records(id, "city")["1"]["map"];
        return {map["province_id"].integer(), map["chunk_id"].integer(), map["tile_id"].integer()};
    }

    // Adds the three coordinates that the map and march actions expect to the other parameters,
    // such as the troops or an item. Without a second argument it gives the bare place, which is
    // enough for a scout or a look at a tile.
    static Value at(const Place& place, Value params = Value::map()) {
        params.set("province_id", place.province);
        params.set("chunk_id", place.chunk);
        params.set("tile_id", place.tile);
        return params;
    }

    /// The first tile of the home province that a chunk answer shows and that passes the test.
    Value findTile(const std::function<bool(const Value&)>& test) {
        // Asks for all chunks of the home province in one call, numbered from 1 up to columns
        // times rows, and hands the tiles to the test in the order of the answer. When no tile
        // passes, the result is an empty value, which is why callers check that it is present
        // before using its place.
        Value chunks = Value::list();
        for (int chunk = 1; chunk <= kChunkColumns * kChunkRows; ++chunk)
            chunks.push(Value{{"p", kHomeProvince}, {"c", chunk}});
        // The question is asked as the first player, so the answer is that player's view of the
        // map.
        const Value answer = dataOf(call(one, "map/get_overlay_info", {{"chunks", json::encode(chunks)}}));
        for (const Value chunk : answer["chunks"].items())
            for (const Value tile : chunk["tiles"].items())
                if (test(tile))
                    return tile;
        return {};
    }

    static Place placeOf(const Value& tile) {
        return {tile["province_id"].integer(), tile["chunk_id"].integer(), tile["tile_id"].integer()};
    }

    // Asks for a single tile as the first player. The tests on located targets rely on this answer
    // showing the kingdom's own tile, while the overlay answer also shows the target laid over it.
    Value tileAt(const Place& place) { return dataOf(call(one, "map/get_map_tile_info", at(place))); }

    /// The payloads of the reports in a player's reports mailbox, newest first.
    std::vector<Value> reportsOf(const std::string& session) {
        // Each report is JSON text inside the first attachment of its message. One that cannot be
        // decoded becomes an empty value instead of being left out, so the size of the result
        // still equals the number of messages. At most 50 are asked for, which bounds any count
        // made on the result.
        std::vector<Value> reports;
        const Value box = dataOf(call(session, "email/get_message_set", {{"mailbox_id", 2}, {"limit", 50}}));
        for (const Value message : box["message_list"].items())
            reports.push_back(json::decode(message["attachments"].at(0)["payload"].text()).value_or(Value()));
        return reports;
    }

    /// The city of another player that lies farthest from the first player's.
    Value farthestCity() {
        // Uses the tile search as a plain loop: the test below returns false for every tile, so
        // the search runs to its end while the best city so far is kept on the side. Tests that
        // need time between departure and arrival send their marches here.
        const Point home = pointOf(cityOf(1));
        Value best;
        int farthest = -1;
        findTile([&](const Value& tile) {
            if (tile["overlay"].integer() != static_cast<int>(Overlay::City) || tile["user_id"].integer() == 1)
                return false;
            // The start value of -1 lets the first city through at whatever distance it lies. As
            // the comparison is strict, the first of several equally distant cities is kept, and
            // the choice is the same as long as the map answers in the same order.
            if (const int away = distance(pointOf(placeOf(tile)), home); away > farthest) {
                farthest = away;
                best = tile;
            }
            return false;
        });
        return best;
    }

    // Checks the overlay as well as the owner, because a tile that a player's army holds for
    // gathering or camping carries the same user id as the player's city.
    Value cityOfPlayer(int id) {
        return findTile([id](const Value& tile) {
            return tile["overlay"].integer() == static_cast<int>(Overlay::City) && tile["user_id"].integer() == id;
        });
    }

    /// The first idle troops of the player: unit id and count.
    std::pair<std::string, int> someTroops(int id) {
        // Takes the first record with troops that are free to march; the wounded are counted in
        // another field and do not matter here. When the player has none, the result is an empty
        // id and 0, so tests assert the count before they send the unit.
        for (const auto& [key, units] : records(id, "city_unit").fields())
            if (units["unit_count"].integer() > 0)
                return {units["unit_id"].text(), units["unit_count"].integer()};
        return {};
    }

    // The time in seconds, for the test and the server alike. Assign it before the tick or call
    // that is to see the new time.
    double now = 1'800'000'000.0;
    // The members from here to the server are declared in this order on purpose to be kept: the
    // server is given the directory, the content and the rules, and since members are destroyed in
    // reverse order, it goes away before they do.
    TemporaryDirectory state;
    ContentServer content{platform::findInstallDirectory() + "/content/game"};
    Rules rules = allRules();
    std::optional<GameServer> server;
    std::map<std::string, std::string> tokens;
    std::string one, two;
};

// Follows one raid through its whole life: departure, the fight at the target, the two reports,
// and the way home. The checks hold for a won, a lost and a drawn fight alike, since the expected
// codes are worked out from the outcome that the army's record names.
TEST_F(MarchRulesTest, ARaidFightsTheCityReportsToBothAndComesHomeWithTheSurvivorsAndTheLoot) {
    const Value target = cityOfPlayer(2);
    ASSERT_TRUE(target.isPresent());
    const auto [unit, idle] = someTroops(1);
    ASSERT_GT(idle, 0);
    // City troops are kept under the city's number and the unit's, so "1.1" is unit 1 in city 1.
    // In a battle report the same unit appears under "1" alone.
    const double defendersBefore = records(2, "city_unit")["1.1"]["unit_count"].number();
    // The second client looks at the province, so it hears of the march and of the city's fate.
    call(two, "map/get_overlay_info", {{"chunks", json::encode(Value::list({Value{{"p", 1}, {"c", 1}}}))}});

    const Value sent = call(one, "march/attack", at(placeOf(target), {{"troops", json::encode(Value{{unit, idle}})}}));
    ASSERT_EQ(errorOf(sent), "");
    EXPECT_TRUE(heard(sent, "EVENT_MARCH_RESULT"));
    // An army's record key is "1." followed by the number from the answer. The "1" is not the
    // player's id: the second and third players' armies carry the same prefix in their own
    // records.
    const std::string key = "1." + dataOf(sent).text();
    const Value army = records(1, "army")[key];
    EXPECT_EQ(army["state"], "advancing");
    EXPECT_EQ(army["ends"], army["dest_time"]);
    EXPECT_EQ(records(1, "army_unit")[key + "." + unit]["unit_count"].integer(), idle);
    // The troops leave the city's idle count as soon as the march sets out and are held in the
    // army's own unit records, so the same soldiers cannot be sent twice.
    EXPECT_EQ(records(1, "city_unit")["1." + unit]["unit_count"].integer(), 0);
    EXPECT_TRUE(heard(call(two, "map/get_province_info", {{"province_id", 1}}), "EVENT_MARCH_UPDATED"));

    // Another player's march arrives on the server's tick.
    now = army["dest_time"].number();
    // The clock stands exactly at the arrival time, and that already counts as arrived. The tick
    // is what works out the fight here, without a call from the attacker.
    server->tick();
    const Value after = call(two, "map/get_province_info", {{"province_id", 1}});
    EXPECT_TRUE(heard(after, "EVENT_TILE_UPDATED"));
    const std::vector<Value> theirs = reportsOf(two);
    const std::vector<Value> ours = reportsOf(one);
    ASSERT_EQ(theirs.size(), 1u);
    ASSERT_EQ(ours.size(), 1u);
    EXPECT_EQ(theirs[0]["combat_info"]["is_attacker"], false);
    EXPECT_EQ(ours[0]["combat_info"]["is_attacker"], true);
    // The result is one code for the fight and not one for each side, so both reports must carry
    // the same number, and only "is_attacker" tells the reader which side they were on.
    EXPECT_EQ(theirs[0]["combat_info"]["result"], ours[0]["combat_info"]["result"]);
    const std::string outcome = records(1, "army")[key]["outcome"].text();
    const bool won = outcome == "victory" || outcome == "total_victory";
    // The code is seen from the attackers: 2 when they won, 1 for a draw and 3 when they lost.
    // With an outcome of "total_victory" both reports say 2, even though the defender reads of a
    // defeat.
    EXPECT_EQ(ours[0]["combat_info"]["result"].integer(), won ? 2 : outcome == "draw" ? 1 : 3);
    // The target's state knows only two cases: 3 when the attackers won and 2 otherwise, so a draw
    // counts here as a city that held.
    EXPECT_EQ(tileAt(placeOf(target))["last_state"].integer(), won ? 3 : 2);
    // The defender's city tells its client how the fight went, and when, so that it plays the battle in its streets.
    EXPECT_EQ(records(2, "city")["1"]["state"].integer(), won ? 3 : 2);
    EXPECT_EQ(records(2, "city")["1"]["state_time"].number(), now);
    EXPECT_EQ(records(2, "city_unit")["1.1"]["unit_count"].number(),
              defendersBefore - theirs[0]["defender"]["troops"]["1"]["lost"].number());
    // All idle troops were sent, so what the report says was lost is the whole difference. If 50
    // went out and 12 were lost, 38 must be on the way home and 38 must stand in the city
    // afterwards.
    const double survivors = idle - ours[0]["attacker"]["troops"][unit]["lost"].number();
    const Value returning = records(1, "army")[key];
    ASSERT_EQ(returning["state"], "returning");
    EXPECT_EQ(returning["outcome"], outcome);
    EXPECT_EQ(returning["start_time"].number(), now + 3) << "the battle plays before the way home";
    EXPECT_EQ(records(1, "army_unit")[key + "." + unit]["unit_count"].number(), survivors);

    // The army's record now describes the way home, so the same field gives the time of the
    // return. An own march is settled when its owner makes a call, and no tick is needed for it.
    now = returning["dest_time"].number();
    const Value home = call(one, "city/noop");
    EXPECT_TRUE(heard(home, "EVENT_MARCH_ARRIVED"));
    // Both the army and its unit records must be gone. If the unit records stayed behind, the
    // survivors would exist twice, as they have also been added to the city's idle troops.
    EXPECT_FALSE(records(1, "army")[key].isPresent());
    EXPECT_FALSE(records(1, "army_unit")[key + "." + unit].isPresent());
    EXPECT_EQ(records(1, "city_unit")["1." + unit]["unit_count"].number(), survivors);
}

/// Only what the client offers on another's city is fought: no attack or scout falls on an alliance-mate, on a new
/// player or under a truce, and a march whose target is spared on its way turns home without a fight.
TEST_F(MarchRulesTest, NoHostileMarchFallsOnAnAllyANewPlayerOrATruceEvenOnItsWay) {
    const auto [unit, idle] = someTroops(1);
    ASSERT_GT(idle, 2);
    const Value troops{{"troops", json::encode(Value{{unit, 1}})}};
    const std::string three = logIn("three");
    // One way in which a city is protected: whose city it is, the step that brings the protection
    // about, and the error key expected for it.
    struct Case {
        const char* target;
        int id;
        std::function<void()> spare;
        const char* refusal;
    };
    // The order of the cases matters, because they run on one server and each builds on the state
    // left by the one before. The third player's city is tried first while that player is still
    // new, and only later aged and put under a truce.
    const Case cases[] = {
        {"a player minutes old", 3, [] {}, "world_target_under_truce"},
        {"an alliance-mate", 2,
         [&] {
             // A failed assertion leaves only this lambda and not the whole test, and such
             // assertions compile only in a function that returns nothing. The checks after the
             // step would then fail as well and show where it went wrong.
             ASSERT_EQ(errorOf(call(one, "alliance/create_alliance", {{"name", "Wardens"}, {"tag", "WRD"}})), "");
             ASSERT_EQ(errorOf(call(two, "alliance/join_or_apply_alliance_by_tag", {{"tag", "WRD"}})), "");
         },
         "marchcontroller_invalid_target"},
        {"a city under a truce", 3,
         [&] {
             // The player is aged first so that the truce is the only thing left to protect the
             // city. Both protections give the same error key, so without this line the case would
             // pass even if a truce did nothing.
             call(three, "test/age");
             call(three, "test/truce", {{"seconds", 3600}});
         },
         "world_target_under_truce"},
    };
    for (const Case& spared : cases) {
        SCOPED_TRACE(spared.target);
        spared.spare();
        const Place city = placeOf(cityOfPlayer(spared.id));
        // A copy of the saved units to compare with after the refused calls, which must neither
        // send anything out nor change the target's troops.
        const Value unitsBefore = records(spared.id, "city_unit");
        EXPECT_EQ(errorOf(call(one, "march/attack", at(city, troops))), spared.refusal);
        EXPECT_EQ(errorOf(call(one, "march/scout", at(city))), spared.refusal);
        // In the first case the caller is in no alliance yet, and still the answer names the
        // target's protection. The target is therefore checked before the membership that a
        // declared war needs.
        EXPECT_EQ(errorOf(call(one, "alliancewar/declare_war", at(city, troops))), spared.refusal);
        EXPECT_TRUE(records(1, "army").empty()) << "nothing went out";
        EXPECT_TRUE(deepEqual(records(spared.id, "city_unit"), unitsBefore));
    }
    EXPECT_TRUE(reportsOf(one).empty());

    // The third's truce ends; an attack and a scout set out, and it raises another before they arrive.
    now += 3601;
    const Place city = placeOf(cityOfPlayer(3));
    const Value attack = call(one, "march/attack", at(city, troops));
    ASSERT_EQ(errorOf(attack), "");
    ASSERT_EQ(errorOf(call(one, "march/scout", at(city))), "");
    // The truce starts after both marches have passed the check at departure, so what follows
    // tests the second check, the one made on arrival.
    call(three, "test/truce", {{"seconds", 3600}});
    const Value unitsBefore = records(3, "city_unit");
    // The attack's arrival gives the time, and the extra minute leaves room for the scouts, which
    // set out at the same moment on a leg of their own. One tick then settles both marches.
    now = records(1, "army")["1." + dataOf(attack).text()]["dest_time"].number() + 60;
    server->tick();
    for (const auto& [key, army] : records(1, "army").fields())
        EXPECT_EQ(army["state"], "returning") << army["type"].text();
    EXPECT_TRUE(reportsOf(one).empty()) << "neither fought nor scouted";
    EXPECT_TRUE(reportsOf(three).empty());
    EXPECT_TRUE(deepEqual(records(3, "city_unit"), unitsBefore));
}

TEST_F(MarchRulesTest, TheSearchOffersEachFightOnceAndNotTheLessonsOwnCreature) {
    // The answer is keyed by the overlay's number as text. Under it stands a list with an entry
    // for each kind of target, and each entry maps a level to the uid of the object, which is why
    // two nested loops are needed to collect the names.
    const Value filters = dataOf(call(one, "map/get_active_tile_object_filters"));
    std::vector<std::string> creatures;
    for (const Value& entry : filters[std::to_string(static_cast<int>(WorldLayout::Overlay::Creature))].items()) {
        for (const auto& [level, uid] : entry.fields())
            creatures.push_back(uid.text());
    }
    // The whole list is compared, order included, so an object that is missing, offered twice or
    // offered by mistake fails here. The lone wolf that only a located hunt uses is in the content
    // as well and must not turn up.
    EXPECT_EQ(creatures, (std::vector<std::string>{"wmo_wolf", "wmo_golem", "wmo_drake"}));
    // Of the camps, only those that stand on the kingdom's tiles: no located target, nor the market's guard.
    std::vector<std::string> camps;
    for (const Value& entry : filters[std::to_string(static_cast<int>(WorldLayout::Overlay::PveCity))].items()) {
        for (const auto& [level, uid] : entry.fields())
            camps.push_back(uid.text());
    }
    // Checked in the same exact way: the one camp of the map may appear, and once only.
    EXPECT_EQ(camps, (std::vector<std::string>{"wmo_bandit_camp"}));
}

/// The fallen of both sides lie wounded in their hospitals as far as there are beds: the defenders' at once, the
/// attackers' once their march is home. Without a hospital they are dead.
TEST_F(MarchRulesTest, TheFallenOfARaidLieWoundedInTheirHospitals) {
    // Both rounds run on the same server, the one without hospitals first. The second round starts
    // with the troops and wounded that the first one left, so each round reads its own starting
    // counts and compares only the differences.
    for (const bool hospitals : {false, true}) {
        SCOPED_TRACE(hospitals ? "with hospitals" : "without");
        if (hospitals) {
            ASSERT_EQ(errorOf(call(one, "test/hospital")), "");
            ASSERT_EQ(errorOf(call(two, "test/hospital")), "");
            // The defender's beds count from its next call on.
            call(two, "city/noop");
        }
        const auto [unit, idle] = someTroops(1);
        ASSERT_GT(idle, 0);
        const double raidersWounded = records(1, "city_unit")["1." + unit]["injured_count"].number();
        const double defendersWounded = records(2, "city_unit")["1.1"]["injured_count"].number();
        const Value sent =
            call(one, "march/attack", at(placeOf(cityOfPlayer(2)), {{"troops", json::encode(Value{{unit, idle}})}}));
        ASSERT_EQ(errorOf(sent), "");
        const std::string key = "1." + dataOf(sent).text();
        now = records(1, "army")[key]["dest_time"].number();
        server->tick();
        const Value report = reportsOf(two).front();
        const double theirLoss = report["defender"]["troops"]["1"]["lost"].number();
        const double ourLoss = report["attacker"]["troops"][unit]["lost"].number();
        // Both sides must have lost someone. With a loss of 0 the counts with and without beds
        // would be equal, and the checks below would pass without showing anything.
        ASSERT_GT(theirLoss, 0);
        ASSERT_GT(ourLoss, 0);
        EXPECT_EQ(records(2, "city_unit")["1.1"]["injured_count"].number(),
                  defendersWounded + (hospitals ? theirLoss : 0));
        EXPECT_EQ(records(1, "city_unit")["1." + unit]["injured_count"].number(), raidersWounded)
            << "the raiders' wounded are still on their way";

        // The tick has turned the army round, so its record now holds the arrival at home. The key
        // stays the same for both legs.
        now = records(1, "army")[key]["dest_time"].number();
        call(one, "city/noop");
        EXPECT_FALSE(records(1, "army")[key].isPresent());
        // With a hospital the raiders' whole loss turns up as wounded, and without one the count
        // stays where it was. With 3 wounded before and 7 lost, that is 10 in one round and 3 in
        // the other.
        EXPECT_EQ(records(1, "city_unit")["1." + unit]["injured_count"].number(),
                  raidersWounded + (hospitals ? ourLoss : 0));
    }
}

// Gives both sides hospitals, runs one raid to its end and then compares the profiles with sums
// taken from the battle report. The expected numbers are not written down, so the test still holds
// when the content changes the strength of the units.
TEST_F(MarchRulesTest, ARaidCountsOnBothProfilesWithTheWoundedAndTheWallsTrapsApart) {
    ASSERT_EQ(errorOf(call(one, "test/hospital")), "");
    ASSERT_EQ(errorOf(call(two, "test/hospital")), "");
    call(two, "city/noop");
    // A new city's only traps are its spike pits.
    const std::string pits = "1.7";
    const double damagedPits = records(2, "city_unit")[pits]["injured_count"].number();
    const auto [unit, idle] = someTroops(1);
    const Value sent =
        call(one, "march/attack", at(placeOf(cityOfPlayer(2)), {{"troops", json::encode(Value{{unit, idle}})}}));
    ASSERT_EQ(errorOf(sent), "");
    const std::string key = "1." + dataOf(sent).text();
    now = records(1, "army")[key]["dest_time"].number();
    server->tick();
    // The second reading of the same field gives the time of the return. The raiders' wounded
    // reach their hospital only then, so the profiles may not be compared before this leg is over.
    now = records(1, "army")[key]["dest_time"].number();
    call(one, "city/noop");

    const Value report = reportsOf(two).front();
    double troopsLost = 0;
    double trapsLost = 0;
    // Sorts the defender's losses into troops and traps. The report knows a unit only by its id,
    // so the id is looked up in the content's unit sheet, and a row in the "trap" group makes it a
    // trap. The report's key is text and the sheet's id is a number, so the key is converted
    // before the two are compared.
    for (const auto& [unitId, side] : report["defender"]["troops"].fields()) {
        bool trap = false;
        for (const Value& row : content.sheet("Unit").items())
            trap = trap ||
                   (row["id"].integer() == Value(std::string(unitId)).integer() && row["deployment_group"] == "trap");
        (trap ? trapsLost : troopsLost) += side["lost"].number();
    }
    ASSERT_GT(trapsLost, 0) << "the wall's traps stand in the defence";
    EXPECT_EQ(records(2, "city_unit")[pits]["injured_count"].number(), damagedPits + trapsLost)
        << "the fallen pits lie damaged at the wall, for its salvage";
    const double raidersLost = report["attacker"]["troops"][unit]["lost"].number();

    // Without a user id the action answers for the caller; with one, for that player. Both
    // profiles can therefore be read through the first client.
    const Value raider = dataOf(call(one, "profile/get_player_info"));
    const Value defender = dataOf(call(one, "profile/get_player_info", {{"user_id", 2}}));
    // The raider's counts mirror the report: what the defender lost is what the raider killed.
    // Each side has a hospital, so all fallen troops are wounded as well, and the same number is
    // expected under lost and hospitalized. Traps are counted apart and appear in no count of
    // hospitalized troops.
    const std::pair<const char*, double> expected[] = {
        {"troops_killed", troopsLost},        {"traps_killed", trapsLost},          {"troops_lost", raidersLost},
        {"troops_hospitalized", raidersLost}, {"enemies_hospitalized", troopsLost},
    };
    for (const auto& [name, count] : expected)
        EXPECT_EQ(raider[name].number(), count) << name;
    // Whichever side won, exactly one fight must be counted, so the sum of won and lost is checked
    // and the test does not depend on how the battle goes.
    EXPECT_EQ(raider["attacks_won"].number() + raider["attacks_lost"].number(), 1);
    EXPECT_EQ(defender["defenses_won"].number() + defender["defenses_lost"].number(), 1);
    EXPECT_EQ(defender["troops_lost"].number(), troopsLost);
    EXPECT_EQ(defender["traps_lost"].number(), trapsLost);
    EXPECT_EQ(defender["troops_hospitalized"].number(), troopsLost);
    EXPECT_EQ(defender["enemies_hospitalized"].number(), 0) << "the raiders' wounded came home to their own beds";
    // The shares of power are worked out from the player's records when the profile is asked for.
    EXPECT_EQ(raider["heroes_owned"].number(), 1) << "a new player's hero";
    EXPECT_GT(raider["building_power"].number(), 0);
    EXPECT_GT(defender["trap_power"].number(), 0);
    // Buildings and traps are only two of the shares that make up a player's power, so their sum
    // may reach the total but not pass it.
    EXPECT_LE(raider["building_power"].number() + raider["trap_power"].number(), raider["power"].number());
}

// Checks the length of a leg against the march formulas that the game code itself uses, so that
// the server's arrival time and the one a client shows agree to the second.
TEST_F(MarchRulesTest, LegsTakeTheTimeTheClientWorksOut) {
    const Value target = cityOfPlayer(2);
    ASSERT_TRUE(target.isPresent());
    const Place from = cityOf(1);
    const Place to = placeOf(target);
    // Turns a place given by province, chunk and tile into the map point that the distance formula
    // works on.
    const auto grid = [](const Place& place) {
        const Point point = pointOf(place);
        return MarchMaths::GridPoint{point.x, point.y};
    };
    const double tiles = MarchMaths::TileDistance(grid(from), grid(to));
    // Swordsmen march at 75 and archers at 70: the slowest sets the pace.
    const Value sent = call(one, "march/attack", at(to, {{"troops", json::encode(Value{{"1", 5}, {"2", 5}})}}));
    ASSERT_EQ(errorOf(sent), "");
    const Value army = records(1, "army")["1." + dataOf(sent).text()];
    const double share = 0; // neither city stands in the wonder's area
    // The mixed army is measured at 70, the speed of its slower unit. At 75 the expected duration
    // would be shorter and the comparison would fail.
    EXPECT_EQ(army["dest_time"].number() - army["start_time"].number(), MarchMaths::Duration(tiles, 70, share, 1));
    // Scouts go at their own speed, whatever the troops.
    const Value scouts = call(one, "march/scout", at(to));
    const Value scout = records(1, "army")["1." + dataOf(scouts).text()];
    EXPECT_EQ(scout["dest_time"].number() - scout["start_time"].number(), MarchMaths::Duration(tiles, 150, 0, 1));

    // The scouted city's owner hears of the scouts over the city, by the city and the kind of march.
    now = scout["dest_time"].number();
    // The scouts go at 150 and the attack, sent at the same moment over the same distance, at 70.
    // At the scouts' arrival the army is still on its way, so the events collected below come from
    // the scouts alone.
    server->tick();
    std::vector<Value> arrivals;
    for (const Value message : call(two, "city/noop").items())
        if (message["type"] == "event" && message["content"]["name"] == "EVENT_MARCH_ARRIVED")
            arrivals.push_back(message["content"]["data"]);
    ASSERT_EQ(arrivals.size(), 1u);
    // The destination is the number of the city in its owner's records, which is 1 for each
    // player's first city, and not the player's id. The name is that of the sender.
    EXPECT_EQ(arrivals[0]["dest_id"], 1);
    EXPECT_EQ(arrivals[0]["type"], 3);
    EXPECT_EQ(arrivals[0]["name"], records(1, "empire")["1"]["name"]);
    // Its reports tell who sent the scouts, from which city, to which place.
    const std::vector<Value> told = reportsOf(two);
    // Reports are picked by the field that only a report on foreign scouts carries here, so the
    // test does not depend on their position in the mailbox. The search must be seen to have found
    // one before its result is used below.
    const auto scouted =
        std::ranges::find_if(told, [](const Value& report) { return report["scout_name"].isPresent(); });
    ASSERT_NE(scouted, told.end());
    EXPECT_EQ((*scouted)["scout_name"], records(1, "empire")["1"]["name"]);
    EXPECT_EQ((*scouted)["scout_location"]["chunk_id"], from.chunk);
    EXPECT_EQ((*scouted)["scout_location"]["tile_id"], from.tile);
    EXPECT_EQ((*scouted)["location"]["tile_id"], to.tile);
    EXPECT_EQ(
        std::ranges::count_if(reportsOf(one), [](const Value& report) { return report["scout_name"].isPresent(); }), 0)
        << "the scout's own report is of what it saw";
}

// Uses the time while a march is under way: shortens the leg, calls the army back, and checks that
// a march already going home cannot be called back again. The target is the farthest city so that
// the few seconds that pass do not bring the army there.
TEST_F(MarchRulesTest, RecallSpeedUpAndResyncWorkOnTheMarchesOfTheCaller) {
    const Value target = farthestCity();
    ASSERT_TRUE(target.isPresent());
    const Value sent = call(one, "march/attack", at(placeOf(target), {{"troops", json::encode(Value{{"1", 5}})}}));
    ASSERT_EQ(errorOf(sent), "");
    const std::string key = "1." + dataOf(sent).text();
    const double start = records(1, "army")[key]["start_time"].number();
    // The arrival is kept from before the speed-up, because the item overwrites it in the record
    // and the expected new time is worked out from the old one.
    const double end = records(1, "army")[key]["dest_time"].number();

    // Half of what is left of the leg goes with a march speed-up.
    now = start + 2;
    const Value faster =
        call(one, "speedup_inventory/use_march_speedup", {{"army_id", key}, {"item_id", 901}, {"buy", 1}});
    ASSERT_EQ(errorOf(faster), "");
    // Only the time still ahead is halved, rounded up to a whole second. With 101 seconds left at
    // the moment of use, the army arrives 51 seconds later.
    EXPECT_EQ(records(1, "army")[key]["dest_time"].number(), now + std::ceil((end - now) / 2));
    EXPECT_EQ(records(1, "army")[key]["speedup_used"].integer(), 1);

    // Called back, it takes as long to come home as it had marched.
    now += 3;
    const Value recalled = call(one, "inventory/use_march_recall", {{"army_id", key}, {"item_id", 902}, {"buy", 1}});
    ASSERT_EQ(errorOf(recalled), "");
    EXPECT_EQ(records(1, "army")[key]["state"], "returning");
    // The army left at the start time, the clock then moved by 2 and by 3 seconds, and so the way
    // home takes 5. The speed-up in between does not count: time that has really passed is what
    // matters.
    EXPECT_EQ(records(1, "army")[key]["dest_time"].number(), now + 5);
    EXPECT_EQ(errorOf(call(one, "inventory/use_march_recall", {{"army_id", key}, {"item_id", 902}, {"buy", 1}})),
              "marchcontroller_could_not_recall");

    // The list holds the bare number of the march, without the "1." of its record key. For this
    // call and the next the test only requires that the server accepts them.
    const Value resync = call(one, "march/resync_armies", {{"armies", json::encode(Value::list({dataOf(sent)}))}});
    EXPECT_EQ(errorOf(resync), "");
    EXPECT_EQ(errorOf(call(one, "march/sync_march", {{"units", "[]"}})), "");
}

/// The horn of return names no item: the caller's own is used up, for every march out, and kept when none is out.
TEST_F(MarchRulesTest, TheHornOfReturnCallsEveryMarchHomeForTheHornHeld) {
    // The player's stock of horns, read afresh at each use, so that the same check can be made
    // before and after a recall.
    const auto horns = [&] { return records(1, "EmpireInventory")["903"]["item_count"].number(); };
    ASSERT_EQ(horns(), 1);
    EXPECT_EQ(errorOf(call(one, "march/recall_all")), "marchcontroller_could_not_recall") << "no march is out";
    EXPECT_EQ(horns(), 1);

    const Value target = farthestCity();
    ASSERT_TRUE(target.isPresent());
    std::vector<std::string> keys;
    // Two marches are needed to show that one horn brings back all of them and that only one is
    // used up.
    for (int i = 0; i < 2; ++i) {
        const Value sent = call(one, "march/attack", at(placeOf(target), {{"troops", json::encode(Value{{"1", 5}})}}));
        ASSERT_EQ(errorOf(sent), "");
        keys.push_back("1." + dataOf(sent).text());
    }
    now += 3;
    ASSERT_EQ(errorOf(call(one, "march/recall_all")), "");
    for (const std::string& key : keys)
        EXPECT_EQ(records(1, "army")[key]["state"], "returning") << key;
    EXPECT_EQ(horns(), 0);
    // At this point no horn is left and both armies are already going home. The answer names the
    // missing horn, while the first call of the test, with a horn held but no march out, named the
    // march.
    EXPECT_EQ(errorOf(call(one, "march/recall_all")), "userinventorycontroller_not_enough_items");
}

// The second march has the same target and enough troops of its own, so the hero, who is already
// away with the first, is the only reason to refuse it.
TEST_F(MarchRulesTest, TheHeroLeadsOneMarchAtATime) {
    const Value target = cityOfPlayer(2);
    ASSERT_TRUE(target.isPresent());
    const Value first =
        call(one, "march/attack", at(placeOf(target), {{"troops", json::encode(Value{{"1", 2}})}, {"use_hero", 1}}));
    ASSERT_EQ(errorOf(first), "");
    EXPECT_EQ(records(1, "army")["1." + dataOf(first).text()]["hero_id"].integer(), 1);
    EXPECT_EQ(errorOf(call(one, "march/attack",
                           at(placeOf(target), {{"troops", json::encode(Value{{"1", 2}})}, {"use_hero", 1}}))),
              "marchcontroller_hero_unavailable");
}

TEST_F(MarchRulesTest, TheFourthMarchIsRefusedWithTheContentsKey) {
    const Value target = findTile([](const Value& tile) {
        return tile["overlay"].integer() == static_cast<int>(Overlay::City) && tile["user_id"].integer() == 2;
    });
    ASSERT_TRUE(target.isPresent());
    // Scouts take up a place among the marches just as armies do. Three of them fill the limit
    // without needing any troops.
    for (int march = 0; march < 3; ++march)
        ASSERT_EQ(errorOf(call(one, "march/scout", at(placeOf(target)))), "");
    EXPECT_EQ(errorOf(call(one, "march/scout", at(placeOf(target)))), "marchcontroller_over_march_limit");
    // This attack names no troops at all, and still the limit is the error that comes back. The
    // number of marches is checked before the troops are looked at.
    EXPECT_EQ(errorOf(call(one, "march/attack", at(placeOf(target), {{"troops", "{}"}}))),
              "marchcontroller_over_march_limit");
}

// Raids a camp of the map twice. The first raid only wounds it and brings home loot and every
// soldier; the second finds it with 1 health left and razes it.
TEST_F(MarchRulesTest, AnArmyStrikesAComputerHeldCityAndComesHomeWhole) {
    const Value camp =
        findTile([](const Value& tile) { return tile["overlay"].integer() == static_cast<int>(Overlay::PveCity); });
    ASSERT_TRUE(camp.isPresent());
    const Place place = placeOf(camp);
    const auto [unit, idle] = someTroops(1);
    ASSERT_GT(idle, 0);
    const Value before = tileAt(place);

    const Value sent = call(one, "march/attack", at(place, {{"troops", json::encode(Value{{unit, idle}})}}));
    ASSERT_EQ(errorOf(sent), "");
    const std::string key = "1." + dataOf(sent).text();
    now = records(1, "army")[key]["dest_time"].number();
    server->tick();
    const Value struck = tileAt(place);
    // A camp that nobody has hit yet has no health on its tile, so the earlier reading falls back
    // to the full health named by the later one. Without that fallback an unhurt camp would count
    // as one with 0 health, and the comparison could not hold.
    EXPECT_LT(struck["health"].number(), before["health"].number(struck["max_health"].number()));
    EXPECT_EQ(struck["display_state"], 3) << "the camp stands, beaten";
    EXPECT_EQ(struck["display_ts"].number(), now);
    // Its defenders are what is left of its strength, one for each blow of a troop.
    EXPECT_EQ(json::encode(struck["troops"]), json::encode(Value::list({std::ceil(struck["health"].number() / 2)})));
    const Value returning = records(1, "army")[key];
    ASSERT_EQ(returning["state"], "returning");
    // Unlike a raid on a player's city, this one costs the army nothing: the count on the way home
    // is the count that was sent.
    EXPECT_EQ(records(1, "army_unit")[key + "." + unit]["unit_count"].integer(), idle);
    // The raiders carry the camp's loot home, and the player reads of the raid.
    EXPECT_EQ(json::encode(returning["loot"]), R"({"cur_food":2000,"cur_wood":2000})");
    const std::vector<Value> reports = reportsOf(one);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0]["combat_info"]["target_type"], "camp");
    EXPECT_EQ(reports[0]["defender_name_key"], "pve_city_bandits_name");
    EXPECT_EQ(reports[0]["attacker"]["troops"][unit]["sent"].integer(), idle);
    EXPECT_EQ(json::encode(reports[0]["loot"]), R"({"cur_food":2000,"cur_wood":2000})");

    now = returning["dest_time"].number();
    call(one, "city/noop");
    EXPECT_EQ(records(1, "city_unit")["1." + unit]["unit_count"].integer(), idle);

    // A raid that takes the last of its health razes it, and its tile says so from that raid on.
    server->change(1, [&](Call& change) { change.kingdom.set("tile", WorldLayout::tileKey(place), {{"health", 1}}); });
    // The health was set to 1 just before, so the blow of a single troop is already more than
    // enough, and the camp falls on this raid whatever the size of the army.
    const Value razing = call(one, "march/attack", at(place, {{"troops", json::encode(Value{{unit, idle}})}}));
    ASSERT_EQ(errorOf(razing), "");
    now = records(1, "army")["1." + dataOf(razing).text()]["dest_time"].number();
    server->tick();
    const Value razed = tileAt(place);
    EXPECT_TRUE(razed["death_time"].isPresent());
    // The tile tells the two results apart by this number: 3 above for a camp that was beaten but
    // stands, and 2 for one that is razed.
    EXPECT_EQ(razed["display_state"], 2);
    EXPECT_EQ(razed["display_ts"].number(), now);
    EXPECT_EQ(json::encode(razed["troops"]), "[0]") << "no defenders are left";

    // Nor does an army march on an empty tile, which is no city of any kind.
    const Value empty = findTile([](const Value& tile) { return !tile["overlay"].isPresent(); });
    // The map answer may hold no bare tile at all, and then this step is skipped. It is an extra
    // check and not a condition of the test.
    if (empty.isPresent()) {
        EXPECT_EQ(errorOf(call(one, "march/attack", at(placeOf(empty), {{"troops", json::encode(Value{{unit, 1}})}}))),
                  "marchcontroller_invalid_target");
    }
}

/// A creature is hunted by any player's army, with or without an alliance: the army's blows wound it, the blow that
/// slays it brings its spoils, and the hunters read of the hunt. A beast gone by the time the army comes is not fought.
TEST_F(MarchRulesTest, AnArmyWithoutAnAllianceHuntsAWolfAndBringsHomeItsSpoils) {
    ASSERT_EQ(records(1, "membership").size(), 0u) << "the hunter has no alliance";
    // Object 1 is the wolf, as the name in the report further down confirms. The number is checked
    // together with the overlay, since it is only looked at here for creatures.
    const Value wolf = findTile([](const Value& tile) {
        return tile["overlay"].integer() == static_cast<int>(Overlay::Creature) && tile["object_id"].integer() == 1;
    });
    ASSERT_TRUE(wolf.isPresent());
    const Place place = placeOf(wolf);
    const auto [unit, idle] = someTroops(1);
    ASSERT_GT(idle, 0);
    // Sends a single troop, moves the clock to its arrival, lets the server work out the blow and
    // gives back the army as it stands afterwards. It changes the test's clock as a side effect.
    // The check inside it is not a fatal one, because a function that returns a value cannot use
    // those.
    const auto hunt = [&] {
        const Value sent = call(one, "march/attack", at(place, {{"troops", json::encode(Value{{unit, 1}})}}));
        EXPECT_EQ(errorOf(sent), "");
        const std::string key = "1." + dataOf(sent).text();
        now = records(1, "army")[key]["dest_time"].number();
        server->tick();
        return records(1, "army")[key];
    };
    ASSERT_FALSE(tileAt(place)["health"].isPresent()) << "the wolf is unhurt";
    EXPECT_EQ(hunt()["state"], "returning");
    // Health is lost at 2 for each troop, and one troop was sent. The tile only gains a health
    // field with the first wound, which is why the check before the hunt looks for its absence.
    EXPECT_EQ(tileAt(place)["max_health"].number() - tileAt(place)["health"].number(), 2) << "one troop's blow";
    EXPECT_EQ(reportsOf(one).front()["combat_info"]["status"], "battlereport_victory");

    server->change(1, [&](Call& change) { change.kingdom.set("tile", WorldLayout::tileKey(place), {{"health", 1}}); });
    // With the health set to 1 the same single troop is now enough to slay the wolf, and the
    // report and the spoils change from those of a blow to those of a kill.
    hunt();
    EXPECT_TRUE(tileAt(place)["death_time"].isPresent());
    const Value report = reportsOf(one).front();
    EXPECT_EQ(report["combat_info"]["target_type"], "creature");
    EXPECT_EQ(report["combat_info"]["status"], "battlereport_beast_slain");
    EXPECT_EQ(report["defender_name_key"], "creature_wolf_name");
    EXPECT_EQ(records(1, "EmpireCraftResource")["1"]["item_count"].integer(), 2) << "the wolf's iron";
    EXPECT_EQ(errorOf(call(one, "march/attack", at(place, {{"troops", json::encode(Value{{unit, 1}})}}))),
              "marchcontroller_invalid_target")
        << "a slain wolf is no target";
}

// Takes a creature through all its states with blows of the hero alone, which land at once and
// need no march: hurt, dead, lying on its tile, and finally gone.
TEST_F(MarchRulesTest, ACreatureLosesHealthThenDiesLiesAsACorpseAndIsGone) {
    const Value creature =
        findTile([](const Value& tile) { return tile["overlay"].integer() == static_cast<int>(Overlay::Creature); });
    ASSERT_TRUE(creature.isPresent());
    const Place place = placeOf(creature);
    ASSERT_EQ(errorOf(call(one, "march/attack_creature", at(place, {{"full_energy", "false"}}))), "");
    const Value hurt = tileAt(place);
    EXPECT_LT(hurt["health"].number(), hurt["max_health"].number());
    EXPECT_FALSE(hurt["death_time"].isPresent());
    // Energy is stored multiplied by 3600, so that a full hero with 100 energy has 360000 here.
    // Anything below that shows that the blow was paid for.
    EXPECT_LT(records(1, "hero")["1"]["energy_x_3600"].number(), 100 * 3600);

    // Enough attacks kill it; it lies until the defence has played and a while after.
    for (int attack = 0; attack < 200 && !tileAt(place)["death_time"].isPresent(); ++attack) {
        // Ten minutes pass before each attack so that the hero has energy again. The limit on the
        // number of attacks ends the loop even if the creature does not die, and the check after
        // it then reports the failure.
        now += 600;
        ASSERT_EQ(errorOf(call(one, "march/attack_creature", at(place, {{"full_energy", "true"}}))), "");
    }
    const Value dead = tileAt(place);
    ASSERT_TRUE(dead["death_time"].isPresent());
    EXPECT_EQ(dead["health"].number(), 0);
    // The death is dated 9 seconds after the blow and not at the blow itself, so a client can play
    // the fight before the creature drops.
    EXPECT_EQ(dead["death_time"].number(), now + 9);
    EXPECT_NE(errorOf(call(one, "march/attack_creature", at(place))), "");
    // Counted from the blow, 68 seconds have now passed, which is 59 after the dated death, and
    // the corpse must still lie there. One second more makes it 60, and the next tick clears the
    // tile.
    now += 9 + 59;
    server->tick();
    EXPECT_TRUE(tileAt(place)["overlay"].isPresent());
    now += 1;
    server->tick();
    EXPECT_FALSE(tileAt(place)["overlay"].isPresent());
}

// Checks what a hero gets for hunting alone: experience and a report for each blow, and materials
// only for the one that kills.
TEST_F(MarchRulesTest, TheHerosBlowsOnAWolfGiveExperienceAReportAndOnItsDeathMaterialsForGear) {
    const Value wolf = findTile([](const Value& tile) {
        return tile["overlay"].integer() == static_cast<int>(Overlay::Creature) && tile["object_id"].integer() == 1;
    });
    ASSERT_TRUE(wolf.isPresent());
    const Place place = placeOf(wolf);
    ASSERT_EQ(errorOf(call(one, "march/attack_creature", at(place, {{"full_energy", "false"}}))), "");
    EXPECT_EQ(records(1, "hero")["1"]["experience"].number(), 100);
    std::vector<Value> reports = reportsOf(one);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0]["foe"]["name"], "creature_wolf_name");
    EXPECT_EQ(reports[0]["foe"]["level"].integer(), 3);
    // A plain blow takes 150 health, while a single marching troop takes 2. The test on a located
    // hideout relies on both numbers when it works out what is left.
    EXPECT_EQ(reports[0]["foe"]["health_before"].number() - reports[0]["foe"]["health"].number(), 150);
    EXPECT_EQ(reports[0]["hero"]["experience"].number(), 100);
    EXPECT_EQ(reports[0]["slain"], false);
    // The wolf has survived this blow, so the report must name no rewards. They belong to the kill
    // and are given once.
    EXPECT_TRUE(reports[0]["rewards"].empty());

    // The blow that slays it gives its spoils: enough iron and leather for a first helm.
    for (int attack = 0; attack < 20 && !tileAt(place)["death_time"].isPresent(); ++attack) {
        now += 600;
        ASSERT_EQ(errorOf(call(one, "march/attack_creature", at(place, {{"full_energy", "true"}}))), "");
    }
    ASSERT_TRUE(tileAt(place)["death_time"].isPresent());
    reports = reportsOf(one);
    EXPECT_EQ(reports.front()["slain"], true);
    EXPECT_EQ(json::encode(reports.front()["rewards"]), R"({"mat_iron1":2,"mat_leather1":2})");
    // Crafting materials are stored by number: "1" holds the iron and "7" the leather that the
    // report lists by name. The player had none before, so the stock equals the reward.
    EXPECT_EQ(records(1, "EmpireCraftResource")["1"]["item_count"].integer(), 2);
    EXPECT_EQ(records(1, "EmpireCraftResource")["7"]["item_count"].integer(), 2);
    EXPECT_GE(records(1, "hero")["1"]["level"].integer(), 2) << "seven blows of 100 experience pass level 2";
    EXPECT_EQ(dataOf(call(one, "profile/get_player_info"))["monsters_killed"].number(), 1);
}

TEST_F(MarchRulesTest, TheHerosEnergyCostReductionLowersWhatABlowOnACreatureTakes) {
    const Value wolf = findTile([](const Value& tile) {
        return tile["overlay"].integer() == static_cast<int>(Overlay::Creature) && tile["object_id"].integer() == 1;
    });
    ASSERT_TRUE(wolf.isPresent());
    const Place place = placeOf(wolf);
    // A wolf's blow costs 10; the hero has 5.
    server->change(1, [this](Call& call) {
        call.player.set("hero", "1", {{"energy_x_3600", 5 * 3600}, {"energy_updated_ts", now}});
    });
    EXPECT_EQ(errorOf(call(one, "march/attack_creature", at(place, {{"full_energy", "false"}}))),
              "hero_not_enough_energy");
    // A reduction of 0.5 brings the cost of 10 down to 5, which is just what the hero has. The
    // blow goes through and leaves 0, where without the reduction it was refused.
    server->change(1, [](Call& call) { call.player.set("empirebonus", "1", {{"hero_energy_cost_reduction", 0.5}}); });
    ASSERT_EQ(errorOf(call(one, "march/attack_creature", at(place, {{"full_energy", "false"}}))), "");
    EXPECT_EQ(records(1, "hero")["1"]["energy_x_3600"].number(), 0);
}

// A limit is counted beside the hero's energy. The test uses up the limit while energy is still to
// be had, and then shows that even an attack with all energy is held to what the limit gives back.
TEST_F(MarchRulesTest, ASoloLimitLetsItsAttacksThroughAndGivesThemBackOneAtATime) {
    // The golem and the drake share one solo limit in the sample.
    const Value creature = findTile([](const Value& tile) {
        return tile["overlay"].integer() == static_cast<int>(Overlay::Creature) && tile["object_id"].integer() == 2;
    });
    ASSERT_TRUE(creature.isPresent());
    const Place place = placeOf(creature);
    // The limit stands full at 5 before the first attack. That is the number the loop below uses
    // up, with one plain blow each.
    EXPECT_EQ(records(1, "UserAttackDataLimit")["solo_limit_elite"]["attacks_remaining"].integer(), 5);
    // The hero's energy pays for five attacks on a golem.
    for (int attack = 0; attack < 5; ++attack)
        ASSERT_EQ(errorOf(call(one, "march/attack_creature", at(place, {{"full_energy", "false"}}))), "") << attack;
    const Value spent = records(1, "UserAttackDataLimit")["solo_limit_elite"];
    EXPECT_EQ(spent["attacks_remaining"].integer(), 0);
    EXPECT_EQ(tileAt(place)["streak_level"].integer(), 5);
    now += 400; // the energy of one attack, before the first attack comes back
    // The clock has moved on just enough to pay for another blow, so the refusal must come from
    // the limit. Were the hero still without energy, another error could hide the one tested here.
    EXPECT_EQ(errorOf(call(one, "march/attack_creature", at(place, {{"full_energy", "false"}}))),
              "attack_data_limit_reached");
    // The limit gives back one attack in 1200 seconds, counted from its own time stamp and not
    // from the last blow.
    now = spent["refill_ts"].number() + 1200;
    EXPECT_EQ(errorOf(call(one, "march/attack_creature", at(place, {{"full_energy", "true"}}))), "");
    EXPECT_EQ(records(1, "UserAttackDataLimit")["solo_limit_elite"]["attacks_remaining"].integer(), 0)
        << "all energy takes only what the limit had left";
}

// The peace shield is refused while an army is out to harm someone. Gathering does not count as
// that, but scouting does, even though scouts do not fight.
TEST_F(MarchRulesTest, APeaceShieldWaitsWhileAMarchIsOutToFight) {
    const Value resource = findTile([](const Value& tile) { return tile["r_level"].integer() > 0; });
    ASSERT_TRUE(resource.isPresent());
    const auto [unit, idle] = someTroops(1);
    ASSERT_EQ(errorOf(call(one, "march/gather", at(placeOf(resource), {{"troops", json::encode(Value{{unit, 1}})}}))),
              "");
    EXPECT_EQ(errorOf(call(one, "inventory/use_buff_item", {{"item_id", 311}})), "") << "gathering fights nobody";

    ASSERT_EQ(errorOf(call(one, "march/scout", at(placeOf(cityOfPlayer(2))))), "");
    // The first use took a shield the player held, and this one is bought with the call. The
    // refusal is therefore about the scouts on their way and not about a missing item.
    EXPECT_EQ(errorOf(call(one, "inventory/use_buff_item", {{"item_id", 311}, {"buy", true}})),
              "buff_offensive_armies_out");
}

/// A lantern's scouts locate a hideout near the city that only its finder's map shows and only its finder's armies
/// raid; it stands until the raids have worn it down, and then the next lantern finds another.
TEST_F(MarchRulesTest, ALocatedHideoutIsItsFindersAloneAndFallsToTheirRaids) {
    // Two lanterns are needed: one finds the first hideout and the other its successor once the
    // first has fallen. The refused use in between must leave the count alone.
    server->change(
        1, [](Call& call) { call.player.set("EmpireInventory", "4244", {{"item_id", 4244}, {"item_count", 2}}); });
    const auto lanterns = [&] { return records(1, "EmpireInventory")["4244"]["item_count"].number(); };
    // Gives the last of the player's private tiles, or an empty value when there is none. That is
    // enough here, as the test expects only one at a time, and it reads the records afresh on each
    // use.
    const auto hideout = [&] {
        Value found;
        for (const auto& [key, record] : records(1, "UserPrivateTile").fields())
            found = record;
        return found;
    };
    ASSERT_EQ(errorOf(call(one, "locate_pve_inventory/use_locate", {{"item_id", 4244}})), "");
    const Value first = hideout();
    ASSERT_TRUE(first.isPresent());
    EXPECT_EQ(lanterns(), 1);
    const Place place{first["province_id"].integer(), first["chunk_id"].integer(), first["tile_id"].integer()};
    const int away = distance(pointOf(place), pointOf(cityOf(1)));
    // The hideout is laid at a distance of 2 to 8 tiles from the finder's city, both ends
    // included, so it lies near enough to raid but not right at the walls.
    EXPECT_GE(away, 2);
    EXPECT_LE(away, 8);
    EXPECT_FALSE(tileAt(place)["overlay"].integer() > 0) << "the kingdom's own tile stays empty";

    // Looks at the hideout's chunk through the eyes of one session and picks out its tile. An
    // empty value means that this player's map shows nothing there.
    const auto shownTo = [&](const std::string& session) {
        const Value chunks = Value::list({Value{{"p", place.province}, {"c", place.chunk}}});
        const Value answer = dataOf(call(session, "map/get_overlay_info", {{"chunks", json::encode(chunks)}}));
        for (const Value tile : answer["chunks"].at(0)["tiles"].items())
            if (tile["tile_id"].integer() == place.tile)
                return tile;
        return Value();
    };
    const Value seen = shownTo(one);
    EXPECT_EQ(seen["private_tile_id"], first["id"]);
    EXPECT_EQ(seen["object_id"], first["tile_data"]["object_id"]);
    EXPECT_EQ(seen["overlay"].integer(), static_cast<int>(Overlay::None)) << "public land, with the camp laid over it";
    EXPECT_FALSE(shownTo(two).isPresent()) << "no one else sees it";

    EXPECT_EQ(errorOf(call(one, "locate_pve_inventory/use_locate", {{"item_id", 4244}})), "locate_pve_already_located");
    EXPECT_EQ(lanterns(), 1) << "one hideout at a time";
    // The other player has troops to send, which is asserted first so that the refusal is about
    // the target and not about an empty army.
    const auto [othersUnit, othersIdle] = someTroops(2);
    ASSERT_GE(othersIdle, 1);
    EXPECT_EQ(errorOf(call(two, "march/attack", at(place, {{"troops", json::encode(Value{{othersUnit, 1}})}}))),
              "marchcontroller_invalid_target");

    const auto [unit, idle] = someTroops(1);
    // The two raids below send 10 and 50. Sixty idle troops cover both, even if the first ten are
    // not yet back when the second raid sets out.
    ASSERT_GE(idle, 60);
    // Sends a raid, moves the clock to its arrival and settles it with a call by its owner, then
    // gives back the army as it is after the fight. The march carries the hideout's id, which ties
    // it to this one target and not merely to the tile.
    const auto raid = [&](int troops) {
        const Value sent = call(one, "march/attack", at(place, {{"troops", json::encode(Value{{unit, troops}})}}));
        EXPECT_EQ(errorOf(sent), "");
        const Value march = records(1, "army")["1." + dataOf(sent).text()];
        EXPECT_EQ(march["user_private_tile_id"], first["id"]);
        now = march["dest_time"].number();
        call(one, "city/noop");
        return records(1, "army")["1." + dataOf(sent).text()];
    };
    const Value back = raid(10);
    EXPECT_EQ(back["state"], "returning");
    // Ten troops take 2 health each, so the hideout has lost 20 and stands at 180.
    EXPECT_EQ(hideout()["tile_data"]["health"].number(), 180);
    EXPECT_FALSE(hideout()["is_completed"].truthy()) << "it stands";
    EXPECT_GT(back["loot"]["cur_food"].number(), 0) << "the raid carries its loot home";

    // The hero's blow lands on it as on a camp of the kingdom's; another player's hero finds nothing there.
    EXPECT_EQ(errorOf(call(two, "march/attack_creature", at(place))), "marchcontroller_invalid_target");
    ASSERT_EQ(errorOf(call(one, "march/attack_creature", at(place))), "");
    // The hero's blow takes 150, and 180 less 150 leaves 30.
    EXPECT_EQ(hideout()["tile_data"]["health"].number(), 30);

    // Fifty troops would take 100, but only 30 are left. The health must stop at 0 and not go
    // below it.
    raid(50);
    EXPECT_TRUE(hideout()["is_completed"].truthy()) << "worn down";
    EXPECT_EQ(hideout()["tile_data"]["health"].number(), 0);
    EXPECT_FALSE(shownTo(one).isPresent()) << "the map shows it no more";
    EXPECT_EQ(errorOf(call(one, "march/attack", at(place, {{"troops", json::encode(Value{{unit, 1}})}}))),
              "marchcontroller_invalid_target");

    ASSERT_EQ(errorOf(call(one, "locate_pve_inventory/use_locate", {{"item_id", 4244}})), "");
    EXPECT_EQ(lanterns(), 0);
    // The new hideout has another id and the old record is deleted, so finished targets do not
    // pile up in the player's records.
    EXPECT_NE(hideout()["id"], first["id"]) << "a new hideout, the fallen one forgotten";
    EXPECT_FALSE(records(1, "UserPrivateTile")[Key(first["id"].text())].isPresent());
}

/// The hunt's horn locates a wolf for the finder's alliance: each member then holds a record of it and sees it on the
/// map, where anyone else sees bare land; the members' heroes hunt it, each member hearing of every blow, and once its
/// day is over, or it has fallen, it is gone for them all.
TEST_F(MarchRulesTest, AnAllianceHuntIsSeenAndFoughtByItsMembersAlone) {
    // Two horns for two finds. Between them the horn is refused twice, once without an alliance
    // and once while a beast is still located, and if a refusal used one up, the second find later
    // in the test would fail.
    server->change(
        1, [](Call& call) { call.player.set("EmpireInventory", "4247", {{"item_id", 4247}, {"item_count", 2}}); });
    EXPECT_EQ(errorOf(call(one, "locate_pve_inventory/use_locate", {{"item_id", 4247}})), "locate_pve_alliance_needed");
    ASSERT_EQ(errorOf(call(one, "alliance/create_alliance", {{"name", "Hunters"}, {"tag", "HNT"}})), "");
    ASSERT_EQ(errorOf(call(one, "locate_pve_inventory/use_locate", {{"item_id", 4247}})), "");
    // Gives the last hunt in a player's records together with its key, because the key itself
    // carries meaning: it holds the alliance's id and the tile's id, with a dot between them.
    const auto heldBy = [&](int id) {
        Value found;
        for (const auto& [key, record] : records(id, "LocatePveAlliancePrivateTile").fields())
            found = Value{{"key", std::string(key)}, {"record", record}};
        return found;
    };
    const Value first = heldBy(1);
    ASSERT_TRUE(first.isPresent());
    const auto placeOfHeld = [](const Value& held) {
        const Value record = held["record"];
        return Place{record["province_id"].integer(), record["chunk_id"].integer(), record["tile_id"].integer()};
    };
    const Place place = placeOfHeld(first);
    EXPECT_GT(first["record"]["complete_time"].number(), now);
    EXPECT_FALSE(tileAt(place)["overlay"].integer() > 0) << "the kingdom's own tile stays empty";
    // An alliance may have only one such beast at a time, just as a single player may have only
    // one located target.
    EXPECT_EQ(errorOf(call(one, "locate_pve_inventory/use_locate", {{"item_id", 4247}})),
              "locate_pve_alliance_already_located");

    const auto shownTo = [&](const std::string& session, const Place& at) {
        const Value chunks = Value::list({Value{{"p", at.province}, {"c", at.chunk}}});
        const Value answer = dataOf(call(session, "map/get_overlay_info", {{"chunks", json::encode(chunks)}}));
        for (const Value tile : answer["chunks"].at(0)["tiles"].items())
            if (tile["tile_id"].integer() == at.tile)
                return tile;
        return Value();
    };
    const Value seen = shownTo(one, place);
    EXPECT_EQ(seen["overlay"].integer(), static_cast<int>(Overlay::Creature));
    EXPECT_EQ(seen["alliance_private_tile_type"], "LocatePveAlliancePrivateTile");
    const std::string key = first["key"].text();
    // The map names the beast by the part of the key after the dot. The part before it is the
    // alliance's id, which the call at the end of the test sends on its own.
    EXPECT_EQ(seen["alliance_private_tile_id"].text(), key.substr(key.find('.') + 1));
    EXPECT_FALSE(shownTo(two, place).isPresent()) << "no one outside the alliance sees it";
    EXPECT_EQ(errorOf(call(two, "march/attack_creature", at(place))), "marchcontroller_invalid_target");

    // Its day is over: it leaves the map, and the finder's record of it goes.
    now = first["record"]["complete_time"].number() + 1;
    // The clock is one second past the end of the hunt. The finder's own call clears the record,
    // and after that neither the map nor the hero finds the beast.
    call(one, "city/noop");
    EXPECT_FALSE(heldBy(1).isPresent());
    EXPECT_FALSE(shownTo(one, place).isPresent());
    EXPECT_EQ(errorOf(call(one, "march/attack_creature", at(place))), "marchcontroller_invalid_target");

    // With a second member, the next horn finds a beast for both; a blow of either changes both members' records.
    ASSERT_EQ(errorOf(call(two, "alliance/join_or_apply_alliance_by_tag", {{"tag", "HNT"}})), "");
    ASSERT_EQ(errorOf(call(one, "locate_pve_inventory/use_locate", {{"item_id", 4247}})), "");
    const Value next = heldBy(1);
    ASSERT_TRUE(next.isPresent());
    EXPECT_NE(next["key"], first["key"]);
    EXPECT_EQ(heldBy(2)["key"], next["key"]) << "the other member holds it too";
    const Place second = placeOfHeld(next);
    ASSERT_TRUE(shownTo(two, second).isPresent());
    const double full = shownTo(two, second)["health"].number();
    // Time must pass between the find and the blow. Otherwise the record's time of change would be
    // the same before and after, and the checks below could not tell an updated record from an old
    // one.
    now += 5;
    ASSERT_EQ(errorOf(call(two, "march/attack_creature", at(second))), "");
    EXPECT_LT(shownTo(one, second)["health"].number(), full);
    EXPECT_EQ(heldBy(1)["record"]["updated_ts"].number(), now) << "the finder's record follows on its tick";
    // The second player struck the blow and yet holds the older record, which follows only with
    // that player's next call. The map has no such delay, as it showed the lowered health to the
    // finder at once.
    EXPECT_LT(heldBy(2)["record"]["updated_ts"].number(), now) << "the other's waits for its own";
    call(two, "city/noop");
    EXPECT_EQ(heldBy(2)["record"]["updated_ts"].number(), now);
    // The two members take turns, with an hour before each blow for their energy to grow back. The
    // loop ends when the finder no longer holds the record, and the limit of 40 keeps it from
    // running on if the beast does not fall.
    for (int blow = 0; blow < 40 && heldBy(1).isPresent(); ++blow) {
        now += 3600;
        ASSERT_EQ(errorOf(call(blow % 2 ? two : one, "march/attack_creature", at(second, {{"full_energy", "true"}}))),
                  "");
    }
    EXPECT_FALSE(heldBy(1).isPresent()) << "the beast fell";
    EXPECT_FALSE(heldBy(2).isPresent());
    EXPECT_FALSE(shownTo(two, second).isPresent());

    // A record that a member's map still holds after the beast is gone is taken away when it asks.
    EXPECT_EQ(errorOf(call(two, "locate_pve/despawn",
                           {{"alliance_id", key.substr(0, key.find('.'))},
                            {"locate_pve_alliance_private_tile_id", key.substr(key.find('.') + 1)}})),
              kRequestFailed)
        << "it holds no such record";
}

/// A member who leaves the alliance leaves its hunt behind: the beast goes from that player's map, the player's hero
/// may no longer strike it, and the record goes on the next tick, while the members who stay still see it.
TEST_F(MarchRulesTest, AMemberWhoLeavesTheAllianceNoLongerSeesOrHuntsItsBeast) {
    server->change(
        1, [](Call& call) { call.player.set("EmpireInventory", "4247", {{"item_id", 4247}, {"item_count", 1}}); });
    ASSERT_EQ(errorOf(call(one, "alliance/create_alliance", {{"name", "Hunters"}, {"tag", "HNT"}})), "");
    ASSERT_EQ(errorOf(call(two, "alliance/join_or_apply_alliance_by_tag", {{"tag", "HNT"}})), "");
    ASSERT_EQ(errorOf(call(one, "locate_pve_inventory/use_locate", {{"item_id", 4247}})), "");
    Value held;
    for (const auto& [key, record] : records(2, "LocatePveAlliancePrivateTile").fields())
        held = record;
    ASSERT_TRUE(held.isPresent()) << "the other member holds the hunt";
    const Place place{held["province_id"].integer(), held["chunk_id"].integer(), held["tile_id"].integer()};
    const auto shownTo = [&](const std::string& session) {
        const Value chunks = Value::list({Value{{"p", place.province}, {"c", place.chunk}}});
        const Value answer = dataOf(call(session, "map/get_overlay_info", {{"chunks", json::encode(chunks)}}));
        for (const Value tile : answer["chunks"].at(0)["tiles"].items())
            if (tile["tile_id"].integer() == place.tile)
                return tile;
        return Value();
    };
    ASSERT_TRUE(shownTo(two).isPresent());
    // Here only the number of records matters, as the test asks whether the hunt is held at all
    // and not which one it is.
    const auto heldBy = [&](int id) {
        int count = 0;
        for (const auto& entry : records(id, "LocatePveAlliancePrivateTile").fields()) {
            (void)entry;
            ++count;
        }
        return count;
    };

    ASSERT_EQ(errorOf(call(two, "alliance/leave_alliance")), "");
    // The text after a check is printed when the check fails, so it describes the wrong result:
    // here, a beast that could still be seen by a player who had left.
    EXPECT_FALSE(shownTo(two).isPresent()) << "the beast stays on the map of one who left";
    EXPECT_EQ(errorOf(call(two, "march/attack_creature", at(place))), "marchcontroller_invalid_target");
    EXPECT_EQ(heldBy(2), 0) << "the record outlives the membership";
    // The hunt belongs to the alliance and goes on for those who stay. One member's leaving must
    // not remove it for the finder.
    EXPECT_TRUE(shownTo(one).isPresent()) << "the finder, still a member, sees it";
    EXPECT_EQ(heldBy(1), 1);
}

/// A horn's hunters locate the beast that the item names, a fight of the finder's own; a lantern's scouts a camp.
TEST_F(MarchRulesTest, ALocatedTargetIsTheOneThatTheItemNames) {
    server->change(1, [](Call& call) {
        call.player.set("EmpireInventory", "4244", {{"item_id", 4244}, {"item_count", 1}});
        call.player.set("EmpireInventory", "4245", {{"item_id", 4245}, {"item_count", 1}});
    });
    ASSERT_EQ(errorOf(call(one, "locate_pve_inventory/use_locate", {{"item_id", 4245}})), "");
    Value beast;
    for (const auto& [key, record] : records(1, "UserPrivateTile").fields())
        beast = record;
    ASSERT_TRUE(beast.isPresent());
    // The type of the record tells the two kinds of target apart: "rtc" for a beast and
    // "radar_intel" for a camp.
    EXPECT_EQ(beast["type"], "rtc");
    Value wolf;
    // The change is used only to look into the content: it finds the lone wolf's row by its uid
    // and writes nothing, so the test does not depend on the number given to the row.
    server->change(1, [&](Call& change) { wolf = change.findRow("WorldMapObjects", "uid", "wmo_lone_wolf"); });
    ASSERT_TRUE(wolf.isPresent());
    EXPECT_EQ(beast["tile_data"]["object_id"], wolf["id"]);
    EXPECT_EQ(records(1, "EmpireInventory")["4245"]["item_count"].number(), 0);
    EXPECT_EQ(errorOf(call(one, "locate_pve_inventory/use_locate", {{"item_id", 4244}})), "locate_pve_already_located")
        << "one target at a time, whatever finds it";

    // The hero hunts it down alone, and the next lantern finds a camp.
    server->change(1, [&](Call& change) {
        // Takes the whole data of the tile, lowers the health and writes all of it back, so the
        // object it stands for and the other fields stay as they were.
        Value data = beast["tile_data"];
        data.set("health", 1);
        change.player.set("UserPrivateTile", Key(beast["id"].text()), {{"tile_data", data}});
    });
    const Place place{beast["province_id"].integer(), beast["chunk_id"].integer(), beast["tile_id"].integer()};
    // With 1 health left, a single blow of the hero ends the hunt and marks the record as
    // completed, which clears the way for the next lantern.
    ASSERT_EQ(errorOf(call(one, "march/attack_creature", at(place))), "");
    EXPECT_TRUE(records(1, "UserPrivateTile")[Key(beast["id"].text())]["is_completed"].truthy());
    ASSERT_EQ(errorOf(call(one, "locate_pve_inventory/use_locate", {{"item_id", 4244}})), "");
    // Every record still held must be a camp. Had the finished wolf stayed behind, its type would
    // fail this check.
    for (const auto& [key, record] : records(1, "UserPrivateTile").fields())
        EXPECT_EQ(record["type"], "radar_intel");
}

/// Captives held in a located camp join the finder's city once the camp's guards are beaten, and only then.
TEST_F(MarchRulesTest, TheCaptivesOfALocatedCampJoinTheCityWhenItFalls) {
    server->change(
        1, [](Call& call) { call.player.set("EmpireInventory", "4246", {{"item_id", 4246}, {"item_count", 1}}); });
    ASSERT_EQ(errorOf(call(one, "locate_pve_inventory/use_locate", {{"item_id", 4246}})), "");
    Value camp;
    for (const auto& [key, record] : records(1, "UserPrivateTile").fields())
        camp = record;
    ASSERT_TRUE(camp.isPresent());
    EXPECT_EQ(camp["type"], "radar_intel");
    // Counts unit 1 in the first player's city, read afresh each time, as the captives are
    // expected to join exactly this unit.
    const auto swordsmen = [&] { return records(1, "city_unit")["1.1"]["unit_count"].number(); };
    const double before = swordsmen();
    const Place place{camp["province_id"].integer(), camp["chunk_id"].integer(), camp["tile_id"].integer()};
    // The first blow only wounds the camp. It shows that the captives are tied to the fall of the
    // camp and not to a fight with it.
    ASSERT_EQ(errorOf(call(one, "march/attack_creature", at(place))), "");
    EXPECT_FALSE(records(1, "UserPrivateTile")[Key(camp["id"].text())]["is_completed"].truthy());
    EXPECT_EQ(swordsmen(), before) << "still held";

    server->change(1, [&](Call& change) {
        // The data is read again instead of being taken from the record found earlier, because the
        // first blow has changed it since.
        Value data = records(1, "UserPrivateTile")[Key(camp["id"].text())]["tile_data"];
        data.set("health", 1);
        change.player.set("UserPrivateTile", Key(camp["id"].text()), {{"tile_data", data}});
    });
    ASSERT_EQ(errorOf(call(one, "march/attack_creature", at(place))), "");
    EXPECT_TRUE(records(1, "UserPrivateTile")[Key(camp["id"].text())]["is_completed"].truthy());
    // The camp's fall adds 40 swordsmen at once, with no march to bring them home. The next blow
    // is refused and the number stays, so they cannot be freed twice.
    EXPECT_EQ(swordsmen(), before + 40) << "the captives of the recruit row join the city";
    EXPECT_EQ(errorOf(call(one, "march/attack_creature", at(place))), "marchcontroller_invalid_target");
    EXPECT_EQ(swordsmen(), before + 40) << "freed once";
}

// Follows a gathering army through its arrival, its work and its turn for home, with the owner's
// calls settling each step. The army's arrival time is read anew for each leg, since the same
// field then holds the end of the work.
TEST_F(MarchRulesTest, GatheringCreditsTheLoadAndLowersTheTilesAmount) {
    const Value resource = findTile([](const Value& tile) { return tile["r_level"].integer() > 0; });
    ASSERT_TRUE(resource.isPresent());
    const Place place = placeOf(resource);
    const auto [unit, idle] = someTroops(1);
    const Value sent = call(one, "march/gather", at(place, {{"troops", json::encode(Value{{unit, idle}})}}));
    ASSERT_EQ(errorOf(sent), "");
    const std::string key = "1." + dataOf(sent).text();
    now = records(1, "army")[key]["dest_time"].number();
    call(one, "city/noop");
    const Value gathering = tileAt(place);
    EXPECT_EQ(gathering["user_id"].integer(), 1);
    EXPECT_EQ(records(1, "army")[key]["state"], "busy");
    // The load is what the army will carry off. The tile names it as soon as the work begins, and
    // it is needed later to work out what must be left.
    const double load = gathering["army_load"].number();
    EXPECT_GT(load, 0);

    now = records(1, "army")[key]["dest_time"].number();
    call(one, "city/noop");
    const Value left = tileAt(place);
    EXPECT_FALSE(left["user_id"].isPresent());
    // A tile that was emptied may no longer show an amount, so the sum is checked only when there
    // is one. A tile of 1000 from which a load of 300 was taken must show 700.
    if (left.isPresent() && left["r_amount"].isPresent())
        EXPECT_EQ(left["r_amount"].number(), resource["r_amount"].number() - load);
    EXPECT_EQ(records(1, "army")[key]["state"], "returning");
}

/// A plains tile offers wood as well as its food, once the stronghold stands at the level that the option needs: the
/// march that chose it brings home the wood, at the option's share of its load, and no food.
TEST_F(MarchRulesTest, AGatherOptionWaitsForItsBuildingAndBringsHomeItsOwnResource) {
    // Looks for a plains tile on which no army stands, since a held tile could be refused for that
    // reason and not for the option tested here.
    const Value plains = findTile([](const Value& tile) {
        return tile["resource_tile_data_uid"] == "rt_plains" && !tile["army_id"].isPresent();
    });
    const Value forest = findTile([](const Value& tile) { return tile["resource_tile_data_uid"] == "rt_forest"; });
    ASSERT_TRUE(plains.isPresent());
    ASSERT_TRUE(forest.isPresent());
    const Place place = placeOf(plains);
    const auto [unit, idle] = someTroops(1);
    // Sends all idle troops to gather with a chosen option. Refused tries leave the troops in the
    // city, so the same number can be sent again until one succeeds.
    const auto gather = [&](const Place& to, int option) {
        return call(one, "march/gather",
                    at(to, {{"troops", json::encode(Value{{unit, idle}})}, {"resource_gather_data_id", option}}));
    };
    EXPECT_EQ(errorOf(gather(place, 1)), "marchcontroller_invalid_target") << "the stronghold stands at level 1";
    call(one, "test/stronghold", {{"level", 2}});
    // Two pairs that must fail even with the higher stronghold: an option that belongs to the
    // plains asked of a forest, and a number that no option of the plains has.
    for (const auto& [to, option] : {std::pair{placeOf(forest), 1}, std::pair{place, 99}})
        EXPECT_EQ(errorOf(gather(to, option)), "marchcontroller_invalid_target")
            << "an option the level does not offer";

    const Value sent = gather(place, 1);
    ASSERT_EQ(errorOf(sent), "");
    const std::string key = "1." + dataOf(sent).text();
    now = records(1, "army")[key]["dest_time"].number();
    call(one, "city/noop");
    const double load = tileAt(place)["army_load"].number();
    ASSERT_GT(load, 1);
    // Stocks are stored multiplied by 3600, so they are divided here to compare them with a load.
    // "1.1" is the food of the city and "1.2" its wood.
    const auto stock = [&](const char* resource) {
        return records(1, "CityResource")[resource]["amount"].number() / 3600;
    };
    // The stock is brought up to the clock a thousandth of a second before the work ends. What the
    // city itself produces after that is too small to matter, so the difference measured below is
    // the army's wood alone.
    now = records(1, "army")[key]["dest_time"].number() - 0.001;
    call(one, "test/stock");
    const double food = stock("1.1");
    const double wood = stock("1.2");
    now += 0.001;
    call(one, "city/noop");
    EXPECT_EQ(records(1, "army")[key]["state"], "returning");
    // The option gives half the load, rounded down, so a load of 101 brings 50. The stock rises
    // when the army turns for home and not when it gets there. The tolerance covers the city's
    // production in the last thousandth of a second.
    EXPECT_NEAR(stock("1.2") - wood, std::floor(load * 0.5), 0.01);
    EXPECT_NEAR(stock("1.1"), food, 0.01);
}

/// An army camps only on open land with nothing on it. While it camps it holds the tile, which no other camp takes, and
/// the tile is empty again once the camp ends or is called back.
TEST_F(MarchRulesTest, AnArmyCampsOnAnEmptyTileWhichItHoldsUntilItLeaves) {
    const auto [unit, idle] = someTroops(1);
    ASSERT_GE(idle, 2);
    const Value troops = Value{{"troops", json::encode(Value{{unit, 1}})}};
    const Value resource = findTile([](const Value& tile) { return tile["r_level"].integer() > 0; });
    ASSERT_TRUE(resource.isPresent());
    // Three kinds of occupied ground: the player's own city, a foreign city and a resource tile
    // that no one is working on. The last one shows that a tile need not be held to be refused.
    for (const Place& taken : {cityOf(1), cityOf(2), placeOf(resource)})
        EXPECT_EQ(errorOf(call(one, "march/encamp", at(taken, troops))), "marchcontroller_invalid_target");

    // The first tile of the home chunk that takes a camp.
    const Place home = cityOf(1);
    std::optional<Place> ground;
    std::string key;
    // Tries the 256 tiles of the chunk in turn until the server accepts one. A refused try sends
    // no army, so only the accepted march uses up a troop.
    for (int tile = 1; tile <= 256 && !ground; ++tile) {
        const Place place{home.province, home.chunk, tile};
        const Value sent = call(one, "march/encamp", at(place, troops));
        if (errorOf(sent).empty()) {
            ground = place;
            key = "1." + dataOf(sent).text();
        }
    }
    ASSERT_TRUE(ground) << "no tile of the home chunk takes a camp";
    EXPECT_FALSE(tileAt(*ground)["user_id"].isPresent()) << "the tile is free until the army is there";

    now = records(1, "army")[key]["dest_time"].number();
    call(one, "city/noop");
    const Value camp = tileAt(*ground);
    EXPECT_EQ(camp["overlay"].integer(), static_cast<int>(Overlay::Army));
    EXPECT_EQ(camp["user_id"].integer(), 1);
    // Cutting off the first two characters removes the "1." and leaves the number of the march,
    // which is how a tile names the army that holds it.
    EXPECT_EQ(camp["army_id"].text(), key.substr(2));
    EXPECT_EQ(records(1, "army")[key]["state"], "busy");
    EXPECT_EQ(errorOf(call(one, "march/encamp", at(*ground, troops))), "marchcontroller_invalid_target")
        << "the player's next army finds the tile held";

    // The camp ends on its own and the army turns home.
    now = records(1, "army")[key]["dest_time"].number();
    call(one, "city/noop");
    EXPECT_EQ(records(1, "army")[key]["state"], "returning");
    EXPECT_FALSE(tileAt(*ground)["user_id"].isPresent());

    // A camp called back leaves the tile at once.
    const Value again = call(one, "march/encamp", at(*ground, troops));
    // The first army is still on its way home, so this camp needs the second of the two idle
    // troops asserted at the start. It also shows that the tile can be taken again once it is
    // free.
    ASSERT_EQ(errorOf(again), "");
    const std::string second = "1." + dataOf(again).text();
    now = records(1, "army")[second]["dest_time"].number();
    call(one, "city/noop");
    ASSERT_EQ(tileAt(*ground)["user_id"].integer(), 1);
    ASSERT_EQ(errorOf(call(one, "inventory/use_march_recall", {{"army_id", second}, {"item_id", 902}, {"buy", 1}})),
              "");
    EXPECT_EQ(records(1, "army")[second]["state"], "returning");
    // No time has passed since the recall, so the tile is freed by the recall itself and not by
    // the army's arrival at home.
    EXPECT_FALSE(tileAt(*ground)["user_id"].isPresent());
}

/// An army that camps on another player's camp attacks it; the winner holds the tile, and an ally's camp is no target.
TEST_F(MarchRulesTest, AnArmyThatCampsOnAForeignCampFightsItAndTheWinnerHoldsTheTile) {
    const auto [unit, idle] = someTroops(2);
    ASSERT_GE(idle, 1);
    const Place home = cityOf(1);
    std::optional<Place> ground;
    std::string campKey;
    // The second player looks for ground near the first player's city, so that the first has only
    // a short way to go. A single troop camps there, which makes the later fight one-sided.
    for (int tile = 1; tile <= 256 && !ground; ++tile) {
        const Place place{home.province, home.chunk, tile};
        const Value sent = call(two, "march/encamp", at(place, {{"troops", json::encode(Value{{unit, 1}})}}));
        if (errorOf(sent).empty()) {
            ground = place;
            campKey = "1." + dataOf(sent).text();
        }
    }
    ASSERT_TRUE(ground) << "no tile of the home chunk takes a camp";
    now = records(2, "army")[campKey]["dest_time"].number();
    call(two, "city/noop");
    ASSERT_EQ(tileAt(*ground)["user_id"].integer(), 2);
    // The camp stands for as long as the attackers take to come.
    server->change(2, [&](Call& call) {
        // Reads the march from the kingdom's records, moves its end a day ahead and saves it for
        // the kingdom and the player together. Otherwise the camp could end before the attackers
        // arrive, and there would be no one to fight.
        Value camp = call.kingdom.record("march", marchKey(2, Value(campKey.substr(2)).integer()));
        camp.set("dest_time", now + 86400);
        saveMarch(call.kingdom, call.player, camp, call.now);
    });

    const auto [ownUnit, ownIdle] = someTroops(1);
    // The call is the same as for camping on open land, with an extra parameter that says an
    // attack is meant.
    const Value attack = at(*ground, {{"troops", json::encode(Value{{ownUnit, ownIdle}})}, {"attack_intended", 1}});
    ASSERT_EQ(errorOf(call(one, "alliance/create_alliance", {{"name", "Night Owls"}, {"tag", "OWL"}})), "");
    ASSERT_EQ(errorOf(call(two, "alliance/join_or_apply_alliance_by_tag", {{"tag", "OWL"}})), "");
    EXPECT_EQ(errorOf(call(one, "march/encamp", attack)), "marchcontroller_invalid_target") << "an ally's camp";
    // The two share an alliance only for the check above. The second player leaves again, so that
    // the same target is a foreign one when the march is really sent.
    ASSERT_EQ(errorOf(call(two, "alliance/leave_alliance")), "");

    const Value sent = call(one, "march/encamp", attack);
    ASSERT_EQ(errorOf(sent), "");
    const std::string key = "1." + dataOf(sent).text();
    now = records(1, "army")[key]["dest_time"].number();
    call(one, "city/noop");
    // The winners do not go home but take over the camp. Their army is the one the tile now names,
    // in place of the beaten one.
    EXPECT_EQ(records(1, "army")[key]["state"], "busy") << "the winner camps there";
    const Value held = tileAt(*ground);
    EXPECT_EQ(held["user_id"].integer(), 1);
    EXPECT_EQ(held["army_id"].text(), key.substr(2));
    EXPECT_EQ(records(2, "army")[campKey]["state"], "returning") << "the beaten camp goes home";
    const std::vector<Value> defended = reportsOf(two);
    ASSERT_FALSE(defended.empty());
    EXPECT_EQ(defended.front()["combat_info"]["target_type"], "encamped");
    EXPECT_FALSE(defended.front()["combat_info"]["is_attacker"].truthy());
    const std::vector<Value> attacked = reportsOf(one);
    ASSERT_FALSE(attacked.empty());
    EXPECT_TRUE(attacked.front()["combat_info"]["is_attacker"].truthy());
}

/// An army may attack another player's army that gathers on a resource tile, not an ally's and not a tile that no one
/// holds. Beaten, the gatherers leave the tile free and go home; both sides read the fight as one over a resource.
TEST_F(MarchRulesTest, AnArmyAttacksAForeignGathererWhichLeavesTheTileWhenBeaten) {
    const Value resource = findTile([](const Value& tile) { return tile["r_level"].integer() > 0; });
    ASSERT_TRUE(resource.isPresent());
    const Place place = placeOf(resource);
    const auto [ownUnit, ownIdle] = someTroops(1);
    const Value attack = at(place, {{"troops", json::encode(Value{{ownUnit, ownIdle}})}});
    // A free resource tile is no target, because an attack needs an army to fight. The same
    // parameters succeed later, when a foreign army gathers there.
    EXPECT_EQ(errorOf(call(one, "march/attack", attack)), "marchcontroller_invalid_target") << "no one gathers there";

    const auto [unit, idle] = someTroops(2);
    ASSERT_GE(idle, 1);
    const Value gathering = call(two, "march/gather", at(place, {{"troops", json::encode(Value{{unit, 1}})}}));
    ASSERT_EQ(errorOf(gathering), "");
    const std::string gatherKey = "1." + dataOf(gathering).text();
    now = records(2, "army")[gatherKey]["dest_time"].number();
    call(two, "city/noop");
    ASSERT_EQ(tileAt(place)["user_id"].integer(), 2);
    // The gathering lasts for as long as the attackers take to come.
    server->change(2, [&](Call& call) {
        // Puts the end of the gathering a day ahead in the saved march, so that the gatherers are
        // still at work when the attack arrives.
        Value march = call.kingdom.record("march", marchKey(2, Value(gatherKey.substr(2)).integer()));
        march.set("dest_time", now + 86400);
        saveMarch(call.kingdom, call.player, march, call.now);
    });

    ASSERT_EQ(errorOf(call(one, "alliance/create_alliance", {{"name", "Night Owls"}, {"tag", "OWL"}})), "");
    ASSERT_EQ(errorOf(call(two, "alliance/join_or_apply_alliance_by_tag", {{"tag", "OWL"}})), "");
    EXPECT_EQ(errorOf(call(one, "march/attack", attack)), "marchcontroller_invalid_target") << "an ally's gatherers";
    ASSERT_EQ(errorOf(call(two, "alliance/leave_alliance")), "");

    const Value sent = call(one, "march/attack", attack);
    ASSERT_EQ(errorOf(sent), "");
    const std::string key = "1." + dataOf(sent).text();
    // Makes sure that the attack comes before the gathering ends. If the gatherers had already
    // left, the march would meet no one and the checks below would say nothing about a fight.
    ASSERT_LT(records(1, "army")[key]["dest_time"].number(), records(2, "army")[gatherKey]["dest_time"].number())
        << "the attack comes while the gatherers are still there";
    now = records(1, "army")[key]["dest_time"].number();
    call(one, "city/noop");
    EXPECT_EQ(records(1, "army")[key]["state"], "returning") << "the attackers go home";
    const std::string outcome = records(1, "army")[key]["outcome"].text();
    EXPECT_TRUE(outcome == "victory" || outcome == "total_victory") << outcome << ": all the idle troops against one";
    const Value freed = tileAt(place);
    EXPECT_FALSE(freed["user_id"].isPresent());
    EXPECT_FALSE(freed["army_id"].isPresent());
    // The amount is the same as before anyone came, so gathering that is broken off takes nothing
    // from the tile.
    EXPECT_EQ(freed["r_amount"].number(), resource["r_amount"].number()) << "the beaten gatherers carry nothing off";
    const Value beaten = records(2, "army")[gatherKey];
    // Only one troop gathered there, so the army may have been wiped out or may have a way home.
    // Either is accepted, but it must not still be at work.
    EXPECT_TRUE(!beaten.isPresent() || beaten["state"] == "returning") << "the beaten gatherers go home";
    const std::vector<Value> defended = reportsOf(two);
    ASSERT_FALSE(defended.empty());
    EXPECT_EQ(defended.front()["combat_info"]["target_type"], "resource");
    EXPECT_FALSE(defended.front()["combat_info"]["is_attacker"].truthy());
    const std::vector<Value> attacked = reportsOf(one);
    ASSERT_FALSE(attacked.empty());
    EXPECT_TRUE(attacked.front()["combat_info"]["is_attacker"].truthy());
}

/// A caravan goes only to a member of the sender's alliance; one whose member left on the way brings the goods home.
TEST_F(MarchRulesTest, ACaravanGoesToMembersOnlyAndBringsItsGoodsHomeFromOneWhoLeft) {
    // A caravan needs a market in the sender's city. Its number is looked up in the content by the
    // uid, so the test does not depend on the row's id.
    server->change(1, [](Call& call) {
        call.player.set("building", "1.12",
                        {{"building_id", call.row("Building", "uid", "building_c_urban_market")["id"]}, {"level", 1}});
    });
    const Value wood = json::encode(Value{{"cur_wood", 100}});
    EXPECT_EQ(errorOf(call(one, "march/trade", {{"member_id", 2}, {"resources", wood}})), "alliance_trade_not_ally")
        << "no alliance, no trade";
    ASSERT_EQ(errorOf(call(one, "alliance/create_alliance", {{"name", "Carters"}, {"tag", "CRT"}})), "");
    EXPECT_EQ(errorOf(call(one, "march/trade", {{"member_id", 2}, {"resources", wood}})), "alliance_trade_not_ally")
        << "a stranger to the alliance";
    EXPECT_EQ(errorOf(call(one, "march/trade", {{"member_id", 1}, {"resources", wood}})), "alliance_trade_not_ally")
        << "not to oneself";
    ASSERT_EQ(errorOf(call(two, "alliance/join_or_apply_alliance_by_tag", {{"tag", "CRT"}})), "");
    // A stock is worked out only when it is touched, so the saved amount can lag behind the clock.
    // It is settled here first, or production up to now would be mixed into the cost of the
    // caravan.
    call(one, "test/stock");
    const double before = records(1, "CityResource")["1.2"]["amount"].number() / 3600;
    const Value sent = call(one, "march/trade", {{"member_id", 2}, {"resources", wood}});
    ASSERT_EQ(errorOf(sent), "");
    const std::string key = "1." + dataOf(sent).text();
    const Value caravan = records(1, "army")[key];
    EXPECT_EQ(caravan["type"], "trade");
    // The sender pays 111 for 100 wood that is sent, as the tax comes on top and is not taken out
    // of the goods. The clock has not moved since the stock was settled, so no production disturbs
    // the sum.
    EXPECT_DOUBLE_EQ(before - records(1, "CityResource")["1.2"]["amount"].number() / 3600, 100 + 11)
        << "the wood and the market's tax";

    call(two, "test/stock");
    const double theirs = records(2, "CityResource")["1.2"]["amount"].number() / 3600;
    // The member leaves after the caravan has set out. The membership was checked at departure,
    // and the arrival must check it again.
    ASSERT_EQ(errorOf(call(two, "alliance/leave_alliance")), "");
    now = caravan["dest_time"].number();
    call(one, "city/noop");
    const Value back = records(1, "army")[key];
    ASSERT_EQ(back["state"], "returning");
    call(two, "test/stock");
    // The city goes on producing while the caravan is on its way, so the stock may have grown. It
    // is only required that the growth stays below the 100 that a delivery would add.
    EXPECT_LT(records(2, "CityResource")["1.2"]["amount"].number() / 3600 - theirs, 100) << "nothing for one who left";
    call(one, "test/stock");
    const double onTheWay = records(1, "CityResource")["1.2"]["amount"].number() / 3600;
    now = back["dest_time"].number();
    call(one, "city/noop");
    EXPECT_FALSE(records(1, "army")[key].isPresent());
    // At least 100 more than before the return, since the city's own production on the way home
    // comes on top.
    EXPECT_GE(records(1, "CityResource")["1.2"]["amount"].number() / 3600, onTheWay + 100) << "the wood came home";
}

/// A reinforcement that stands in an ally's city fights beside the city's own troops and loses its share of the fallen.
TEST_F(MarchRulesTest, AReinforcementDefendsTheAllysCityAndTakesItsShareOfTheLosses) {
    ASSERT_EQ(errorOf(call(one, "alliance/create_alliance", {{"name", "Wardens"}, {"tag", "WRD"}})), "");
    ASSERT_EQ(errorOf(call(two, "alliance/join_or_apply_alliance_by_tag", {{"tag", "WRD"}})), "");
    // The ally's city gets an embassy, which it needs to take in the reinforcements. The row's id
    // is looked up by its uid.
    server->change(2, [](Call& call) {
        call.player.set("building", "1.30",
                        {{"building_id", call.row("Building", "uid", "building_c_urban_embassy")["id"]}, {"level", 1}});
    });
    const auto [unit, idle] = someTroops(1);
    ASSERT_GE(idle, 10);
    const Value sent =
        call(one, "alliance_war/send_reinforcements", at(cityOf(2), {{"troops", json::encode(Value{{unit, 10}})}}));
    ASSERT_EQ(errorOf(sent), "");
    const std::string key = "1." + dataOf(sent).text();
    now = records(1, "army")[key]["dest_time"].number();
    call(one, "city/noop");
    // The army stays in the city as a standing march. It is not added to the defender's own
    // troops, and it keeps its record with its sender.
    ASSERT_EQ(records(1, "army")[key]["state"], "busy");

    const std::string three = logIn("three");
    // The fixture ages only the first two players, so the third is brought to the same footing
    // before it raids.
    call(three, "test/age");
    const auto [raiders, count] = someTroops(3);
    const double homeTroops = records(2, "city_unit")[Key("1." + unit)]["unit_count"].number();
    const Value raid = call(three, "march/attack", at(cityOf(2), {{"troops", json::encode(Value{{raiders, count}})}}));
    ASSERT_EQ(errorOf(raid), "");
    now = records(3, "army")["1." + dataOf(raid).text()]["dest_time"].number();
    call(three, "city/noop");
    const std::vector<Value> defended = reportsOf(two);
    ASSERT_FALSE(defended.empty());
    const Value side = defended.front()["defender"]["troops"][Key(unit)];
    // The report adds the city's own troops and the ally's of the same unit into one line. With 40
    // at home and 10 sent to help, it must say 50.
    EXPECT_EQ(side["sent"].number(), homeTroops + 10) << "the reinforcement stood with the city's own troops";
    const Value standing = records(1, "army")[key];
    EXPECT_EQ(standing["state"], "busy") << "what is left stands on";
    const double left = standing["troops"][Key(unit)].number();
    EXPECT_LT(left, 10) << "the reinforcement lost its share";
    // The loss of the reinforcement is smaller than the loss the report gives for the unit, so the
    // rest fell among the city's own. Neither side carries the whole loss.
    EXPECT_LT(10 - left, side["lost"].number()) << "the city's own troops fell too";
    // The march keeps its own count of the fallen. If 6 of the 10 are left, it must say 4, which
    // matters later because they are only dealt with when the march gets home.
    EXPECT_EQ(standing["fallen"][Key(unit)].number(), 10 - left) << "the fallen go home with the march";
}

/// The city tells that allies stand in it; a shield raised past them sends them home, and then none stand there.
TEST_F(MarchRulesTest, AShieldRaisedPastReinforcementsSendsThemHome) {
    ASSERT_EQ(errorOf(call(one, "alliance/create_alliance", {{"name", "Wardens"}, {"tag", "WRD"}})), "");
    ASSERT_EQ(errorOf(call(two, "alliance/join_or_apply_alliance_by_tag", {{"tag", "WRD"}})), "");
    server->change(2, [](Call& call) {
        call.player.set("building", "1.30",
                        {{"building_id", call.row("Building", "uid", "building_c_urban_embassy")["id"]}, {"level", 1}});
    });
    // The answer is a number of troops, 0 at first and 10 once the reinforcement stands in the
    // city, and not merely a yes or no.
    EXPECT_EQ(dataOf(call(two, "city/has_defensive_reinforcement")).number(), 0);
    const auto [unit, idle] = someTroops(1);
    ASSERT_GE(idle, 10);
    const Value sent =
        call(one, "alliance_war/send_reinforcements", at(cityOf(2), {{"troops", json::encode(Value{{unit, 10}})}}));
    ASSERT_EQ(errorOf(sent), "");
    const std::string key = "1." + dataOf(sent).text();
    EXPECT_EQ(dataOf(call(two, "city/has_defensive_reinforcement")).number(), 0) << "still on its way";
    now = records(1, "army")[key]["dest_time"].number();
    call(one, "city/noop");
    ASSERT_EQ(records(1, "army")[key]["state"], "busy");
    EXPECT_EQ(dataOf(call(two, "city/has_defensive_reinforcement")).number(), 10);

    const auto shields = [&] { return records(2, "EmpireInventory")["311"]["item_count"].number(); };
    const double held = shields();
    ASSERT_GE(held, 1);
    // The ordinary use is refused while allies stand in the city, and the refusal must cost
    // nothing: the shield is still held and the reinforcement has not moved.
    EXPECT_EQ(errorOf(call(two, "inventory/use_buff_item", {{"item_id", 311}})), "buff_reinforcements_present")
        << "a plain shield asks first";
    EXPECT_EQ(shields(), held);
    EXPECT_EQ(records(1, "army")[key]["state"], "busy");
    // The same item through another action, which raises the shield in spite of the allies. It
    // uses up the item and sends them home in one step.
    ASSERT_EQ(errorOf(call(two, "inventory/forced_truce_item_use", {{"item_id", 311}})), "");
    EXPECT_EQ(shields(), held - 1) << "the shield is raised";
    const Value going = records(1, "army")[key];
    EXPECT_EQ(going["state"], "returning");
    EXPECT_EQ(going["troops"][Key(unit)].number(), 10);
    EXPECT_EQ(dataOf(call(two, "city/has_defensive_reinforcement")).number(), 0);
    const double before = records(1, "city_unit")[Key("1." + unit)]["unit_count"].number();
    now = going["dest_time"].number();
    call(one, "city/noop");
    EXPECT_FALSE(records(1, "army")[key].isPresent()) << "home again";
    // The count is read just before the arrival and again after it, so all ten must have come back
    // and none may be added twice.
    EXPECT_EQ(records(1, "city_unit")[Key("1." + unit)]["unit_count"].number(), before + 10);
}

/// A rally of an alliance on a creature, which the creature's popup offers, strikes it when it arrives and comes home
/// whole; without an alliance there is no rally.
TEST_F(MarchRulesTest, ARallyOnACreatureStrikesItAndComesHomeWhole) {
    const Value creature =
        findTile([](const Value& tile) { return tile["overlay"].integer() == static_cast<int>(Overlay::Creature); });
    ASSERT_TRUE(creature.isPresent());
    const Place place = placeOf(creature);
    const auto [unit, idle] = someTroops(1);
    const Value params = at(place, {{"troops", json::encode(Value{{unit, idle}})}, {"rally_time_option", 1}});
    call(one, "login/login");
    // The same parameters are refused here and accepted once an alliance exists, so the membership
    // is the only thing that changes between the two calls.
    EXPECT_EQ(errorOf(call(one, "alliancewar/declare_war", params)), "alliance_error_not_member");
    ASSERT_EQ(errorOf(call(one, "alliance/create_alliance", {{"name", "Night Owls"}, {"tag", "OWL"}})), "");
    ASSERT_EQ(errorOf(call(one, "alliancewar/declare_war", params)), "");
    EXPECT_FALSE(tileAt(place)["health"].isPresent()) << "unhurt before the rally";
    // Finds the player's march of the type "war" afresh on each use, since its state and times
    // change with each leg. An empty value means that there is no rally.
    const auto war = [this] {
        for (const auto& [key, army] : records(1, "army").fields())
            if (army["type"] == "war")
                return army;
        return Value();
    };
    // It gathers, then sets out, then strikes.
    for (int leg = 0; leg < 2; ++leg) {
        // The first round ends the time of gathering, and the record then holds the arrival at the
        // creature, which the second round reads. One second past the time is enough for the tick
        // to settle each step.
        now = war()["dest_time"].number() + 1;
        server->tick();
    }
    const Value struck = tileAt(place);
    EXPECT_LT(struck["health"].number(), struck["max_health"].number());
    EXPECT_EQ(war()["state"], "returning");
    EXPECT_EQ(war()["troops"][unit].integer(), idle) << "a creature's defence takes no troops";
}

} // namespace
} // namespace veldrane::sandbox
