#include "base/Json.h"
#include "framework/net/NetSession.h"
#include "game/city/City.h"
#include "support/InStep.h"
#include "support/Journey.h"

#include <gtest/gtest.h>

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

    for (int turn = 0; turn < 5; ++turn)
        sandbox.kingdom({{"act", 0}});
    EXPECT_EQ(sandbox.kingdom()["acts"].size(), 5u);
    for (Journey* journey : {&first, &second}) {
        journey->client.activate();
        EXPECT_TRUE(expectInStep(journey->client, sandbox));
    }
}

} // namespace
} // namespace veldrane
