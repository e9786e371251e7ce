#include "base/Json.h"
#include "framework/net/NetController.h"
#include "framework/net/NetSession.h"
#include "framework/net/RTE.h"
#include "game/city/City.h"
#include "platform/gfx/Alert.h"
#include "platform/storage/SecureStores.h"
#include "sandbox/game/GameServer.h"
#include "support/InStep.h"
#include "support/Journey.h"

#include <gtest/gtest.h>
#include <unistd.h>

namespace veldrane {
namespace {

/// Two clients against one sandbox, one kingdom: each new player gets a city on a tile of its own, each session hears
/// what concerns its player, and both stay in step while the bots take their turns.
TEST(KingdomJourneyTest, TwoNewPlayersPlayInOneKingdom) {
    Journey first;
    ASSERT_TRUE(first.reachGame());
    Journey second(first.sandbox);
    ASSERT_TRUE(second.reachGame());
    SandboxProcess& sandbox = first.sandbox;

    const auto userIdOf = [](Journey& journey) {
        journey.client.activate();
        return NetSession::GetCurrent().getUserId();
    };
    ASSERT_EQ(userIdOf(first), 1);
    ASSERT_EQ(userIdOf(second), 2);
    for (Journey* journey : {&first, &second}) {
        journey->client.activate();
        const Value saved = sandbox.savedPlayer(NetSession::GetCurrent().getUserId())["records"]["city"]["1"]["map"];
        EXPECT_TRUE(deepEqual(City::current()->getField("map"_k), saved)) << json::encode(saved);
    }
    EXPECT_FALSE(deepEqual(sandbox.savedPlayer(1)["records"]["city"]["1"]["map"],
                           sandbox.savedPlayer(2)["records"]["city"]["1"]["map"]));

    // A change to the second player reaches the second client alone.
    sandbox.setRecords(2, {{"city", {{"1", {{"name", "Harrowgate"}}}}}});
    ASSERT_TRUE(second.client.runUntil([] { return City::current()->getField("name"_k) == "Harrowgate"; }));
    first.client.activate();
    ASSERT_TRUE(first.client.settle());
    EXPECT_EQ(City::current()->getField("name"_k), "Ashford");

    // What one player does to what they share reaches the other's session, with the owner's name read where it is.
    // The bots play on meanwhile, and a march of theirs that ends in the province changes a tile of its own.
    first.client.activate();
    const Value secondHome = sandbox.savedPlayer(2)["records"]["city"]["1"]["map"];
    Value heard;
    const Connection listening = RTE::addObserver("EVENT_TILE_UPDATED", [&](const std::string&, const Value& payload) {
        const Value chunk = payload["chunks"].at(0);
        if (chunk["p_id"] == secondHome["province_id"] && chunk["c_id"] == secondHome["chunk_id"] &&
            chunk["tiles"].at(0)["tile_id"] == secondHome["tile_id"])
            heard = payload;
    });
    const Value home = sandbox.savedPlayer(1)["records"]["city"]["1"]["map"];
    NetController::GetInstance().netRequest(
        {.controller = "map",
         .action = "get_overlay_info",
         .params = {{"chunks", Value::list({Value{{"p", home["province_id"]}, {"c", home["chunk_id"]}}})}}});
    ASSERT_TRUE(first.client.settle());
    second.client.activate();
    NetController::GetInstance().netRequest({.controller = "map", .action = "spawn_city"});
    ASSERT_TRUE(second.client.settle());
    first.client.activate();
    ASSERT_TRUE(first.client.runUntil([&] { return heard.isPresent(); }));
    const Value tile = heard["chunks"].at(0)["tiles"].at(0);
    EXPECT_EQ(tile["user_id"], 2);
    EXPECT_EQ(tile["city_name"], "Harrowgate");

    // Paused, the bots act only when told to, however long the journey has taken.
    const std::size_t actsBefore = sandbox.kingdom({{"paused", true}})["acts"].size();
    for (int turn = 0; turn < 5; ++turn)
        sandbox.kingdom({{"act", 0}});
    EXPECT_EQ(sandbox.kingdom()["acts"].size(), actsBefore + 5);
    for (Journey* journey : {&first, &second}) {
        journey->client.activate();
        EXPECT_TRUE(expectInStep(journey->client, sandbox));
    }
}

/// The same player on a second client: the first one's session ends, and it says why.
TEST(KingdomJourneyTest, TheSamePlayerOnASecondClientEndsTheFirstOnesSession) {
    Journey first;
    ASSERT_TRUE(first.reachGame());
    first.client.activate();
    const std::optional<std::string> token = platform::IdentifierStore::GetInstance().getPersistentUID();
    ASSERT_TRUE(token.has_value());

    Journey second(first.sandbox);
    second.client.activate();
    ASSERT_TRUE(platform::IdentifierStore::GetInstance().setPersistentUID(*token));
    ASSERT_TRUE(second.reachGame());
    EXPECT_EQ(NetSession::GetCurrent().getUserId(), 1);

    first.client.activate();
    ASSERT_TRUE(first.client.runUntil([] { return gfx::Alert::Top() && !NetSession::IsLoggedIn(); }));
    EXPECT_EQ(gfx::Alert::Top()->options().title, "Playing Elsewhere");
    EXPECT_EQ(gfx::Alert::Top()->options().message, "Your game was opened in another window or on another device, so "
                                                    "this one has stopped. Restart to play here.");
    // The alert stands over the first window's game, which is drawn on below it.
    first.client.advance(0.5);
    first.screen.shoot("kingdom_playing_elsewhere");

    second.client.activate();
    EXPECT_TRUE(NetSession::IsLoggedIn());
    EXPECT_FALSE(gfx::Alert::Top());
    EXPECT_TRUE(expectInStep(second.client, first.sandbox));
}

/// A kill while the bots take their turns: after a restart every player and the kingdom load, and the client, started
/// again, is in step with what the sandbox saved.
TEST(KingdomJourneyTest, AfterAKillDuringTheBotsTurnsEveryoneLoadsAndTheClientIsInStep) {
    Journey journey;
    ASSERT_TRUE(journey.reachGame());
    SandboxProcess& sandbox = journey.sandbox;
    sandbox.dieAtWrite(60);
    try {
        for (int hour = 0; hour < 10 && sandbox.isRunning(); ++hour)
            sandbox.advanceClock(3600);
    } catch (const std::exception&) {
        // The control that was under way when the sandbox died.
    }
    // Its connections may close a moment before the process is gone, which on a busy machine may be a while.
    for (int waited = 0; sandbox.isRunning() && waited < 60'000; waited += 10)
        usleep(10'000);
    ASSERT_FALSE(sandbox.isRunning());
    sandbox.restart();

    EXPECT_EQ(sandbox.kingdom()["bots"], 30);
    for (int bot = sandbox::GameServer::kFirstBotId; bot < sandbox::GameServer::kFirstBotId + 30; ++bot)
        EXPECT_TRUE(sandbox.savedPlayer(bot)["records"]["city"]["1"]["map"].isTable()) << bot;
    journey.client.restart();
    ASSERT_TRUE(journey.reachGame());
    EXPECT_TRUE(expectInStep(journey.client, sandbox));
}

} // namespace
} // namespace veldrane
