#include "base/Json.h"
#include "platform/app/Process.h"
#include "sandbox/game/GameServer.h"
#include "sandbox/rules/AllRules.h"
#include "sandbox/rules/HostilePolicy.h"
#include "sandbox/rules/WorldLayout.h"
#include "support/TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <vector>

namespace veldrane::sandbox {
namespace {

/// The map's rules on the sample kingdom, with two clients in it.
class MapRulesTest : public testing::Test {
protected:
    MapRulesTest() {
        server.emplace(state.path(), content, rules, "wss://127.0.0.1/realtime");
        server->useClock([this] { return now; });
        server->controlKingdom({.seed = 1, .botCount = 4, .paused = true});
        one = logIn("one");
        two = logIn("two");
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

    static Value dataOf(const Value& messages) { return messages.at(0)["content"]["data"]; }
    static std::string errorOf(const Value& messages) { return messages.at(0)["content"]["error"].text(); }

    WorldLayout::Place cityOf(int id) {
        const Value map = server->savedPlayer(id)["records"]["city"]["1"]["map"];
        return {map["province_id"].integer(), map["chunk_id"].integer(), map["tile_id"].integer()};
    }

    /// The city tiles that a chunk answer shows, by owner.
    static std::map<int, Value> citiesIn(const Value& answer) {
        std::map<int, Value> cities;
        for (const Value chunk : answer["chunks"].items())
            for (const Value tile : chunk["tiles"].items())
                if (tile["overlay"].integer() == static_cast<int>(WorldLayout::Overlay::City))
                    cities[tile["user_id"].integer()] = tile;
        return cities;
    }

    double now = 1'800'000'000.0;
    TemporaryDirectory state;
    ContentServer content{platform::findInstallDirectory() + "/content/game"};
    Rules rules = allRules();
    std::optional<GameServer> server;
    std::map<std::string, std::string> tokens;
    std::string one, two;
};

TEST_F(MapRulesTest, EachClientSeesTheOthersCityWithItsOwnersName) {
    Value chunks = Value::list();
    for (int chunk = 1; chunk <= 9; ++chunk)
        chunks.push(Value{{"p", 1}, {"c", chunk}});
    const Value answer = dataOf(call(one, "map/get_overlay_info", {{"chunks", json::encode(chunks)}}));
    const auto cities = citiesIn(answer);
    ASSERT_TRUE(cities.contains(1) && cities.contains(2));
    EXPECT_EQ(cities.at(2)["tile_id"].integer(), cityOf(2).tile);
    EXPECT_EQ(cities.at(2)["id"].integer(), cityOf(2).tile);
    EXPECT_TRUE(cities.at(2)["empire_name"].isText());
    EXPECT_GE(cities.at(2)["city_level"].integer(), 1);
}

/// A player's city stands on the map at its stronghold's level, and follows the stronghold as it rises.
TEST_F(MapRulesTest, APlayersCityIsShownAtItsStrongholdsLevel) {
    const WorldLayout::Place home = cityOf(1);
    const Value chunks = Value::list({Value{{"p", home.province}, {"c", home.chunk}}});
    const auto shown = [&] {
        return citiesIn(dataOf(call(two, "map/get_overlay_info", {{"chunks", json::encode(chunks)}})))
            .at(1)["city_level"]
            .integer();
    };
    call(one, "city/noop");
    EXPECT_EQ(shown(), 1);
    server->change(1, [&](Call& change) {
        for (const auto& [key, building] : change.player.records("building").fields())
            if (change.findRow("Building", "id", building["building_id"])["location"] == "stronghold")
                change.player.set("building", std::string(key), {{"level", 4}});
    });
    call(one, "city/noop");
    EXPECT_EQ(shown(), 4);
}

TEST_F(MapRulesTest, ATileChangeReachesTheSessionsThatWatchItsProvince) {
    const Value chunks = Value::list({Value{{"p", 1}, {"c", 5}}});
    call(two, "map/get_overlay_info", {{"chunks", json::encode(chunks)}});
    call(one, "map/spawn_city");
    const Value heard = call(two, "map/get_province_info", {{"province_id", 1}});
    bool updated = false;
    for (const Value message : heard.items())
        updated = updated || (message["type"] == "event" && message["content"]["name"] == "EVENT_TILE_UPDATED");
    EXPECT_TRUE(updated);
}

/// A city under a peace shield wears it on the map: its tile carries the shield's kind from the owner's next call on,
/// and the others hear of it then, and again when the shield has ended.
TEST_F(MapRulesTest, ACitysTileCarriesItsPeaceShieldWhileTheShieldRuns) {
    const WorldLayout::Place home = cityOf(1);
    const Value chunks = Value::list({Value{{"p", home.province}, {"c", home.chunk}}});
    const auto seenByTwo = [&] {
        return citiesIn(dataOf(call(two, "map/get_overlay_info", {{"chunks", json::encode(chunks)}}))).at(1);
    };
    // The newest news of the city's tile that the other player has heard.
    const auto heardByTwo = [&] {
        Value heard;
        for (const Value message : call(two, "city/noop").items()) {
            if (message["content"]["name"] != "EVENT_TILE_UPDATED")
                continue;
            for (const Value chunk : message["content"]["data"]["chunks"].items())
                for (const Value tile : chunk["tiles"].items())
                    if (tile["tile_id"].integer() == home.tile && chunk["c_id"].integer() == home.chunk)
                        heard = tile;
        }
        return heard;
    };
    // Past a new player's shield, which the city wears from its start, the city shows none.
    now += kNewPlayerShield + 1;
    call(one, "city/noop");
    heardByTwo();
    EXPECT_FALSE(seenByTwo()["truce_type"].isPresent());
    ASSERT_EQ(errorOf(call(one, "inventory/use_buff_item", {{"item_id", 311}})), "");
    call(one, "city/noop");
    EXPECT_EQ(heardByTwo()["truce_type"].integer(), 1);
    EXPECT_EQ(seenByTwo()["truce_type"].integer(), 1);

    now += 8 * 3600 + 1;
    call(one, "city/noop");
    const Value ended = heardByTwo();
    EXPECT_EQ(ended["last_updated"].number(), now);
    EXPECT_FALSE(ended["truce_type"].isPresent()) << "the shield has ended";
    EXPECT_FALSE(seenByTwo()["truce_type"].isPresent());
}

/// A change to the owner's records from outside any call, such as a new start that gives back the new player's shield,
/// shows on the map once what it made due is done, with no call of the owner's and no client of theirs connected.
TEST_F(MapRulesTest, AShieldThatAChangeFromOutsideRaisesOrEndsShowsWithNoCallOfTheOwners) {
    const WorldLayout::Place home = cityOf(1);
    const Value chunks = Value::list({Value{{"p", home.province}, {"c", home.chunk}}});
    const auto seenByTwo = [&] {
        return citiesIn(dataOf(call(two, "map/get_overlay_info", {{"chunks", json::encode(chunks)}}))).at(1);
    };
    const auto installedAt = [&](double moment) {
        server->change(1, [&](Call& change) { change.player.set("user", "1", {{"install_ts", moment}}); });
        server->finishDue(1);
    };
    now += kNewPlayerShield + 1;
    call(one, "city/noop");
    ASSERT_FALSE(seenByTwo()["truce_type"].isPresent());
    for (const auto& [installed, shielded] : {std::pair{now, true}, {now - kNewPlayerShield - 1, false}, {now, true}}) {
        installedAt(installed);
        EXPECT_EQ(seenByTwo()["truce_type"].isPresent(), shielded) << "installed " << now - installed << " s ago";
    }
}

/// What a player's own timers bring about, which the others see or meet, comes on time while the player is away: no
/// call of theirs and no client of theirs connected, only the kingdom's tick.
TEST_F(MapRulesTest, AnAbsentPlayersTimersEndOnTimeForTheOthers) {
    const WorldLayout::Place home = cityOf(1);
    const Value chunks = Value::list({Value{{"p", home.province}, {"c", home.chunk}}});
    const auto seenByTwo = [&] {
        return citiesIn(dataOf(call(two, "map/get_overlay_info", {{"chunks", json::encode(chunks)}}))).at(1);
    };
    const auto later = [&](double seconds) {
        now += seconds;
        server->tick();
    };
    call(one, "city/noop");
    ASSERT_EQ(seenByTwo()["truce_type"].integer(), 1) << "a new player's shield";

    // The new player's shield runs out by itself.
    later(kNewPlayerShield + 1);
    EXPECT_FALSE(seenByTwo()["truce_type"].isPresent()) << "the new player's shield has run out";

    // A peace shield raised and left to run out.
    ASSERT_EQ(errorOf(call(one, "inventory/use_buff_item", {{"item_id", 311}})), "");
    later(1);
    EXPECT_EQ(seenByTwo()["truce_type"].integer(), 1);
    later(8 * 3600);
    EXPECT_FALSE(seenByTwo()["truce_type"].isPresent()) << "the peace shield has run out";

    // A Stronghold's upgrade and a training that finish while the player is away.
    const auto troops = [&] { return server->savedPlayer(1)["records"]["city_unit"]["1.1"]["unit_count"].number(); };
    const double before = troops();
    server->change(1, [&](Call& change) {
        for (const auto& [key, building] : change.player.records("building").fields())
            if (change.findRow("Building", "id", building["building_id"])["location"] == "stronghold")
                change.player.set("building", std::string(key),
                                  {{"action", "upgrade"}, {"starts", now}, {"ends", now + 600}});
        change.player.set("training", "1.0.11", {{"unit_id", 1}, {"count", 5}, {"starts", now}, {"ends", now + 300}});
    });
    const int level = seenByTwo()["city_level"].integer();
    later(301);
    EXPECT_EQ(troops(), before + 5) << "the trained troops stand in the city";
    EXPECT_EQ(seenByTwo()["city_level"].integer(), level);
    later(300);
    EXPECT_EQ(seenByTwo()["city_level"].integer(), level + 1) << "the upgrade has finished";
}

/// A kingdom kept from before its players were filed by the time their work falls due does what is due for each
/// client once, so that a shield that ran out meanwhile leaves the map with no call of its owner's.
TEST_F(MapRulesTest, AKingdomKeptFromBeforeDoesWhatIsDueForItsAbsentClientsOnce) {
    const WorldLayout::Place home = cityOf(1);
    const Value chunks = Value::list({Value{{"p", home.province}, {"c", home.chunk}}});
    call(one, "city/noop");
    server->tick();
    server->change(1, [&](Call& change) {
        if (const Value filed = change.kingdom.record("due_work_due_of", "1")["due"]; filed.isText())
            change.kingdom.remove("due_work_due", filed.text());
        for (const char* index : {"due_work_due_of", "due_work"})
            change.kingdom.remove(index, "1");
        change.kingdom.remove("due_work_due", "settled");
    });
    now += kNewPlayerShield + 1;
    server->tick();
    const Value city = citiesIn(dataOf(call(two, "map/get_overlay_info", {{"chunks", json::encode(chunks)}}))).at(1);
    EXPECT_FALSE(city["truce_type"].isPresent()) << "the new player's shield has run out";
}

/// Each kind of a player's own work that the others may meet files the player by the time it falls due, so that the
/// kingdom's tick does it then with no client connected. Each case falls due before the last, and so sooner than all
/// else the player has under way: the player must be filed at that very time.
TEST_F(MapRulesTest, EachKindOfAnAbsentPlayersWorkFilesThePlayerByTheTimeItFallsDue) {
    call(one, "city/noop");
    server->tick();
    const WorldLayout::Point home = WorldLayout::pointOf(cityOf(1));
    struct Case {
        const char* what;
        std::function<void(Call&, double due)> start;
    };
    const std::vector<Case> cases{
        {"a study",
         [](Call& change, double due) {
             change.player.set("research", "1", {{"start_time", change.now}, {"ends", due}});
         }},
        {"a healing",
         [](Call& change, double due) { change.player.set("healing", "1", {{"starts", change.now}, {"ends", due}}); }},
        {"a tile expansion",
         [](Call& change, double due) {
             change.player.set("EmpireTileExpansion", "1", {{"starts", change.now}, {"ends", due}});
         }},
        {"a burning wall's fall",
         [](Call& change, double due) {
             const double perSecond = change.findRow("CityWallFire", "id", 1)["damage_per_second"].number();
             change.player.set(
                 "UserCityWall", "1",
                 {{"health", (due - change.now) * perSecond}, {"health_ts", change.now}, {"fire_end_ts", due + 3600}});
         }},
        {"a held ruin whose event ends",
         [&](Call& change, double due) {
             std::optional<WorldLayout::Place> place;
             for (int step = 3; !place; ++step)
                 if (const auto near = WorldLayout::placeAt(1, {home.x + step, home.y});
                     near && WorldLayout::isFreeForCity(change.kingdom, *near))
                     place = near;
             const Value where{{"province_id", place->province},
                               {"chunk_id", place->chunk},
                               {"tile_id", place->tile},
                               {"overlay", static_cast<int>(WorldLayout::Overlay::RuinControlPoint)},
                               {"object_id", 9001},
                               {"event_id", 2}};
             change.kingdom.set("event_tile", WorldLayout::tileKey(*place), where);
             Value tile = deepCopy(where);
             tile.set("user_id", 1);
             tile.set("event_end_time", due);
             change.kingdom.set("tile", WorldLayout::tileKey(*place), tile);
             // The march that took it stays there to hold it.
             change.player.set("army", "1.9", {{"state", "garrison"}, {"starts", false}, {"ends", false}});
         }},
    };
    const auto filedAt = [&] {
        double at = 0;
        server->change(1, [&](Call& look) { at = look.kingdom.record("due_work", "1")["at"].number(); });
        return at;
    };
    ASSERT_GT(filedAt(), now + 3600) << "only the new player's shield lies ahead";
    double due = now + 600;
    for (const Case& each : cases) {
        due -= 60;
        server->change(1, [&](Call& change) { each.start(change, due); });
        EXPECT_EQ(filedAt(), due) << each.what;
    }
}

/// Work whose time has come is done on the kingdom's next tick even where something from outside changes the absent
/// player between that time and the tick, as another's act may.
TEST_F(MapRulesTest, AnAbsentPlayersWorkThatHasFallenDueWaitsForNoOneElsesChange) {
    call(one, "city/noop");
    server->tick();
    const auto troops = [&] { return server->savedPlayer(1)["records"]["city_unit"]["1.1"]["unit_count"].number(); };
    const double before = troops();
    server->change(1, [&](Call& change) {
        change.player.set("training", "1.0.11", {{"unit_id", 1}, {"count", 5}, {"starts", now}, {"ends", now + 300}});
    });
    now += 300.5;
    // A gift from an ally, say, reaches the player before the tick does.
    server->change(1, [](Call& change) { change.player.set("EmpireCurrency", "105", {{"balance", 7}}); });
    server->tick();
    EXPECT_EQ(troops(), before + 5) << "the training that ended waited for the player's own next call";
}

TEST_F(MapRulesTest, TheMidAndHighIconsHoldTheProvincesCities) {
    const Value mid = dataOf(call(one, "map/set_mip_chunk_interest", {{"province_id", 1}, {"mip_level", 8}}));
    ASSERT_EQ(mid["macro_chunks"].size(), 1u);
    int cities = 0;
    for (const auto& [id, chunk] : mid["macro_chunks"].at(0)["chunks"].fields())
        cities += static_cast<int>(chunk["cities"].table()->fieldCount());
    EXPECT_GE(cities, 2);
    EXPECT_EQ(errorOf(call(one, "map/set_mip_chunk_interest", {{"province_id", 1}, {"mip_level", 3}})),
              "error_request_failed");
}

TEST_F(MapRulesTest, BookmarksRefuseDuplicatesAndStopAtTheLimit) {
    const auto mark = [&](int tile) {
        return call(one, "bookmark/create_bookmark",
                    {{"name", "Here"}, {"province_id", 1}, {"chunk_id", 1}, {"tile_id", tile}, {"categories", "{}"}});
    };
    EXPECT_EQ(errorOf(mark(1)), "");
    EXPECT_EQ(errorOf(mark(1)), "bookmark_already_bookmarked_description");
    for (int tile = 2; tile <= 20; ++tile)
        ASSERT_EQ(errorOf(mark(tile)), "");
    EXPECT_EQ(errorOf(mark(21)), "bookmarks_not_enough_slots_content");
    EXPECT_EQ(server->savedPlayer(1)["records"]["Bookmark"].table()->fieldCount(), 20u);
}

TEST_F(MapRulesTest, ABookmarksNameIsKeptWithinTheBoundThatALetterCarries) {
    const std::string longName(150, 'x');
    ASSERT_EQ(
        errorOf(call(
            one, "bookmark/create_bookmark",
            {{"name", longName + "\n"}, {"province_id", 1}, {"chunk_id", 1}, {"tile_id", 1}, {"categories", "{}"}})),
        "");
    EXPECT_EQ(server->savedPlayer(1)["records"]["Bookmark"]["1"]["name"], std::string(100, 'x'));
}

} // namespace
} // namespace veldrane::sandbox
