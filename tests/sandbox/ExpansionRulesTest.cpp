/*
 * Runs tile expansion rules against an in-process GameServer: building, upgrading, cancelling,
 * speeding up, limits and gathering. Tests send named actions through the fixture's session, take
 * refusals from the first message of the answer, and check the outcome mostly in the saved records
 * of player 1. The server reads its time from the fixture, so timed work ends only when a test
 * moves that clock or uses a speed-up. After moving the clock, a test makes another call before it
 * reads the records.
 */
#include "base/Json.h"
#include "base/Strings.h"
#include "platform/app/Process.h"
#include "sandbox/game/GameServer.h"
#include "sandbox/rules/AllRules.h"
#include "sandbox/rules/Inventory.h"
#include "sandbox/rules/WorldLayout.h"
#include "support/TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

namespace veldrane::sandbox {
namespace {

/// Tile expansions of one player on the sample kingdom.
class ExpansionRulesTest : public testing::Test {
protected:
    // The body runs after content and rules are built, which the server needs. The clock is
    // replaced before the session starts, so that what the start stamps comes from now and not
    // from the machine's time.
    ExpansionRulesTest() {
        server.emplace(state.path(), content, rules, "wss://127.0.0.1/realtime");
        // The lambda reads the field each time the server asks, so a test moves time just by
        // changing now.
        server->useClock([this] { return now; });
        server->controlKingdom({.seed = 1, .botCount = 0, .paused = true});
        const Value started = server->startSession("");
        session = started["session"]["key"].text();
    }

    // The key is read from the fixture at each call, so a test that swaps the server for another
    // one must also replace session.
    Value call(const std::string& action, Value params = Value::map()) {
        params.set("_session", session);
        return server->call(action, params);
    }

    // An accepted action has no error, which reads here as an empty string. Tests therefore
    // compare with "" to demand success.
    static std::string errorOf(const Value& messages) { return messages.at(0)["content"]["error"].text(); }

    /// Builds on the first tile of the player's chunk that takes it; returns the tile's key.
    std::string buildNearCity(const std::string& uid) {
        // Tile keys have the form province.chunk.tile: tile 12 of chunk 5 in province 1 is
        // "1.5.12". The first two parts come from the saved position of the player's city.
        const Value map = server->savedPlayer(1)["records"]["city"]["1"]["map"];
        for (int tile = 1; tile <= 256; ++tile) {
            const std::string key =
                map["province_id"].text() + "." + map["chunk_id"].text() + "." + std::to_string(tile);
            // Any refusal moves on to the next tile, whatever its reason. A cause that holds
            // everywhere, such as a queue that is in use, is tried on all 256 tiles and ends in
            // the empty key below.
            if (errorOf(call("tile_expansion/build", {{"tile_key", key}, {"tile_expansion_uid", uid}})).empty())
                return key;
        }
        return {};
    }

    /// The answer to a build on the first tile of the player's chunk that is free and on the map.
    std::string buildError(const std::string& uid) {
        const Value map = server->savedPlayer(1)["records"]["city"]["1"]["map"];
        for (int tile = 1; tile <= 256; ++tile) {
            const std::string key =
                map["province_id"].text() + "." + map["chunk_id"].text() + "." + std::to_string(tile);
            const std::string error =
                errorOf(call("tile_expansion/build", {{"tile_key", key}, {"tile_expansion_uid", uid}}));
            // Only the two errors about the tile itself move the search on. Any other error is the
            // answer, and so is "", in which case a build is now running.
            if (error != "tile_expansion_tile_taken" && error != "tile_expansion_invalid_tile")
                return error;
        }
        // This text is neither empty nor one of the error codes the tests expect, so a full chunk
        // fails the comparison instead of passing for a success.
        return "no free tile";
    }

    /// Builds one and finishes it with the free speed-up.
    void raise(const std::string& uid, int id) {
        // A failed ASSERT leaves only this helper, and the calling test goes on. The id must be
        // the number that the new build's record gets, which is 1 for the first build of a new
        // player.
        ASSERT_EQ(buildError(uid), "") << uid;
        ASSERT_EQ(
            errorOf(call("speedup_inventory/use_free_tile_expansion_speedup", {{"empire_tile_expansion_id", id}})), "");
    }

    /// The player's wood; the city's record keeps it scaled by 3600.
    double wood() {
        // Rounding down drops the part of a unit still being produced: a stored 723,599 is 200.99
        // wood and counts as 200.
        return std::floor(server->savedPlayer(1)["records"]["CityResource"]["1.2"]["amount"].number() / 3600);
    }

    // Each call reads the saved state again, so the result shows what the last action left. A
    // build that was cancelled has no record, which isPresent reports.
    Value expansion(int id) {
        return server->savedPlayer(1)["records"]["EmpireTileExpansion"][Key(std::to_string(id))];
    }

    // Seconds, so 60 more is a minute. The order of these members matters: they are destroyed from
    // the last to the first, so the server goes before the content, the rules, the state directory
    // and the clock field that it was given.
    double now = 1'800'000'000.0;
    TemporaryDirectory state;
    ContentServer content{platform::findInstallDirectory() + "/content/game"};
    Rules rules = allRules();
    // Optional, so that the constructor can fill it late and the limits test can put a new server
    // in its place.
    std::optional<GameServer> server;
    std::string session;
};

TEST_F(ExpansionRulesTest, ABuildHoldsTheQueueUntilItEndsAndThenTheExpansionStandsOnItsTile) {
    const std::string tile = buildNearCity("te_lumber_camp");
    ASSERT_FALSE(tile.empty());
    EXPECT_EQ(expansion(1)["action"].text(), "build");
    // The first build still holds the queue here, yet the answer names the tile: an occupied tile
    // is reported ahead of a busy queue.
    EXPECT_EQ(errorOf(call("tile_expansion/build", {{"tile_key", tile}, {"tile_expansion_uid", "te_watch_fort"}})),
              "tile_expansion_tile_taken");

    // Past the end of the build. The province request is not checked itself; it makes the server
    // act at the new time before the record is read.
    now += 21;
    call("map/get_province_info", {{"province_id", 1}});
    EXPECT_EQ(expansion(1)["level"].integer(), 1);
    EXPECT_FALSE(expansion(1)["action"].truthy());

    call("tile_expansion/upgrade", {{"empire_tile_expansion_id", 1}});
    EXPECT_EQ(expansion(1)["action"].text(), "upgrade");
    // The clock stands from here on, so the wood changes only by what the calls take and give.
    const double paid = wood();
    EXPECT_EQ(errorOf(call("tile_expansion/upgrade", {{"empire_tile_expansion_id", 1}})), "tile_expansion_busy");
    call("tile_expansion/cancel", {{"empire_tile_expansion_id", 1}});
    EXPECT_FALSE(expansion(1)["action"].truthy());
    EXPECT_EQ(expansion(1)["level"].integer(), 1);
    // The second level costs 400 wood, so 200 returns. The first level, already built, is kept.
    EXPECT_EQ(wood(), paid + 200) << "half of the second level's cost comes back";
    EXPECT_EQ(errorOf(call("tile_expansion/cancel", {{"empire_tile_expansion_id", 1}})), "tile_expansion_idle");
    EXPECT_EQ(wood(), paid + 200) << "nothing runs, so nothing comes back";
}

// The camp is first brought to level 2 by a build and an upgrade, each finished with the free
// speed-up, because the column is asked for at level 3.
TEST_F(ExpansionRulesTest, TheCampsThirdLevelTakesItsStoneColumnAndWaitsWithoutOne) {
    raise("te_lumber_camp", 1);
    ASSERT_EQ(errorOf(call("tile_expansion/upgrade", {{"empire_tile_expansion_id", 1}})), "");
    ASSERT_EQ(errorOf(call("speedup_inventory/use_free_tile_expansion_speedup", {{"empire_tile_expansion_id", 1}})),
              "");
    ASSERT_EQ(expansion(1)["level"].integer(), 2);
    // Counting items needs a Call, which the server hands out only inside change, so the number is
    // carried out through a captured variable.
    const auto columns = [&] {
        double held = 0;
        server->change(1, [&](Call& call) { held = itemCount(call, "pi_stone_column"); });
        return held;
    };
    // Takes whatever the new player holds, so that the refusal below can come only from the
    // missing column and not depend on the sample's starting items.
    server->change(1, [&](Call& call) { takeItems(call, "pi_stone_column", itemCount(call, "pi_stone_column")); });
    ASSERT_EQ(columns(), 0);

    // Read once for both attempts. The clock does not move in this test, so production adds
    // nothing, and the later difference of 800 is the price of the accepted upgrade alone.
    const double before = wood();
    EXPECT_EQ(errorOf(call("tile_expansion/upgrade", {{"empire_tile_expansion_id", 1}})),
              "tile_expansion_requirements");
    EXPECT_FALSE(expansion(1)["action"].truthy());
    EXPECT_EQ(wood(), before) << "a refused upgrade costs nothing";

    // Two are given so that the one left over shows that the upgrade takes a single column and not
    // the whole stock.
    server->change(1, [&](Call& call) { giveItems(call, "pi_stone_column", 2); });
    EXPECT_EQ(errorOf(call("tile_expansion/upgrade", {{"empire_tile_expansion_id", 1}})), "");
    EXPECT_EQ(expansion(1)["action"].text(), "upgrade");
    EXPECT_EQ(columns(), 1) << "one column for the level";
    EXPECT_EQ(wood(), before - 800);
}

TEST_F(ExpansionRulesTest, ABuildCalledOffLeavesItsTileAndGivesHalfOfItsCostBack) {
    const double before = wood();
    const std::string tile = buildNearCity("te_lumber_camp");
    ASSERT_FALSE(tile.empty());
    EXPECT_EQ(wood(), before - 200);
    EXPECT_EQ(errorOf(call("tile_expansion/cancel", {{"empire_tile_expansion_id", 1}})), "");
    // A cancelled first build removes the record, while a cancelled upgrade keeps the expansion at
    // the level it had.
    EXPECT_FALSE(expansion(1).isPresent());
    // Of the 200 wood paid, 100 comes back.
    EXPECT_EQ(wood(), before - 100);
    EXPECT_EQ(errorOf(call("tile_expansion/build", {{"tile_key", tile}, {"tile_expansion_uid", "te_watch_fort"}})), "")
        << "the tile is free again";
}

TEST_F(ExpansionRulesTest, AnObeliskHoldsEveryTileThatItCoversAndNeedsThemAllFree) {
    const std::vector<std::string> parts = strings::split(buildNearCity("te_obelisk"), ".");
    ASSERT_EQ(parts.size(), 3u);
    // The key is split in the order in which it was joined: province, chunk, tile.
    const WorldLayout::Place anchor{Value(parts[0]).integer(), Value(parts[1]).integer(), Value(parts[2]).integer()};
    const std::vector<WorldLayout::Place> covered = WorldLayout::footprint(anchor, 2, 2);
    ASSERT_EQ(covered.size(), 4u);
    // Reads the kingdom's own tile record, not the player's. A free tile has no record, so
    // isPresent tells whether something holds it.
    const auto tileAt = [&](const WorldLayout::Place& place) {
        Value record;
        server->change(1, [&](Call& call) { record = call.kingdom.record("tile", WorldLayout::tileKey(place)); });
        return record;
    };
    for (const WorldLayout::Place& place : covered) {
        const Value tile = tileAt(place);
        EXPECT_EQ(tile["overlay"].integer(), 11) << WorldLayout::tileKey(place);
        // A covered tile points to the anchor by chunk and tile, so the whole expansion can be
        // found from any of the four.
        EXPECT_EQ(tile["tile_expansion"]["chunk_id"].integer(), anchor.chunk) << "each names the anchor";
        EXPECT_EQ(tile["tile_expansion"]["tile_id"].integer(), anchor.tile);
    }
    const auto buildOn = [&](const WorldLayout::Place& place, const std::string& uid) {
        return errorOf(
            call("tile_expansion/build", {{"tile_key", WorldLayout::tileKey(place)}, {"tile_expansion_uid", uid}}));
    };
    // The last covered tile is not the anchor, so this shows that the rest of the footprint is
    // blocked too.
    EXPECT_EQ(buildOn(covered.back(), "te_lumber_camp"), "tile_expansion_tile_taken");

    // Called off, it frees all four; a camp on one of them then keeps a new obelisk off the others.
    ASSERT_EQ(errorOf(call("tile_expansion/cancel", {{"empire_tile_expansion_id", 1}})), "");
    for (const WorldLayout::Place& place : covered)
        EXPECT_FALSE(tileAt(place).isPresent()) << WorldLayout::tileKey(place);
    ASSERT_EQ(buildOn(covered.back(), "te_lumber_camp"), "");
    // Finishing the camp empties the queue, so that the refusal of the obelisk can only be due to
    // the tile that the camp holds.
    call("speedup_inventory/use_free_tile_expansion_speedup", {{"empire_tile_expansion_id", 1}});
    EXPECT_EQ(buildOn(anchor, "te_obelisk"), "tile_expansion_tile_taken");
    EXPECT_FALSE(tileAt(anchor).isPresent()) << "the refused obelisk left its anchor free";
}

TEST_F(ExpansionRulesTest, ASecondActionWaitsForTheQueueAndAFreeSpeedUpFinishesAShortOne) {
    ASSERT_FALSE(buildNearCity("te_lumber_camp").empty());
    // The empty key means that the fort was refused on every tile of the chunk while the camp's
    // build was running.
    EXPECT_TRUE(buildNearCity("te_watch_fort").empty());
    call("speedup_inventory/use_free_tile_expansion_speedup", {{"empire_tile_expansion_id", 1}});
    EXPECT_EQ(expansion(1)["level"].integer(), 1);
    EXPECT_FALSE(buildNearCity("te_watch_fort").empty());
}

TEST_F(ExpansionRulesTest, ASpeedUpItemFinishesTheWorkThatItCovers) {
    ASSERT_FALSE(buildNearCity("te_lumber_camp").empty());
    const auto speedUp = [&] {
        return errorOf(
            call("speedup_inventory/use_speedup_item",
                 {{"item_id", "101"}, {"amount", "1"}, {"speedup_type", "TileExpansion"}, {"speedup_target", "1"}}));
    };
    EXPECT_EQ(speedUp(), "");
    EXPECT_EQ(expansion(1)["level"].integer(), 1) << "a minute covers the build";
    EXPECT_FALSE(expansion(1)["ends"].truthy());
    EXPECT_EQ(speedUp(), "item_use_on_timer") << "nothing runs";
    // The accepted use brought the count down to nine. The refused second use must not lower it
    // further.
    EXPECT_EQ(server->savedPlayer(1)["records"]["EmpireInventory"]["101"]["item_count"].number(), 9);
}

TEST_F(ExpansionRulesTest, AKindWhoseRequirementsAreNotMetIsNotBuilt) {
    // Rewrites the first level of every kind in this sheet. The row's value is changed in place,
    // and the test relies on the server seeing the edit although it was created before it.
    const auto needs = [&](const Value& requirements) {
        for (const Value& row : content.sheet("GarrisonTileExpansion").items()) {
            Value first = row["levels"].at(0);
            first.set("requirements", requirements);
        }
    };
    // Both needs must be met. The first attempt lacks camp and silo, the second lacks only the
    // silo, and both get the same error.
    needs(Value{{"te_lumber_camp", 1}, {"building_u_missile_silo", 1}});
    EXPECT_EQ(buildError("te_watch_fort"), "tile_expansion_requirements");
    ASSERT_EQ(buildError("te_lumber_camp"), "");
    call("speedup_inventory/use_free_tile_expansion_speedup", {{"empire_tile_expansion_id", 1}});
    EXPECT_EQ(buildError("te_watch_fort"), "tile_expansion_requirements") << "the city has no silo";
    call("city/grant_building_from_slot", {{"slot_id", 33}});
    needs(Value{{"te_lumber_camp", 1}});
    EXPECT_EQ(buildError("te_watch_fort"), "");
    // The camp and the fort take records 1 and 2. A record 3 would mean that a refused attempt had
    // used up a number.
    EXPECT_FALSE(server->savedPlayer(1)["records"]["EmpireTileExpansion"]["3"].isPresent())
        << "the refused builds left no record";
}

TEST_F(ExpansionRulesTest, TheLimitsOnAllOnOneUidAndOnOneTypeCountSlotCosts) {
    struct Case {
        const char* target;
        double limit;
        const char* refused;
        const char* error;
        const char* allowed;
    };
    // Each row caps one target after a single lumber camp stands. With a total of 2, the camp
    // fills one slot and a fort fits as the second, but an obelisk costs more than the one slot
    // left. With a cap of 1 per uid or per type, a second camp is refused, while the fort has
    // another uid and another type.
    const Case cases[] = {
        {"tile_expansion_max_allowed", 2, "te_obelisk", "tile_expansion_total_limit", "te_watch_fort"},
        {"tile_expansion_max_uid_allowed", 1, "te_lumber_camp", "tile_expansion_uid_limit", "te_watch_fort"},
        {"tile_expansion_max_type_allowed", 1, "te_lumber_camp", "tile_expansion_type_limit", "te_watch_fort"},
    };
    // A limit reaches the rules as a named bonus: this row ties the name cap_ plus target to its
    // target, and the player's empirebonus record below gives that name its value.
    for (const Case& each : cases)
        content.sheet("NamedBonus")
            .push(Value{{"uid", std::string("cap_") + each.target}, {"target", each.target}, {"formula", "addition"}});
    for (const Case& each : cases) {
        SCOPED_TRACE(each.target);
        // A new directory means a new player, so the camp is record 1 again in each case and no
        // expansion of the case before counts against the limit.
        TemporaryDirectory fresh;
        server.emplace(fresh.path(), content, rules, "wss://127.0.0.1/realtime");
        server->useClock([this] { return now; });
        server->controlKingdom({.seed = 1, .botCount = 0, .paused = true});
        session = server->startSession("")["session"]["key"].text();
        server->change(1, [&](Call& call) {
            call.player.set("empirebonus", "1", {{std::string("cap_") + each.target, each.limit}});
        });
        raise("te_lumber_camp", 1);
        // The refused build must come first: it leaves the queue free, whereas the allowed one
        // starts work and holds it.
        EXPECT_EQ(buildError(each.refused), each.error);
        EXPECT_EQ(buildError(each.allowed), "");
        // The directory fresh ends with this pass of the loop, so the server that keeps its state
        // there has to be gone before it.
        server.reset();
    }
}

/// A lumber camp's pile grows at its level's rate towards its cap. An army may gather it only once it holds the level's
/// threshold; it carries its load home, and the camp fills again from what the army left.
TEST_F(ExpansionRulesTest, ALumberCampsPileIsGatheredOnceItReachesItsThreshold) {
    const std::string key = buildNearCity("te_lumber_camp");
    ASSERT_FALSE(key.empty());
    ASSERT_EQ(errorOf(call("speedup_inventory/use_free_tile_expansion_speedup", {{"empire_tile_expansion_id", 1}})),
              "");
    const std::vector<std::string> parts = strings::split(key, ".");
    ASSERT_EQ(parts.size(), 3u);
    const Value place{
        {"province_id", std::stoi(parts[0])}, {"chunk_id", std::stoi(parts[1])}, {"tile_id", std::stoi(parts[2])}};
    const auto tile = [&] { return call("map/get_map_tile_info", place).at(0)["content"]["data"]; };
    // Takes the first kind of unit of which the city has at least 50, so the test does not depend
    // on a certain unit in the sample.
    std::string unit;
    for (const auto& [id, units] : server->savedPlayer(1)["records"]["city_unit"].fields())
        if (unit.empty() && units["unit_count"].integer() >= 50)
            unit = units["unit_id"].text();
    ASSERT_FALSE(unit.empty());
    const auto gather = [&] {
        Value params = place;
        // The action takes the troops as JSON text that maps a unit's id to its count.
        params.set("troops", json::encode(Value{{unit, 50}}));
        return call("march/gather", params);
    };
    EXPECT_EQ(errorOf(gather()), "marchcontroller_invalid_target") << "the pile starts empty";
    // Fifty a minute towards a thousand: the threshold of 200 is reached after four minutes.
    now += 3 * 60;
    EXPECT_EQ(errorOf(gather()), "marchcontroller_invalid_target") << "150 is short of the threshold";
    now += 60;
    // Read before the march leaves, as the base for the check on the load that comes home at the
    // end.
    const double before = wood();
    const Value sent = gather();
    ASSERT_EQ(errorOf(sent), "");
    // The answer carries only the army's number; its record is kept under "1." and that number.
    const std::string army = "1." + sent.at(0)["content"]["data"].text();
    // Jumps straight to the arrival. The same field is read again at each stage, since it then
    // holds the end of the gathering and later the return home.
    now = server->savedPlayer(1)["records"]["army"][Key(army)]["dest_time"].number();
    call("city/noop");
    const Value gathering = tile();
    EXPECT_EQ(gathering["user_id"].integer(), 1);
    // The pile grew on while the army marched; from its arrival it stands while the army gathers.
    const double pile = gathering["r_amount"].number();
    // The march left at 200, and at fifty a minute the upper bound of 300 allows it less than two
    // minutes on the road.
    EXPECT_GT(pile, 200);
    EXPECT_LT(pile, 300);
    const double load = gathering["army_load"].number();
    ASSERT_GT(load, 0);
    EXPECT_LE(load, pile);
    now += 10;
    // Ten seconds of growth would add about eight wood, so an equal amount shows that the pile
    // stands still.
    EXPECT_EQ(tile()["r_amount"].number(), pile);

    now = server->savedPlayer(1)["records"]["army"][Key(army)]["dest_time"].number();
    call("city/noop");
    const Value left = tile();
    EXPECT_FALSE(left["user_id"].truthy());
    EXPECT_EQ(left["tile_expansion"]["tile_expansion_uid"].text(), "te_lumber_camp") << "the camp stays";
    EXPECT_EQ(left["r_amount"].number(), pile - load);
    // Growth starts again from the moment the army leaves, not from the time when the camp was
    // built.
    EXPECT_EQ(left["r_regen_start_time"].number(), now);
    EXPECT_GT(left["r_regen_duration"].number(), 0);
    now = server->savedPlayer(1)["records"]["army"][Key(army)]["dest_time"].number();
    call("city/noop");
    // The city's own production adds to it meanwhile.
    EXPECT_GE(wood(), before + load) << "the army brought its load home";
}

} // namespace
} // namespace veldrane::sandbox
