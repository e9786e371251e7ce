/*
 * Plays out a city wall's fires, its repair and the heroes posted on it against a running server
 * with the sample content. The fixture's test actions start a fire, write wall fields and read the
 * gold, while the tests send the client's own requests in between. Burning is settled when a
 * request comes in, so a test moves `now`, sends a request and then reads the saved wall. An
 * answer can carry events after its first message, and the loss of a city is announced that way.
 */
#include "base/Json.h"
#include "platform/app/Process.h"
#include "sandbox/game/GameServer.h"
#include "sandbox/rules/AllRules.h"
#include "sandbox/rules/CityRules.h"
#include "sandbox/rules/CityWall.h"
#include "support/TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <optional>

namespace veldrane::sandbox {
namespace {

/// One client of the sample kingdom, whose wall the test sets on fire.
class CityWallRulesTest : public testing::Test {
protected:
    CityWallRulesTest() {
        rules.actions["test/noop"] = [](Call&) { return Value(); };
        rules.actions["test/fire"] = [](Call& call) {
            CityWall::catchFire(call);
            return Value();
        };
        // The "fields" parameter is JSON text that call.json parses, so a test encodes it first.
        rules.actions["test/wall"] = [](Call& call) {
            call.player.set("UserCityWall", kCityKey, call.json("fields"));
            return Value();
        };
        rules.actions["test/gold"] = [](Call& call) { return Value(balanceOf(call, "cur_favor")); };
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
    static Value dataOf(const Value& messages) { return messages.at(0)["content"]["data"]; }
    // Skips message 0, the answer itself, and returns the data of the events with that name in the
    // order they came; none found gives an empty list.
    static std::vector<Value> eventsIn(const Value& messages, const std::string& name) {
        std::vector<Value> found;
        for (std::size_t i = 1; i < messages.size(); ++i)
            if (messages.at(i)["type"] == "event" && messages.at(i)["content"]["name"] == name)
                found.push_back(messages.at(i)["content"]["data"]);
        return found;
    }
    Value wall() { return server->savedPlayer(1)["records"]["UserCityWall"][kCityKey]; }
    double gold() { return dataOf(call("test/gold")).number(); }

    double now = 1'800'000'000.0;
    TemporaryDirectory state;
    ContentServer content{platform::findInstallDirectory() + "/content/game"};
    Rules rules = allRules();
    std::optional<GameServer> server;
    std::string session;
};

TEST_F(CityWallRulesTest, AFireBurnsTheWallAndCostsMoreToPutOutEachTimeInADay) {
    ASSERT_EQ(wall()["health"], 1000) << "a new city's wall stands whole";
    EXPECT_EQ(errorOf(call("city_wall/extinguish")), "citywall_error_not_on_fire");
    EXPECT_EQ(errorOf(call("city_wall/repair")), "citywall_error_full_health");

    // Each fire of one day costs more to put out than the last, up to the dearest; the next day starts again.
    const double costs[] = {20, 50, 100, 100};
    for (const double cost : costs) {
        ASSERT_EQ(errorOf(call("test/fire")), "");
        // Forty seconds at a quarter of a point burn 10 points a round. Repair is refused while
        // the fire lasts and is not asked for between rounds, so four rounds add up to 40 points
        // and health ends at 960.
        now += 40;
        EXPECT_EQ(errorOf(call("city_wall/repair")), "citywall_error_on_fire");
        const double before = gold();
        ASSERT_EQ(errorOf(call("city_wall/extinguish")), "");
        EXPECT_EQ(before - gold(), cost);
    }
    EXPECT_EQ(wall()["health"], 1000 - 4 * 40 * 0.25) << "a quarter of a point a second while it burnt";
    EXPECT_EQ(wall()["extinguish_count"], 4);

    // After a day without a new fire the count starts over, so this one counts as the first and
    // costs 20 again.
    now += 24 * 3600;
    ASSERT_EQ(errorOf(call("test/fire")), "");
    const double before = gold();
    ASSERT_EQ(errorOf(call("city_wall/extinguish")), "");
    EXPECT_EQ(before - gold(), 20);
    EXPECT_EQ(wall()["extinguish_count"], 1);

    ASSERT_EQ(errorOf(call("city_wall/repair")), "");
    EXPECT_EQ(wall()["health"], 1000);

    // A fire that is left alone dies down by itself, and burns no longer than it lasts.
    ASSERT_EQ(errorOf(call("test/fire")), "");
    // The clock moves 2400 seconds but the fire lasts 1800, so 450 points burn and health is 550,
    // not the 400 that the whole span would give.
    now += 1800 + 600;
    call("test/noop");
    EXPECT_EQ(wall()["health"], 1000 - 1800 * 0.25);
    EXPECT_EQ(errorOf(call("city_wall/extinguish")), "citywall_error_not_on_fire");
}

TEST_F(CityWallRulesTest, OnlyTheWallsSlotsTakeHeroesAndEachHeroOnce) {
    // The request carries the whole assignment of slots to heroes as JSON text. A slot that it
    // leaves out is emptied, which is why an empty map at the end clears slot 11.
    const auto update = [&](const Value& slots) {
        return errorOf(call("city_wall/update_city_wall_slots", {{"hero_slot_ids_to_hero_ids", json::encode(slots)}}));
    };
    ASSERT_EQ(update({{"11", 1}}), "");
    EXPECT_EQ(server->savedPlayer(1)["records"]["UserCityWallSlot"]["11"]["hero_id"], 1);
    EXPECT_EQ(update({{"1", 1}}), "citywall_error_invalid_slot") << "a marching slot is none of the wall's";
    EXPECT_EQ(update({{"11", 1}, {"12", 1}}), "citywall_error_hero_twice");
    EXPECT_EQ(update({{"12", 99}}), "herocontroller_hero_not_available");
    EXPECT_EQ(server->savedPlayer(1)["records"]["UserCityWallSlot"]["11"]["hero_id"], 1) << "a refusal changes nothing";
    ASSERT_EQ(update(Value::map()), "");
    EXPECT_FALSE(server->savedPlayer(1)["records"]["UserCityWallSlot"]["11"].isPresent());
}

TEST_F(CityWallRulesTest, AWallBurntDownMovesTheCityAndTellsThePlayerOnceSignedOrAtTheNextLogin) {
    const Value home = server->savedPlayer(1)["records"]["city"][kCityKey]["map"];
    // Ten points last 40 seconds at a quarter of a point a second, so after 60 the wall is gone
    // and the next request moves the city.
    ASSERT_EQ(errorOf(call("test/wall", {{"fields", json::encode({{"health", 10}})}})), "");
    ASSERT_EQ(errorOf(call("test/fire")), "");
    now += 60;
    // The notice comes along with the answer to the request that settles the fire, so this answer
    // is kept and searched.
    const Value messages = call("test/noop");
    const Value moved = server->savedPlayer(1)["records"]["city"][kCityKey]["map"];
    EXPECT_NE(moved["tile_id"], home["tile_id"]);
    EXPECT_EQ(wall()["health"], 1000) << "the wall stands anew where the city settles";
    EXPECT_FALSE(wall()["fire_end_ts"].number() > now);
    const std::vector<Value> notices = eventsIn(messages, "EVENT_EMPIRE_RECEIVED_NOTICE");
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices.at(0)["reason"], 7);
    EXPECT_EQ(dataOf(call("profile/get_player_info"))["my_cities_destroyed"].number(), 1);

    // Unsigned, the notice is listed once at the next login.
    const Value login = dataOf(call("login/login"));
    // The login lists the notice under its reason number, 7. Once listed it is left out of the
    // next login, but its id can still be signed for.
    EXPECT_TRUE(login["missed_events"]["7"].truthy());
    EXPECT_FALSE(dataOf(call("login/login"))["missed_events"].isPresent());
    EXPECT_EQ(errorOf(call("EventReceipt/sign_in", {{"receipt_id", notices.at(0)["id"]}})), "");
    EXPECT_EQ(errorOf(call("EventReceipt/sign_in", {{"receipt_id", 12345}})), "error_request_failed");
}

} // namespace
} // namespace veldrane::sandbox
