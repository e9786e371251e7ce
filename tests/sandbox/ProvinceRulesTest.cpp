/*
 * Moves cities between provinces by each kind of teleport, writ and oath, and checks which moves
 * the server allows, what they cost and where the city's home ends up. The tests call actions as a
 * client would and then read the saved city, empire and inventory records, so a refusal is seen to
 * change nothing. Situations that take long to reach, such as a building level, a bonus or an
 * owned item, are written into the records directly. Contests and the kingdom event depend on the
 * hour, so the tests move a shared clock. The last test runs a server of its own with bots, who
 * serve as the rulers.
 */
#include "base/Json.h"
#include "platform/app/Process.h"
#include "sandbox/game/GameServer.h"
#include "sandbox/rules/AllRules.h"
#include "sandbox/rules/WorldLayout.h"
#include "support/TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <optional>
#include <set>

namespace veldrane::sandbox {
namespace {

// One player in a kingdom without bots, on a clock that the test moves. Answers are kept whole,
// and static helpers pick out the error or the data, because some refusals come in the data
// instead of the error.
class ProvinceRulesTest : public testing::Test {
protected:
    ProvinceRulesTest() {
        // Puts an advancing army into the player's records, so that a test can have one out
        // without the steps of a march. It has to be in the rules before the server is built with
        // them.
        rules.actions["test/army"] = [](Call& call) {
            call.player.set("army", "1.1", {{"type", "attack"}, {"state", "advancing"}});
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
    // A success reads as an empty text, which is how the tests below tell it from a refusal.
    static std::string errorOf(const Value& messages) { return messages.at(0)["content"]["error"].text(); }
    static Value dataOf(const Value& messages) { return messages.at(0)["content"]["data"]; }
    // Reads player 1's saved records, whatever the last answer said.
    Value records(const std::string& classKey) { return server->savedPlayer(1)["records"][classKey]; }

    /// Teleports the city with the advanced teleport to the first free tile of that chunk; the tile, or absent.
    std::optional<int> teleportInto(int province, int chunk) {
        // Walks the chunk's 256 tiles from 1 on. An occupied tile means trying the next; any other
        // refusal would be the same for the rest, so it ends the search.
        for (int tile = 1; tile <= 256; ++tile) {
            const std::string error = errorOf(call("inventory/use_target_teleport", {{"province_id", province},
                                                                                     {"chunk_id", chunk},
                                                                                     {"tile_id", tile},
                                                                                     {"item_id", 3401},
                                                                                     {"buy", "false"}}));
            // Kept for the caller, who learns from the absent tile only that the city did not
            // move. It is empty after a success.
            lastError = error;
            if (error.empty())
                return tile;
            if (error != "error_tile_occupied")
                return std::nullopt;
        }
        return std::nullopt;
    }

    std::string lastError;
    // This is 28,800 seconds past midnight, so the tests start at eight o'clock: within the
    // arena's contention, which ends at ten, and past the kingdom event's run, which ends at
    // seven.
    double now = 1'800'000'000.0;
    TemporaryDirectory state;
    ContentServer content{platform::findInstallDirectory() + "/content/game"};
    Rules rules = allRules();
    std::optional<GameServer> server;
    std::string session;
};

TEST_F(ProvinceRulesTest, TheRealmHasEveryKindOfProvinceAndEveryGroupIsSynced) {
    call("province/request_province_data");
    const Value provinces = records("Province");
    ASSERT_TRUE(provinces.isTable());
    // The total is 12 + 3 + 3 over the three groups, as the count by group below confirms.
    ASSERT_EQ(provinces.table()->fieldCount(), 18u) << "the own group's twelve and the six of the two others";
    std::set<int> statuses;
    std::map<int, int> byGroup;
    for (const auto& [key, province] : provinces.fields()) {
        ++byGroup[province["isolation_id"].integer()];
        if (province["isolation_id"].integer() == 1)
            statuses.insert(province["status"].integer());
    }
    EXPECT_EQ(byGroup, (std::map<int, int>{{1, 12}, {2, 3}, {3, 3}}));
    // Twelve provinces with twelve different statuses, so no status comes twice in the own group.
    EXPECT_EQ(statuses.size(), 12u) << "every status from open to regional super wonder";
    EXPECT_EQ(server->savedPlayer(1)["records"]["empire"]["1"]["isolation_id"].integer(), 1);
    EXPECT_TRUE(records("GameFeatureCohort")["Global"]["ProvinceMapIsoGroupsFeature"].truthy())
        << "the overview shows the other groups as portals";

    const Value others = dataOf(call("province/get_provinces_from_other_isos"));
    ASSERT_EQ(others.size(), 6u);
    // None of the six may belong to the player's own group, which is group 1.
    for (const Value& province : others.items())
        EXPECT_NE(province["isolation_id"].integer(), 1);
    EXPECT_EQ(dataOf(call("province/get_all_nonempty_province_isolation_groups")).size(), 3u);
}

TEST_F(ProvinceRulesTest, ContestWindowsMoveWithTheClock) {
    call("city/noop");
    const Value crown = records("Province")["7"];
    const double end = crown["contest_end_time"].number();
    ASSERT_GT(end, now);
    EXPECT_LT(crown["contest_start_time"].number(), end);
    // One second past the end closes the present contest. The call that follows gives the server
    // the occasion to write the next window before the record is read again.
    now = end + 1;
    call("city/noop");
    EXPECT_GT(records("Province")["7"]["contest_end_time"].number(), now) << "the next contest follows";
    const Value arena = records("Province")["8"];
    // The arena's contention is checked after the same jump in time, and it too must end in the
    // future.
    EXPECT_GT(arena["sovereign_contention_end"].number(), now);
    EXPECT_TRUE(arena["from_province_ids"].isList());
}

TEST_F(ProvinceRulesTest, ATeleportChargesTheItemAndMovesTheCityButNotItsHome) {
    call("city/noop");
    const double before = records("EmpireInventory")["3401"]["item_count"].number();
    // The new player owns exactly one of these teleports, so the second attempt below has none to
    // spend.
    ASSERT_EQ(before, 1);
    const std::optional<int> tile = teleportInto(2, 5);
    ASSERT_TRUE(tile);
    const Value map = records("city")["1"]["map"];
    EXPECT_EQ(map["province_id"].integer(), 2);
    EXPECT_EQ(map["chunk_id"].integer(), 5);
    EXPECT_EQ(map["tile_id"].integer(), *tile);
    // A plain teleport leaves the home province alone; the oath and the writ are what change it in
    // the later tests.
    EXPECT_EQ(records("empire")["1"]["home_province_id"].integer(), 1);
    EXPECT_FALSE(records("EmpireInventory")["3401"]["item_count"].number() > 0);
    // The way back fails for want of an item, which also shows that the first move was charged.
    EXPECT_FALSE(teleportInto(1, 5));
    EXPECT_EQ(lastError, "userinventorycontroller_not_enough_items") << "none left";
}

/// The content's lake and rocks lie in the home province's land, where the province's record says its map art comes
/// from: no city may come onto them.
TEST_F(ProvinceRulesTest, NoCityComesOntoTheLakeOrTheRocksThatTheContentLaysOnTheMap) {
    call("province/request_province_data");
    EXPECT_EQ(records("Province")["1"]["map_placement"].text(), "kingdom_standard");
    EXPECT_FALSE(records("Province")["2"]["map_placement"].isPresent()) << "the other province has no art of its own";
    // Aims at one exact tile and gives the refusal, where teleportInto would go on to the next
    // tile.
    const auto teleportTo = [&](int chunk, int tile) {
        return errorOf(
            call("inventory/use_target_teleport",
                 {{"province_id", 1}, {"chunk_id", chunk}, {"tile_id", tile}, {"item_id", 3401}, {"buy", "false"}}));
    };
    // The lake about its middle tile, on the map's staggered rows; the rock that the sheet for a province three chunks
    // wide places in the north; the rock of its own place; the single blocked tile of the map's grid.
    const std::pair<int, int> placed[] = {{7, 205}, {7, 189}, {7, 221}, {7, 204}, {7, 206}, {7, 203},
                                          {7, 207}, {2, 40},  {2, 55},  {2, 57},  {3, 170}, {8, 47}};
    // The one teleport owned serves for the whole list, since a refused attempt leaves it in the
    // inventory.
    for (const auto& [chunk, tile] : placed)
        EXPECT_EQ(teleportTo(chunk, tile), "error_tile_occupied") << chunk << "." << tile;
    EXPECT_EQ(records("EmpireInventory")["3401"]["item_count"].number(), 1) << "a refused teleport took the item";
}

/// A chunk answer sends the land under every tile, and it is the land that a teleport is judged by: an empty tile on
/// mountain or water is refused, one on open plain far from the wonder is taken.
TEST_F(ProvinceRulesTest, TheLandThatTheMapIsSentIsTheLandATeleportIsJudgedBy) {
    call("city/noop");
    const Value chunks = Value::list({Value{{"p", 1}, {"c", 1}}});
    const Value chunk = dataOf(call("map/get_overlay_info", {{"chunks", json::encode(chunks)}}))["chunks"].at(0);
    const std::string land = chunk["terrain"].text();
    // The text holds one character for each tile. The size is asserted because firstEmpty indexes
    // it up to 255.
    ASSERT_EQ(land.size(), 256u);
    // Tiles that already carry an object in the answer are set aside, so that a refusal can be put
    // down to the land.
    std::set<int> occupied;
    for (const Value tile : chunk["tiles"].items())
        occupied.insert(tile["tile_id"].integer());
    // Tile numbers start at 1 and the text at 0, so tile 1 is read from index 0. A result of 0
    // means that no such tile exists, as no tile has that number.
    const auto firstEmpty = [&](char kind) {
        for (int tile = 1; tile <= 256; ++tile)
            if (land[static_cast<std::size_t>(tile - 1)] == kind && !occupied.contains(tile))
                return tile;
        return 0;
    };
    const auto teleportTo = [&](int tile) {
        return errorOf(
            call("inventory/use_target_teleport",
                 {{"province_id", 1}, {"chunk_id", 1}, {"tile_id", tile}, {"item_id", 3401}, {"buy", "false"}}));
    };
    const int mountain = firstEmpty('4');
    const int plain = firstEmpty('2');
    ASSERT_GT(mountain, 0);
    ASSERT_GT(plain, 0);
    // The refused tile goes first because it leaves the item in place; the accepted one then
    // spends the only teleport.
    EXPECT_EQ(teleportTo(mountain), "error_tile_occupied");
    EXPECT_EQ(teleportTo(plain), "");
}

/// A resource on open land has no object on its tile, but a city that came there would stand on the resource.
TEST_F(ProvinceRulesTest, ATeleportOntoAResourceIsRefused) {
    call("city/noop");
    // All nine chunks of the home province are asked for in one call, to be sure of meeting a
    // resource.
    Value chunks = Value::list();
    for (int chunk = 1; chunk <= 9; ++chunk)
        chunks.push(Value{{"p", 1}, {"c", chunk}});
    // Holds the first tile that has a resource level but no overlay, the case in which nothing on
    // the tile itself warns of the resource.
    Value resource;
    for (const Value chunk : dataOf(call("map/get_overlay_info", {{"chunks", json::encode(chunks)}}))["chunks"].items())
        for (const Value tile : chunk["tiles"].items())
            if (!resource.isPresent() && tile["r_level"].integer() > 0 && tile["overlay"].integer() == 0)
                resource = tile;
    ASSERT_TRUE(resource.isPresent());
    EXPECT_EQ(errorOf(call("inventory/use_target_teleport", {{"province_id", resource["province_id"]},
                                                             {"chunk_id", resource["chunk_id"]},
                                                             {"tile_id", resource["tile_id"]},
                                                             {"item_id", 3401},
                                                             {"buy", "false"}})),
              "error_tile_occupied");
    // The refusal left the teleport unspent.
    EXPECT_EQ(records("EmpireInventory")["3401"]["item_count"].number(), 1);
}

TEST_F(ProvinceRulesTest, ARealmThatHoldsTheCityLetsItMoveOnlyWithin) {
    call("city/noop");
    // The bonus is written directly. It binds the city to its province, as the two attempts below
    // show: out is refused, within is not.
    server->change(1, [](Call& call) { call.player.set("provincebonus", "1", {{"restricted_teleport", 1}}); });
    EXPECT_FALSE(teleportInto(2, 5));
    EXPECT_EQ(lastError, "cannot_teleport_out");
    EXPECT_EQ(records("city")["1"]["map"]["province_id"].integer(), 1);
    EXPECT_TRUE(teleportInto(1, 5)) << "within the realm it may move";
}

/// The city goes into another province only where the client's rules offer a teleport: Duskmoor takes empires up to
/// its limit by the legendary teleport, Ashvale none from abroad.
TEST_F(ProvinceRulesTest, ATeleportGoesOnlyWhereTheClientsRulesOfferOne) {
    call("city/noop");
    // Sets the level of whatever building the content places at the stronghold, found by its
    // location and not by a fixed id.
    const auto setStronghold = [&](int level) {
        server->change(1, [level](Call& call) {
            // The keys are gathered first and the levels written afterwards, so the records are
            // not changed while the loop walks through them.
            std::vector<std::string> strongholds;
            for (const auto& [key, building] : call.player.records("building").fields())
                if (call.findRow("Building", "id", building["building_id"])["location"] == "stronghold")
                    strongholds.emplace_back(key);
            for (const std::string& key : strongholds)
                call.player.set("building", key, {{"level", level}});
        });
    };
    // Several teleports, so that no refusal below can come from an empty inventory.
    server->change(1, [](Call& call) { call.player.set("EmpireInventory", "3401", {{"item_count", 5}}); });
    setStronghold(21);
    // Level 21 is refused and level 20 accepted, which puts the limit at 20.
    EXPECT_FALSE(teleportInto(2, 5)) << "above Duskmoor's limit";
    EXPECT_EQ(lastError, "error_invalid_teleport_destination");
    EXPECT_EQ(records("city")["1"]["map"]["province_id"].integer(), 1);
    setStronghold(20);
    ASSERT_TRUE(teleportInto(2, 5)) << lastError;

    // At home in Duskmoor now, the city may not go back into Ashvale, which admits no legendary teleport.
    server->change(1, [](Call& call) { call.player.set("empire", "1", {{"home_province_id", 2}}); });
    // The way back is barred by the destination's rule, not by a shortage: four teleports are
    // left.
    EXPECT_FALSE(teleportInto(1, 5));
    EXPECT_EQ(lastError, "error_invalid_teleport_destination");
    EXPECT_EQ(records("city")["1"]["map"]["province_id"].integer(), 2);
    // Of the five, the single accepted move took one; the refusals before and after it took none.
    EXPECT_EQ(records("EmpireInventory")["3401"]["item_count"].number(), 4) << "the item is kept";
    EXPECT_TRUE(teleportInto(2, 7)) << "within it, it may move";
}

TEST_F(ProvinceRulesTest, AnOathMakesTheAncientRealmWhereTheCityStandsItsHome) {
    call("city/noop");
    // Sends the oath with the purchase allowed, so no item has to be placed in the inventory.
    const auto bind = [&] {
        return errorOf(call("inventory/use_ancient_kingdom_bind", {{"item_id", 4125}, {"buy", "true"}}));
    };
    EXPECT_EQ(bind(), "ancient_kingdom_bind_not_ancient") << "Ashvale is open";
    // A young empire's beginner's teleport takes the city into the ancient realm, which keeps tiles of its own; the
    // city's home stays where it was.
    server->change(
        1, [](Call& call) { call.player.set("EmpireInventory", "3403", {{"item_id", 3403}, {"item_count", 1}}); });
    // The assert prints the last refusal, since everything after it needs the city to stand in the
    // ancient realm.
    ASSERT_TRUE(teleportInto(5, 1)) << lastError;
    EXPECT_EQ(records("city")["1"]["map"]["province_id"].integer(), 5);
    EXPECT_EQ(records("empire")["1"]["home_province_id"].integer(), 1);
    // The oath changes the home from province 1 to province 5, where the city already stands; the
    // city itself need not move.
    EXPECT_EQ(bind(), "");
    EXPECT_EQ(records("empire")["1"]["home_province_id"].integer(), 5);
    // A second oath has nothing left to change and is refused.
    EXPECT_EQ(bind(), "ancient_kingdom_bind_already_home");
}

TEST_F(ProvinceRulesTest, ATeleportIsRefusedWithArmiesOutAndAnArenaWantsASide) {
    // From here on an army is out, and it stays out for the rest of the test.
    call("test/army");
    EXPECT_EQ(errorOf(call("inventory/use_target_teleport",
                           {{"province_id", 2}, {"chunk_id", 5}, {"tile_id", 1}, {"item_id", 3401}})),
              "teleport_march_out_error_toast");
    const Value arena =
        call("inventory/use_target_teleport", {{"province_id", 8}, {"chunk_id", 5}, {"tile_id", 1}, {"item_id", 3401}});
    // The arena answers in another way: the error is empty and the message lies in the data, so
    // both must be looked at.
    EXPECT_EQ(errorOf(arena), "");
    EXPECT_EQ(dataOf(arena)["error_msg"], "battle_arena_teleport_no_team_selected");
    // Its contention runs from midnight to ten o'clock; after it, the arena lets nobody in.
    now = std::floor(now / 86400) * 86400 + 11 * 3600;
    // Eleven o'clock of the same day is an hour past the end of the contention, so the arena now
    // refuses as a destination.
    EXPECT_EQ(errorOf(call("inventory/use_target_teleport",
                           {{"province_id", 8}, {"chunk_id", 5}, {"tile_id", 1}, {"item_id", 3401}})),
              "error_invalid_teleport_destination");
    EXPECT_EQ(errorOf(call("inventory/use_target_teleport",
                           {{"province_id", 15}, {"chunk_id", 5}, {"tile_id", 1}, {"item_id", 3401}})),
              "error_invalid_teleport_destination")
        << "another group's province is out of reach";
}

/// A city that crosses into the other team's kingdom while the kingdom event runs stays there on a warrant that ends
/// with the run, and is then sent home and told why, whether its player calls or not. The event's own invasion
/// teleport goes only there, and only then.
TEST_F(ProvinceRulesTest, ACrossingDuringTheKingdomEventLastsUntilTheRunEnds) {
    // Uses the event's own teleport on one fixed tile, since the calls below are expected to fail
    // before the tile matters.
    const auto invade = [&](int province) {
        return errorOf(call("inventory/use_invade_teleport",
                            {{"province_id", province}, {"chunk_id", 1}, {"tile_id", 1}, {"item_id", 3406}}));
    };
    call("city/noop");
    // At eight o'clock that day's run has ended, so there is no kingdom to invade.
    EXPECT_EQ(invade(2), "error_invalid_teleport_destination") << "no run";

    // The next run, from one to seven o'clock of the kingdom's day.
    const double day = std::floor(now / 86400) * 86400 + 86400;
    // Two o'clock of the next day is one hour into the run from one to seven.
    now = day + 2 * 3600;
    EXPECT_EQ(invade(1), "error_invalid_teleport_destination") << "not into the own team's kingdom";
    ASSERT_TRUE(teleportInto(2, 1)) << lastError;
    // The crossing is a stay and not a removal: the city stands in province 2 while its home
    // remains province 1.
    EXPECT_EQ(records("empire")["1"]["home_province_id"].integer(), 1);

    // Meanwhile it may not leave that kingdom, nor move within it but into the wonder's forest, which takes no city.
    const std::string there = json::encode(records("city")["1"]["map"]);
    // The stay is enforced by this flag, which goes again once the city is sent home.
    EXPECT_EQ(records("empireprovincebonus")["1"]["restricted_teleport"].number(), 1);
    EXPECT_FALSE(teleportInto(1, 1));
    EXPECT_EQ(lastError, "cannot_teleport_out");
    // Chunk 9 lies outside the wonder's forest, so the move is refused for another reason than
    // leaving the kingdom.
    EXPECT_FALSE(teleportInto(2, 9));
    EXPECT_EQ(lastError, "cannot_teleport_outside_wonder_forest");
    EXPECT_EQ(errorOf(call("teleport_inventory/use_random_teleport", {{"item_id", 4106}, {"buy", "true"}})),
              "cannot_use_random_teleport_when_invading_wonder_area_only");
    // Nor may a writ make the host kingdom its home, on a tile drawn outside the forest.
    server->change(
        1, [](Call& call) { call.player.set("EmpireInventory", "4242", {{"item_id", 4242}, {"item_count", 1}}); });
    // The writ is in the inventory by now, so the refusal comes from the crossing itself.
    EXPECT_EQ(errorOf(call("province_join/join_province", {{"province_id", 2}, {"item_id", 4242}})),
              "cannot_teleport_outside_wonder_forest");
    EXPECT_EQ(records("empire")["1"]["home_province_id"].integer(), 1);
    // The whole map record is compared with the text taken before the attempts, so any shift of
    // chunk or tile would show as well.
    EXPECT_EQ(json::encode(records("city")["1"]["map"]), there);

    // Until the run ends the city stays; then the kingdom's tick sends it home with no call of its player's.
    now = day + 7 * 3600 - 1;
    // One second before seven the tick must leave the city where it is.
    server->tick();
    EXPECT_EQ(records("city")["1"]["map"]["province_id"].integer(), 2);
    // Now it is exactly seven, and the run counts as over at that moment.
    now += 1;
    // No action is called between the two ticks, so the return can come from the tick alone.
    server->tick();
    EXPECT_EQ(records("city")["1"]["map"]["province_id"].integer(), 1);
    EXPECT_EQ(records("empire")["1"]["home_province_id"].integer(), 1);
    EXPECT_FALSE(records("empireprovincebonus")["1"].isPresent()) << "home, the city is free to go";
    // The notice is kept until the player is there to see it, and the login's answer carries it.
    EXPECT_TRUE(dataOf(call("login/login"))["missed_events"]["2"].truthy()) << "the notice waits for the login";
}

TEST_F(ProvinceRulesTest, AWritMovesTheCityAndItsHomeIntoAnotherProvinceOfTheRealm) {
    call("city/noop");
    // Adds the writ's id to the parameters, so that a case needs to give just the province.
    const auto join = [&](Value params) {
        params.set("item_id", 4242);
        return errorOf(call("province_join/join_province", std::move(params)));
    };
    // The player owns no writ yet, so these answers show that the destination is judged before the
    // inventory.
    for (const auto& [province, refusal] :
         std::initializer_list<std::pair<int, std::string>>{{1, "province_join_already_home"},
                                                            {8, "province_join_not_allowed"},
                                                            {13, "province_join_not_allowed"},
                                                            {99, "province_join_not_allowed"}})
        EXPECT_EQ(join({{"province_id", province}}), refusal) << province;
    // The same province is accepted three lines on, so the missing writ is all that stands in the
    // way here.
    EXPECT_EQ(join({{"province_id", 2}}), "userinventorycontroller_not_enough_items");
    server->change(
        1, [](Call& call) { call.player.set("EmpireInventory", "4242", {{"item_id", 4242}, {"item_count", 1}}); });
    EXPECT_EQ(join({{"province_id", 2}}), "");
    // Unlike a teleport, the writ changes both the city's province and the home in one step.
    EXPECT_EQ(records("city")["1"]["map"]["province_id"].integer(), 2);
    EXPECT_EQ(records("empire")["1"]["home_province_id"].integer(), 2);
    EXPECT_FALSE(records("EmpireInventory")["4242"]["item_count"].number() > 0);
}

TEST_F(ProvinceRulesTest, ASummonsGivesAPlayerOfAnotherProvinceAWritThatJoinsTheSummoner) {
    call("city/noop");
    const std::string other = server->startSession("two")["session"]["key"].text();
    // The second player makes a call of their own before the test reads and relocates their city.
    server->call("city/noop", {{"_session", other}});
    const Value otherCity = server->savedPlayer(2)["records"]["city"]["1"]["map"];
    ASSERT_EQ(otherCity["province_id"].integer(), 1);
    // Both cities start in province 1. The second is moved to province 2, chunk 5, tile 1, since
    // the summons is meant for a player from elsewhere.
    server->change(2, [](Call& call) { WorldLayout::moveCity(call, {2, 5, 1}); });
    server->change(
        1, [](Call& call) { call.player.set("EmpireInventory", "4243", {{"item_id", 4243}, {"item_count", 1}}); });
    const auto invite = [&](int user) {
        return errorOf(call("province_invite/invite_user", {{"item_id", 4243}, {"user_id", user}}));
    };
    // Neither refusal spends the summons, for the accepted invitation after them still finds the
    // single one owned.
    EXPECT_EQ(invite(1), "province_invite_no_such_player") << "not oneself";
    EXPECT_EQ(invite(77), "province_invite_no_such_player");
    EXPECT_EQ(invite(2), "");
    EXPECT_FALSE(records("EmpireInventory")["4243"]["item_count"].number() > 0);
    // The two items differ: the summoner spends 4243, and the summoned player receives the writ
    // 4242.
    EXPECT_EQ(server->savedPlayer(2)["records"]["EmpireInventory"]["4242"]["item_count"].number(), 1);

    // The summoned player spends the writ on the summoner, and lives in the summoner's province from then on.
    const Value joined =
        server->call("province_join/join_user", {{"_session", other}, {"item_id", 4242}, {"user_id", 1}});
    EXPECT_EQ(errorOf(joined), "");
    const Value after = server->savedPlayer(2)["records"];
    // The writ is spent on a player instead of a province, and the province is taken from where
    // that player lives. City and home both go there.
    EXPECT_EQ(after["city"]["1"]["map"]["province_id"].integer(), 1);
    EXPECT_EQ(after["empire"]["1"]["home_province_id"].integer(), 1);
    EXPECT_FALSE(after["EmpireInventory"]["4242"]["item_count"].number() > 0);
}

/// The Territory Teleport moves the city into its alliance's territory and nowhere else; the item is kept otherwise.
TEST_F(ProvinceRulesTest, ATerritoryTeleportGoesOnlyIntoTheAlliancesTerritory) {
    call("city/noop");
    server->change(
        1, [](Call& change) { change.player.set("EmpireInventory", "3405", {{"item_id", 3405}, {"item_count", 1}}); });
    // Tries the territory's teleport on one tile of province 1 and gives the refusal, or an empty
    // text when the city moves.
    const auto use = [&](int chunk, int tile) {
        return errorOf(
            call("inventory/use_alliance_territory_teleport",
                 {{"province_id", 1}, {"chunk_id", chunk}, {"tile_id", tile}, {"item_id", 3405}, {"buy", "false"}}));
    };
    // The tile on which the test puts the territory's building; distances below are measured from
    // it.
    const WorldLayout::Place anchor{1, 1, 70};
    // The tile next to the anchor would later lie within the territory, but without an alliance
    // the question does not arise.
    EXPECT_EQ(use(anchor.chunk, anchor.tile + 1), "alliancecontroller_not_in_alliance");
    ASSERT_EQ(errorOf(call("alliance/create_alliance", {{"name", "Tillers"}, {"tag", "TIL"}})), "");
    server->change(1, [&](Call& change) {
        // The alliance's number is read from the player's membership, so the building belongs to
        // the alliance created just before.
        const Value alliance = change.kingdom.record("membership", "1")["alliance_id"];
        change.kingdom.set("territory_building", alliance.toString() + ".1",
                           {{"alliance_id", alliance},
                            {"province_id", anchor.province},
                            {"chunk_id", anchor.chunk},
                            {"tile_id", anchor.tile},
                            {"effect_radius", 3}});
    });
    // Another chunk, far beyond the radius. The item is untouched, which the search below depends
    // on.
    EXPECT_EQ(use(9, 200), "alliance_territory_teleport_outside");
    EXPECT_EQ(records("EmpireInventory")["3405"]["item_count"].number(), 1) << "the item is kept";
    std::optional<int> landed;
    // Goes through the chunk until one tile takes the city. It must stop there, because the single
    // item is spent by then.
    for (int tile = 1; tile <= 256 && !landed; ++tile) {
        const WorldLayout::Point point = WorldLayout::pointOf({1, anchor.chunk, tile});
        // The anchor's own tile holds the building, and tiles more than 3 away are outside, so
        // neither is tried.
        if (tile == anchor.tile || WorldLayout::distance(point, WorldLayout::pointOf(anchor)) > 3)
            continue;
        // Within the territory an occupied tile is the sole refusal that the test accepts; another
        // one fails but does not end the search.
        const std::string error = use(anchor.chunk, tile);
        if (error.empty())
            landed = tile;
        else
            EXPECT_EQ(error, "error_tile_occupied") << tile;
    }
    // Guards the next line, which reads the tile from the optional.
    ASSERT_TRUE(landed) << "a free tile of the territory takes the city";
    EXPECT_EQ(records("city")["1"]["map"]["tile_id"].integer(), *landed);
    EXPECT_FALSE(records("EmpireInventory")["3405"]["item_count"].number() > 0);
}

TEST_F(ProvinceRulesTest, BeginnerTeleportStatusByProvince) {
    // Province 2 is open to beginners, while the wonder's province 7 below is not; at eight
    // o'clock no event is running.
    const Value open = dataOf(call("game_events/beginner_teleport_province_status", {{"province_id", 2}}));
    EXPECT_EQ(open["beginner_teleport_allowed"], true);
    EXPECT_EQ(open["beginner_teleport_out_allowed"], true);
    const Value wonder = dataOf(call("game_events/beginner_teleport_province_status", {{"province_id", 7}}));
    EXPECT_EQ(wonder["beginner_teleport_allowed"], false);
    EXPECT_EQ(open["has_active_kvk"], false) << "no kingdom event runs";

    // Out of its province only while the empire is young and no bonus keeps the city in.
    const auto outAllowed = [&] {
        return dataOf(call("game_events/beginner_teleport_province_status",
                           {{"province_id", 2}}))["beginner_teleport_out_allowed"];
    };
    // Finds the stronghold by its location in the content and writes the levels after the loop, so
    // the records do not change while they are walked.
    const auto setStronghold = [&](int level) {
        server->change(1, [level](Call& call) {
            std::vector<std::string> strongholds;
            for (const auto& [key, building] : call.player.records("building").fields())
                if (call.findRow("Building", "id", building["building_id"])["location"] == "stronghold")
                    strongholds.emplace_back(key);
            for (const std::string& key : strongholds)
                call.player.set("building", key, {{"level", level}});
        });
    };
    // Level 5 may still leave and level 6 may not, so the limit includes 5.
    setStronghold(5);
    EXPECT_EQ(outAllowed(), true) << "the last beginner's level";
    setStronghold(6);
    EXPECT_EQ(outAllowed(), false) << "past the limit";
    // The level goes back below the limit, which leaves the bonus as the one reason for the next
    // refusal.
    setStronghold(1);
    server->change(1, [](Call& call) { call.player.set("empirebonus", "1", {{"disable_beginner_teleport_out", 1}}); });
    EXPECT_EQ(outAllowed(), false) << "kept in by a bonus";
    server->change(1, [](Call& call) { call.player.set("empirebonus", "1", {{"disable_beginner_teleport_out", 0}}); });

    // While the kingdom event runs, a move into either of its kingdoms comes with a warning, and into others not.
    now = std::floor(now / 86400) * 86400 + 86400 + 2 * 3600;
    // Two o'clock of the next day falls within the run from one to seven. Provinces 1 and 2 are
    // the two kingdoms that meet; province 3 takes no part.
    for (const auto& [province, warned] : {std::pair{2, true}, {1, true}, {3, false}})
        EXPECT_EQ(dataOf(call("game_events/beginner_teleport_province_status",
                              {{"province_id", province}}))["has_active_kvk"],
                  warned)
            << province;
}

/// The realm's rulers are the kingdom's bots: over the city of each ruler of a province with a title of its own, the
/// map shows that title.
TEST(ProvinceRulers, ARulersCityCarriesTheTitleOfItsProvinceOnTheMap) {
    TemporaryDirectory state;
    ContentServer content{platform::findInstallDirectory() + "/content/game"};
    // This test builds its own server, as it needs six bots where the fixture has none.
    GameServer server(state.path(), content, allRules(), "wss://127.0.0.1/realtime");
    server.controlKingdom({.seed = 1, .botCount = 6, .paused = true});
    const Value started = server.startSession("one");
    const std::string session = started["session"]["key"].text();
    // The tick runs before the rulers are read, so the kingdom has had a turn to act.
    server.tick();
    Value rulers;
    // The kingdom's records are reached through a Call, so the rulers are copied out of a change
    // that alters nothing.
    server.change(started["session"]["user_id"].integer(),
                  [&](Call& call) { rulers = call.kingdom.record("realm", "rulers"); });
    int titled = 0;
    for (const auto& [province, ruler] : rulers.fields()) {
        // An entry that is no table names no ruler, and the province is passed over.
        if (!ruler.isTable())
            continue;
        // A ruler is a bot but has a saved player with a city like anyone else, and that city's
        // place is the tile to ask for.
        const Value map = server.savedPlayer(ruler["king_user_id"].integer())["records"]["city"]["1"]["map"];
        ASSERT_TRUE(map.isTable()) << "the ruler of " << province << " is a player with a city";
        const Value tile = server
                               .call("map/get_map_tile_info", {{"_session", session},
                                                               {"province_id", map["province_id"]},
                                                               {"chunk_id", map["chunk_id"]},
                                                               {"tile_id", map["tile_id"]}})
                               .at(0)["content"]["data"];
        bool shown = false;
        // Both the title and the province must match, so a title from another province does not
        // count. The province is a text key here and is turned into a number for the comparison.
        for (const Value& title : tile["titles"].items())
            shown = shown || (title["title_id"] == ruler["title_id"] &&
                              title["province_id"].integer() == Value(std::string(province)).integer());
        // It holds in both directions: a title must be shown where the ruler has one, and none may
        // be shown where the ruler has none.
        EXPECT_EQ(shown, ruler["title_id"].isPresent()) << province;
        // Adds 1 for a ruler with a title and 0 for one without.
        titled += ruler["title_id"].isPresent();
    }
    // Without this the test would also pass if there were no rulers, or none with a title, and the
    // loop had checked nothing of interest.
    EXPECT_GT(titled, 0) << "some titled province has a ruler";
}

} // namespace
} // namespace veldrane::sandbox
