/*
 * Drives a kingdom of one player and one bot through the capture, imprisonment, execution, revival
 * and release of heroes, and compares the saved records with the server's answers. A capture lives
 * in two places, the hero's status with its owner and a record in the captor's prison, so a test
 * that stages one writes both. The raid test gets there by playing bot turns; the others write the
 * state they need with `change`. Requests then go through `call`, and `hero`, `prison` and
 * `cityTile` read the outcome back.
 */
#include "platform/app/Process.h"
#include "sandbox/game/GameServer.h"
#include "sandbox/rules/AllRules.h"
#include "sandbox/rules/Inventory.h"
#include "support/TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <set>

namespace veldrane::sandbox {
namespace {

constexpr int kBot = GameServer::kFirstBotId;

/// A player and one bot whose only move is the hero raid.
class CaptureRules : public testing::Test {
protected:
    // The bot's moves are cut down before the rules are moved into the server, and the kingdom is
    // set up before the session starts. A fixed seed matters here, because the raid test relies on
    // an execution turning up within its turns.
    CaptureRules() {
        Rules rules = allRules();
        std::erase_if(rules.botMoves, [](const Rules::BotMove& move) { return move.name != "hero_raid"; });
        server.emplace(state.path(), content, std::move(rules), "wss://127.0.0.1/realtime");
        server->controlKingdom({.seed = 3, .botCount = 1, .paused = true});
        const Value started = server->startSession({});
        session = started["session"]["key"].text();
        userId = started["session"]["user_id"].integer();
        // Past a new player's shield.
        server->advanceClock(4 * 24 * 3600);
        // Both sides get the same hero under key "1". Its level of 4 is what the bounty check in
        // the raid test rests on: 4 times 1000 a level.
        for (const int id : {userId, kBot}) {
            server->change(id, [](Call& call) {
                call.player.set("hero", "1",
                                {{"id", 1},
                                 {"name", "hero_sela_name"},
                                 {"gender", "f"},
                                 {"portrait_id", 1},
                                 {"level", 4},
                                 {"status", 0}});
            });
        }
    }

    /// The call's messages after its outcome, as event names; and its error in `error`.
    std::vector<std::string> call(const std::string& action, Value params = Value::map(), Value* data = nullptr) {
        params.set("_session", session);
        const Value messages = server->call(action, params);
        // The first message is the call's own answer, so its data is handed out only to a caller
        // that passed a place for it. The loop below starts at 1 for the same reason.
        if (data)
            *data = messages.at(0)["content"]["data"];
        std::vector<std::string> events;
        for (std::size_t i = 1; i < messages.size(); ++i) {
            if (messages.at(i)["type"] == "event")
                events.push_back(messages.at(i)["content"]["name"].text());
        }
        return events;
    }
    Value hero(int id) { return server->savedPlayer(id)["records"]["hero"]["1"]; }
    Value prison(int id) { return server->savedPlayer(id)["records"]["captured_hero"]; }
    /// The player's city tile as a map's tile answer gives it.
    Value cityTile(int id) {
        const Value map = server->savedPlayer(id)["records"]["city"]["1"]["map"];
        Value tile;
        // The request runs under the player's session whichever id is asked about, so the bot's
        // tile is read as the player would see it.
        call("map/get_map_tile_info",
             {{"province_id", map["province_id"]}, {"chunk_id", map["chunk_id"]}, {"tile_id", map["tile_id"]}}, &tile);
        return tile;
    }

    TemporaryDirectory state;
    ContentServer content{platform::findInstallDirectory() + "/content/game"};
    // Built in the constructor's body, once the rules are ready. It stands after `state` and
    // `content`, which it is built from, so it is destroyed before them.
    std::optional<GameServer> server;
    std::string session;
    int userId = 0;
};

TEST_F(CaptureRules, RaidsTakeHeroesBothWaysAndThePrisonsHoldersHearOfIt) {
    // Statuses seen here: 0 is a free hero, 1 a captured one and 2 a dead one.
    std::set<int> statuses;
    std::set<std::string> heard;
    bool executed = false;
    for (int turn = 0; turn < 80; ++turn) {
        const int before = hero(userId)["status"].integer();
        server->controlKingdom({.actNow = 0});
        const int after = hero(userId)["status"].integer();
        statuses.insert(after);
        // The bot's turn runs outside the player's requests, so the events are collected from the
        // messages of this next call.
        for (const std::string& event : call("city/has_defensive_reinforcement"))
            heard.insert(event);

        // A captured hero sits in the bot's prison under its owner's key; no other hero does.
        const std::string key = "1." + std::to_string(userId) + ".1.1";
        // Checked in both directions: a captured hero must have a prison record, and a free or
        // dead one must have left none behind.
        EXPECT_EQ(after == 1, prison(kBot)[Key(key)].isPresent()) << turn;
        // Each city's tile tells what its prison holds, and the bounty of 1000 a level on it.
        for (const int id : {userId, kBot}) {
            const Value tile = cityTile(id);
            // A player who holds nobody may have no prison table at all, which counts as zero.
            // With one hero held, the tile must show a total of 1 and a bounty of 4000.
            const std::size_t held = prison(id).isTable() ? prison(id).table()->fieldCount() : 0;
            EXPECT_EQ(tile["captured_heroes_total"].integer(), static_cast<int>(held)) << turn << " " << id;
            EXPECT_EQ(tile["bounty_total"].number(), held * 4000.0) << turn << " " << id;
        }
        // A dead hero cannot be taken: no single turn may lead from 2 to 1.
        EXPECT_FALSE(before == 2 && after == 1) << turn;
        if (before == 1 && after == 2)
            executed = true;
    }
    EXPECT_TRUE(statuses.contains(1));
    EXPECT_TRUE(heard.contains("EVENT_HERO_CAPTURED"));
    // This absence means something only because an execution did happen, which the assertion on
    // `executed` below makes sure of.
    EXPECT_FALSE(heard.contains("EVENT_HERO_EXECUTED"));
    EXPECT_TRUE(heard.contains("EVENT_HERO_RELEASED") || heard.contains("EVENT_HERO_SUICIDE"));

    // With this seed the player's hero is taken and, later, executed.
    ASSERT_TRUE(executed);
    Value deaths;
    call("city/get_hero_deaths", {{"paging_offset", 0}, {"public_name", 0}}, &deaths);
    ASSERT_EQ(deaths.size(), 1u);
    // An executed hero is listed with 1 here, while the one that takes poison in a later test is
    // listed with 0.
    EXPECT_EQ(deaths.at(0)["death_record"].integer(), 1);
    EXPECT_EQ(deaths.at(0)["name"], "hero_sela_name");
    EXPECT_FALSE(hero(userId)["captor_name"].truthy());

    // An item brings the dead hero back.
    server->change(userId, [](Call& call) { giveItems(call, "pi_hero_resurrection", 1); });
    Value ignored;
    call("inventory/use_resurrect", {{"item_id", 604}, {"favor_type", "Resurrection"}}, &ignored);
    EXPECT_EQ(hero(userId)["status"].integer(), 0);
}

TEST_F(CaptureRules, TheGraveyardAnswersPagesOfThirty) {
    // The kills are written straight into the player's notes, so the test needs no real
    // executions. With 45 of them the pages hold 30, then 15, then none.
    server->change(userId, [](Call& call) {
        Value kills = Value::list();
        for (int i = 0; i < 45; ++i)
            kills.push({{"name", "hero_" + std::to_string(i)}, {"level", 3}, {"time", call.now - 60}});
        call.player.notes().set("graveyard_kills", kills);
    });
    Value page;
    call("city/get_hero_kills", {{"paging_offset", 0}, {"public_name", 0}}, &page);
    ASSERT_EQ(page.size(), 30u);
    EXPECT_EQ(page.at(0)["name"], "hero_0");
    // The answer tells how long ago the kill was, not when. A time of `now - 60` comes back as
    // about 60, with one second allowed for the clock moving on between the two calls.
    EXPECT_NEAR(page.at(0)["seconds"].number(), 60, 1);
    call("city/get_hero_kills", {{"paging_offset", 30}, {"public_name", 0}}, &page);
    ASSERT_EQ(page.size(), 15u);
    EXPECT_EQ(page.at(0)["name"], "hero_30");
    // An offset equal to the list's length is past the last entry and gives an empty page.
    call("city/get_hero_kills", {{"paging_offset", 45}, {"public_name", 0}}, &page);
    EXPECT_TRUE(page.empty());
}

TEST_F(CaptureRules, ACapturedHeroTakesThePoisonWhereTheCityAllowsIt) {
    // Returns how much poison is left after the try. A refusal shows as the count staying at 1,
    // and the errors themselves are not looked at.
    const auto poison = [&] {
        Value ignored;
        call("inventory/use_suicide", {{"item_id", 4117}}, &ignored);
        return server->savedPlayer(userId)["records"]["EmpireInventory"]["4117"]["item_count"].number();
    };
    EXPECT_EQ(poison(), 1) << "a free hero takes none";
    // The prison key carries the owner's id, so the captor's record points back to whose hero it
    // is.
    const std::string key = "1." + std::to_string(userId) + ".1.1";
    server->change(userId, [](Call& call) { call.player.set("hero", "1", {{"status", 1}}); });
    server->change(kBot, [&](Call& call) { call.player.set("captured_hero", key, {{"name", "hero_sela_name"}}); });
    // A new city's cemetery allows it; a city without one does not.
    Value cemetery;
    // The capture is already staged, so the missing building is the only thing that differs
    // between the refused try and the accepted one. The record is kept whole to be put back
    // afterwards.
    server->change(userId, [&](Call& call) {
        cemetery = call.player.record("building", "1.4");
        call.player.remove("building", "1.4");
    });
    ASSERT_TRUE(cemetery.isPresent());
    EXPECT_EQ(poison(), 1) << "the city does not allow it";
    server->change(userId, [&](Call& call) { call.player.set("building", "1.4", cemetery); });
    // Success uses up the poison, kills the hero and empties the captor's prison, all in one call.
    EXPECT_EQ(poison(), 0);
    EXPECT_EQ(hero(userId)["status"].integer(), 2);
    EXPECT_FALSE(prison(kBot)[Key(key)].isPresent());

    // The hero lies in its owner's graveyard under its owner's name, and in no kills list of the captor.
    Value deaths;
    call("city/get_hero_deaths", {{"paging_offset", 0}, {"public_name", 0}}, &deaths);
    ASSERT_EQ(deaths.size(), 1u);
    EXPECT_EQ(deaths.at(0)["death_record"], 0);
    EXPECT_FALSE(deaths.at(0)["is_ultimate_exe"].truthy());
    EXPECT_FALSE(server->savedPlayer(kBot)["notes"]["graveyard_kills"].isPresent());
}

TEST_F(CaptureRules, AWritPutsTheHeldHeroToDeathAndTheUltimateOneForGood) {
    // The roles are turned round here: the bot owns the hero and the player holds it, so the key
    // is built from the bot's id.
    const std::string key = "1." + std::to_string(kBot) + ".1.1";
    server->change(userId, [](Call& call) {
        giveItems(call, "pi_instant_exe", 2);
        giveItems(call, "pi_ultimate_exe", 1);
    });
    // Stages the capture on both sides. It is needed before each execution, because the first one
    // leaves the hero dead and the prison empty.
    const auto hold = [&] {
        server->change(kBot, [](Call& call) { call.player.set("hero", "1", {{"status", 1}}); });
        server->change(userId,
                       [&](Call& call) { call.player.set("captured_hero", key, {{"name", "hero_sela_name"}}); });
    };
    // Goes to the server directly, because the fixture's `call` returns event names and not the
    // error. The session must therefore be added by hand; an accepted call compares equal to empty
    // text.
    const auto execute = [&](const char* action, int item) {
        Value params{{"item_id", item}, {"user_id", kBot}, {"city_id", 1}, {"_session", session}};
        return server->call(action, params).at(0)["content"]["error"].text("");
    };
    // The writs are already in the inventory, so the refusal comes from the empty prison and not
    // from a missing item.
    EXPECT_EQ(execute("inventory/use_instant_exe", 4118), "capturedhero_hero_not_found") << "the prison holds nobody";

    hold();
    EXPECT_EQ(execute("inventory/use_instant_exe", 4118), "");
    EXPECT_EQ(hero(kBot)["status"].integer(), 2);
    EXPECT_FALSE(prison(userId)[Key(key)].isPresent());
    Value kills;
    call("city/get_hero_kills", {{"paging_offset", 0}, {"public_name", 0}}, &kills);
    ASSERT_EQ(kills.size(), 1u);
    EXPECT_FALSE(kills.at(0)["is_ultimate_exe"].truthy());

    hold();
    EXPECT_EQ(execute("inventory/use_ultimate_exe", 4119), "");
    EXPECT_EQ(hero(kBot)["status"].integer(), 2);
    call("city/get_hero_kills", {{"paging_offset", 0}, {"public_name", 0}}, &kills);
    ASSERT_EQ(kills.size(), 2u);
    // The newest kill comes first: the ultimate execution is entry 0, and the earlier ordinary one
    // has moved to entry 1.
    EXPECT_TRUE(kills.at(0)["is_ultimate_exe"].truthy());
    // Both executions leave the status at 2; this flag on the hero's own record is what marks the
    // second as final.
    EXPECT_TRUE(hero(kBot)["executed_for_good"].truthy());
}

TEST_F(CaptureRules, AShieldRaisedPastACaptiveSendsItHome) {
    const std::string key = "1." + std::to_string(kBot) + ".1.1";
    // The captor's name is written along with the status so that its clearing on release can be
    // checked below.
    server->change(kBot, [](Call& call) { call.player.set("hero", "1", {{"status", 1}, {"captor_name", "Me"}}); });
    server->change(userId, [&](Call& call) { call.player.set("captured_hero", key, {{"name", "hero_sela_name"}}); });
    const auto shields = [&] {
        return server->savedPlayer(userId)["records"]["EmpireInventory"]["311"]["item_count"].number();
    };
    // The count is taken as a baseline, because the starting inventory holds some shields already
    // and the test needs at least one.
    const double held = shields();
    ASSERT_GE(held, 1);
    const Value plain = server->call("inventory/use_buff_item", {{"item_id", 311}, {"_session", session}});
    EXPECT_EQ(plain.at(0)["content"]["error"], "buff_captured_hero") << "a plain shield asks first";
    // A refused shield must change nothing: neither the item count nor the prison.
    EXPECT_EQ(shields(), held);
    EXPECT_TRUE(prison(userId)[Key(key)].isPresent());
    // The same item goes through the action that accepts losing the captive. The hero goes home
    // alive, with status 0 rather than 2.
    const std::vector<std::string> heard = call("inventory/forced_truce_item_use", {{"item_id", 311}});
    EXPECT_FALSE(prison(userId)[Key(key)].isPresent());
    EXPECT_EQ(hero(kBot)["status"].integer(), 0);
    EXPECT_FALSE(hero(kBot)["captor_name"].truthy());
    // Exactly one release is announced for the one captive, so a doubled event would fail here.
    EXPECT_EQ(std::count(heard.begin(), heard.end(), "EVENT_HERO_RELEASED"), 1);
    EXPECT_EQ(shields(), held - 1) << "the shield is raised";
}

} // namespace
} // namespace veldrane::sandbox
