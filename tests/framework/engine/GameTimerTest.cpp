/*
 * Checks that a timer fires once when the server time reaches its target, and that it can be armed
 * again without attaching its listeners anew. Time passes just through the client's frames, so
 * firing happens inside advance() or frame().
 */
#include "framework/engine/GameTimer.h"

#include "platform/app/Clock.h"
#include "platform/app/ServerTime.h"
#include "support/TestClient.h"

#include <gtest/gtest.h>

namespace veldrane {
namespace {

TEST(GameTimer, FiresOnceAtTheServerTimeAndKeepsItsListenersWhenArmedAgain) {
    TestClient client;
    const double start = serverTime();
    std::vector<double> fired;
    const Ref<GameTimer> timer = GameTimer::scheduleTimer(start + 10);
    const Connection listening = timer->addListener([&] { fired.push_back(serverTime() - start); });

    client.advance(9);
    EXPECT_TRUE(fired.empty());
    // Armed again at second 9, the timer forgets second 10 and fires once in the stretch from 9 to
    // 24. It fires on the first frame at or after the target, hence the half second of tolerance.
    timer->schedule(start + 20);
    client.advance(15);
    ASSERT_EQ(fired.size(), 1u);
    EXPECT_GE(fired[0], 20);
    EXPECT_LT(fired[0], 20.5);
    EXPECT_FALSE(timer->isActive());

    timer->schedule(start + 30);
    client.advance(10);
    EXPECT_EQ(fired.size(), 2u);

    timer->schedule(start + 60);
    // A cancelled timer stays silent even when its time passes.
    timer->cancel();
    client.advance(60);
    EXPECT_EQ(fired.size(), 2u);
}

TEST(GameTimer, ATimeAlreadyPastFiresInTheNextFrameAndAnEmptyTimerWaitsForItsTime) {
    TestClient client;
    int fired = 0;
    // Scheduling does not fire on the spot even for a past time, which leaves room to attach the
    // listener first.
    const Ref<GameTimer> past = GameTimer::scheduleTimer(0);
    const Connection a = past->addListener([&] { ++fired; });
    EXPECT_EQ(fired, 0);
    client.frame();
    EXPECT_EQ(fired, 1);

    const Ref<GameTimer> empty = make<GameTimer>();
    const Connection b = empty->addListener([&] { ++fired; });
    client.advance(5);
    EXPECT_EQ(fired, 1);
    empty->schedule(serverTime() + 1);
    client.advance(2);
    EXPECT_EQ(fired, 2);
}

TEST(GameTimer, FollowsTheServerClockWhenItIsCorrected) {
    TestClient client;
    auto& clock = platform::Clock::GetInstance();
    int fired = 0;
    const double start = serverTime();
    const Ref<GameTimer> timer = GameTimer::scheduleTimer(start + 100);
    const Connection listening = timer->addListener([&] { ++fired; });

    // The clock jumps 90 seconds ahead, leaving 10 of the 100, so 11 seconds suffice.
    clock.setServerTime(serverTime() + 90);
    client.advance(11);
    EXPECT_EQ(fired, 1);

    timer->schedule(serverTime() + 10);
    // Setting the clock back by 30 stretches the remaining 10 seconds to 40: nothing after 20,
    // fired after 41.
    clock.setServerTime(serverTime() - 30);
    client.advance(20);
    EXPECT_EQ(fired, 1);
    client.advance(21);
    EXPECT_EQ(fired, 2);
}

} // namespace
} // namespace veldrane
