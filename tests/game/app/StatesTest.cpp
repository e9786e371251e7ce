/*
 * Predictions are set against the test client's clock, and the state is read again after each
 * advance to see which of them took effect.
 */
#include "game/app/States.h"

#include "support/TestClient.h"

#include <gmock/gmock.h>

namespace veldrane {
namespace {

constexpr double kNow = TestClient::kStartTime;

TEST(States, OnlyTheNewestPredictionOfEachKeyComesTrue) {
    TestClient client;
    States& states = States::GetInstance();

    states.predict(kNow + 1, "unreadBlogCount", 1);
    states.predict(kNow + 3, "unreadBlogCount", 2);
    states.predict(kNow + 1, "hasGlobalGift", true);
    states.predict(kNow + 1, "blogAlert", 5);
    // A prediction due at the current time applies at once and also drops the 5 still waiting for
    // kNow + 1, so the value stays 4 to the end.
    states.predict(kNow, "blogAlert", 4);
    EXPECT_EQ(states.get("blogAlert"), 4);

    client.advance(2);
    EXPECT_EQ(states.get("unreadBlogCount"), 0);
    EXPECT_EQ(states.get("hasGlobalGift"), true);
    client.advance(2);
    EXPECT_EQ(states.get("unreadBlogCount"), 2);
    EXPECT_EQ(states.get("blogAlert"), 4);
}

TEST(States, AListenerMayPredictTheNextChange) {
    TestClient client;
    States& states = States::GetInstance();
    std::vector<int> seen;
    const Connection listener = states.addListener("blogAlert", [&](const Watcher::Change& change) {
        seen.push_back(change.value.integer());
        // The first change arrives with one value seen, so 2 is due at kNow + 3; that one sets 3
        // for kNow + 5, beyond the four seconds advanced.
        states.predict(kNow + 2 * seen.size() + 1, "blogAlert", seen.back() + 1);
    });

    states.predict(kNow + 1, "blogAlert", 1);
    client.advance(4);

    EXPECT_THAT(seen, testing::ElementsAre(1, 2));
}

} // namespace
} // namespace veldrane
