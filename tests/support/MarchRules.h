/*
 * Sets up a game server on a temporary directory for march tests, with short ways to act as a
 * client and look at the outcome. The constructor adds test actions to the rules, builds the
 * server with them, ties it to `now` and logs in two clients. A test then sends actions through
 * `call`, whose messages `dataOf`, `errorOf` and `heard` take apart. `records` reads the saved
 * player straight from the server, whereas the map searches ask as the first client and build on
 * `findTile`.
 */
#pragma once

#include "base/Json.h"
#include "game/military/marches/maths/MarchMaths.h"
#include "platform/app/Process.h"
#include "sandbox/game/GameServer.h"
#include "sandbox/rules/AllRules.h"
#include "sandbox/rules/CityRules.h"
#include "sandbox/rules/EventRules.h"
#include "sandbox/rules/HostilePolicy.h"
#include "sandbox/rules/Marches.h"
#include "sandbox/rules/WorldLayout.h"
#include "support/TemporaryDirectory.h"
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>
#include <optional>

namespace veldrane::sandbox {

using namespace WorldLayout;

/// Marches on the sample kingdom, with two clients in it and the clock in the test's hand.
class MarchRulesTest : public testing::Test {
protected:
    MarchRulesTest() {
        // The record key is fixed, so the building goes to the same place for whichever player
        // calls.
        rules.actions["test/hospital"] = [](Call& call) {
            call.player.set("building", "1.12",
                            {{"uid", "building_c_urban_hospital"}, {"building_id", 10}, {"level", 1}});
            return Value();
        };
        // The caller's first start lies long enough ago that no new player's shield covers its city.
        rules.actions["test/age"] = [](Call& call) {
            // The extra 1 makes the age one more than the shield's length, so it is past the limit
            // whether or not the limit itself still counts as shielded.
            call.player.set("user", std::to_string(call.player.id()),
                            {{"install_ts", call.now - kNewPlayerShield - 1}});
            return Value();
        };
        rules.actions["test/stronghold"] = [](Call& call) {
            call.player.set("building", "1.1", {{"level", call.integer("level")}});
            return Value();
        };
        // Brings the city's stock up to the clock, which production otherwise does only as it is spent or paid.
        rules.actions["test/stock"] = [](Call& call) {
            // The empty map adds no goods of its own; the call is made for the bringing up to date
            // alone.
            credit(call, Value::map());
            return Value();
        };
        rules.actions["test/truce"] = [](Call& call) {
            startBuff(call, "buff_truce", call.integer("seconds"));
            return Value();
        };
        server.emplace(state.path(), content, rules, "wss://127.0.0.1/realtime");
        // The server reads `now` anew through this function, so a test moves time by assigning to
        // the member. It is set before the logins, so that they already run on the test's clock.
        server->useClock([this] { return now; });
        server->controlKingdom({.seed = 1, .botCount = 4, .paused = true});
        one = logIn("one");
        two = logIn("two");
        for (const std::string& session : {one, two})
            call(session, "test/age");
    }

    std::string logIn(const std::string& name) {
        // The token from the answer is kept under the name and sent with the next login of that
        // name. At a first login `tokens[name]` creates an empty entry.
        const Value started = server->startSession(tokens[name]);
        tokens[name] = started["token"].text();
        return started["session"]["key"].text();
    }

    Value call(const std::string& session, const std::string& action, Value params = Value::map()) {
        params.set("_session", session);
        return server->call(action, params);
    }

    // The answer is read from the first message alone, while `heard` goes through the whole list
    // for an event of the given name.
    static Value dataOf(const Value& messages) { return messages.at(0)["content"]["data"]; }
    static std::string errorOf(const Value& messages) { return messages.at(0)["content"]["error"].text(); }
    static bool heard(const Value& messages, std::string_view name) {
        for (const Value message : messages.items())
            if (message["type"] == "event" && message["content"]["name"] == name)
                return true;
        return false;
    }

    Value records(int id, const std::string& classKey) { return server->savedPlayer(id)["records"][classKey]; }

    Place cityOf(int id) {
        const Value map = records(id, "city")["1"]["map"];
        return {map["province_id"].integer(), map["chunk_id"].integer(), map["tile_id"].integer()};
    }

    static Value at(const Place& place, Value params = Value::map()) {
        params.set("province_id", place.province);
        params.set("chunk_id", place.chunk);
        params.set("tile_id", place.tile);
        return params;
    }

    /// The first tile of the home province that a chunk answer shows and that passes the test.
    Value findTile(const std::function<bool(const Value&)>& test) {
        // Chunk numbers start at 1, so the last one is columns times rows: a grid of 3 by 2 would
        // ask for 1 to 6. They go out in one request, as JSON text within a parameter.
        Value chunks = Value::list();
        for (int chunk = 1; chunk <= kChunkColumns * kChunkRows; ++chunk)
            chunks.push(Value{{"p", kHomeProvince}, {"c", chunk}});
        const Value answer = dataOf(call(one, "map/get_overlay_info", {{"chunks", json::encode(chunks)}}));
        for (const Value chunk : answer["chunks"].items())
            for (const Value tile : chunk["tiles"].items())
                if (test(tile))
                    return tile;
        // An empty value tells the caller that no tile passed.
        return {};
    }

    static Place placeOf(const Value& tile) {
        return {tile["province_id"].integer(), tile["chunk_id"].integer(), tile["tile_id"].integer()};
    }

    Value tileAt(const Place& place) { return dataOf(call(one, "map/get_map_tile_info", at(place))); }

    /// The first player's points in the running solo event from one scoring rule.
    double soloPointsFor(const std::string& rule) {
        // The id can only be looked up with a `Call`, so `change` supplies one for player 1 and
        // the function passes the result out through `running`. Without a running event the answer
        // is -1, which no one can take for a score of 0.
        std::optional<std::int64_t> running;
        server->change(1, [&](Call& change) { running = runningSoloEventId(change); });
        if (!running)
            return -1;
        return dataOf(call(one, "gameevents/get_solo_score",
                           {{"event_id", static_cast<double>(*running)}}))["score_per_action"][rule]
            .number();
    }

    /// The payloads of the reports in a player's reports mailbox, newest first.
    std::vector<Value> reportsOf(const std::string& session) {
        std::vector<Value> reports;
        // Asks for at most 50 messages, so older reports beyond that are not in the result.
        const Value box = dataOf(call(session, "email/get_message_set", {{"mailbox_id", 2}, {"limit", 50}}));
        // The payload is itself JSON text in the first attachment. One that does not parse becomes
        // an empty value, which keeps one entry per message and the order intact.
        for (const Value message : box["message_list"].items())
            reports.push_back(json::decode(message["attachments"].at(0)["payload"].text()).value_or(Value()));
        return reports;
    }

    /// The city of another player that lies farthest from the first player's.
    Value farthestCity() {
        const Point home = pointOf(cityOf(1));
        Value best;
        // Starts below any distance, so the first city found is taken even at distance 0. Only a
        // greater distance replaces it: of cities at 4, 9 and 9 the second is kept.
        int farthest = -1;
        // The function never accepts a tile, which makes `findTile` visit them all; the result is
        // gathered in `best` and the return value is ignored.
        findTile([&](const Value& tile) {
            if (tile["overlay"].integer() != static_cast<int>(Overlay::City) || tile["user_id"].integer() == 1)
                return false;
            if (const int away = distance(pointOf(placeOf(tile)), home); away > farthest) {
                farthest = away;
                best = tile;
            }
            return false;
        });
        return best;
    }

    // Gives the tile as the first client's map shows it, with its overlay and owner, where
    // `cityOf` gives just the place from the saved record. It searches the home province only.
    Value cityOfPlayer(int id) {
        return findTile([id](const Value& tile) {
            return tile["overlay"].integer() == static_cast<int>(Overlay::City) && tile["user_id"].integer() == id;
        });
    }

    /// The first idle troops of the player: unit id and count.
    std::pair<std::string, int> someTroops(int id) {
        // Units with a count of 0 are passed over. If none are left, the result is an empty id and
        // 0.
        for (const auto& [key, units] : records(id, "city_unit").fields())
            if (units["unit_count"].integer() > 0)
                return {units["unit_id"].text(), units["unit_count"].integer()};
        return {};
    }

    double now = 1'800'000'000.0;
    TemporaryDirectory state;
    ContentServer content{platform::findInstallDirectory() + "/content/game"};
    Rules rules = allRules();
    // Optional because it can be built only after the constructor has added its actions to
    // `rules`. Declared after the directory, content and rules, it is destroyed before them.
    std::optional<GameServer> server;
    std::map<std::string, std::string> tokens;
    std::string one, two;
};

} // namespace veldrane::sandbox
