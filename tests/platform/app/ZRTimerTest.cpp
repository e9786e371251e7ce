/*
 * Drives timers through a test client whose clock moves only when told, then checks which
 * callbacks ran and in what order. A timer is armed when it is made, and its due time is met in
 * the frames that advance(), skip() or frames() produce. The client comes first in each timer
 * test, since clock and queue belong to the runtime it sets up.
 */
#include "platform/app/ZRTimer.h"

#include "platform/app/Clock.h"
#include "platform/app/TimerQueue.h"
#include "support/TestClient.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

namespace veldrane::platform {
namespace {

// The timers "a" and "b" are both due at 1, so the order of arming decides between them, and "c"
// at 2 comes last although it was armed first. The timer armed inside "b" has no delay but waits
// for the next frame, hence "abc" and then "abcd".
TEST(ZRTimer, FiresInOrderWithoutBeingKeptAndNeverInThePhaseThatArmedIt) {
    TestClient client;
    std::string order;
    make<ZRTimer>(2.0, [&] { order += "c"; });
    ZRTimer::At(Clock::GetInstance().getSystemTime() + 1, [&] { order += "a"; });
    make<ZRTimer>(1.0, [&] {
        order += "b";
        make<ZRTimer>([&] { order += "d"; });
    });

    client.skip(5);
    EXPECT_EQ(order, "abc");
    client.advance(0);
    EXPECT_EQ(order, "abcd");
    EXPECT_EQ(TimerQueue::GetInstance().countActive(), 0U);
}

TEST(ZRTimer, RepeatsOnItsBeatWithoutCatchingUpEvenAfterAnError) {
    TestClient client;
    client.expectLog("first tick");
    int ticks = 0;
    const auto timer = make<ZRTimer>(1.0, true, [&] {
        if (++ticks == 1)
            throw std::runtime_error("first tick");
    });

    client.advance(3);
    EXPECT_EQ(ticks, 3);
    // One jump over ten beats gives one tick, not ten. The clock then stands at 13.5, and the next
    // tick comes at 14, so the beat still counts from the arming and not from the late tick.
    client.skip(10.5);
    EXPECT_EQ(ticks, 4);
    client.advance(0.5);
    EXPECT_EQ(ticks, 5);
}

TEST(ZRTimer, RepeatsEveryFrameWithoutAnInterval) {
    TestClient client;
    int ticks = 0;
    make<ZRTimer>(true, [&] { ++ticks; });

    client.frames(3);

    EXPECT_EQ(ticks, 3);
}

TEST(ZRTimer, CancellingFromACallbackStopsDueTimersAndReleasesTheCallback) {
    TestClient client;
    const auto ticks = std::make_shared<int>(0);
    Ref<ZRTimer> first;
    Ref<ZRTimer> second;
    // Both timers are due together and this one runs first, so its cancel must hold back a
    // neighbour that is already due. It also cancels itself and then still uses its captures, so
    // the callback has to live until it returns. Afterwards use_count() is 1, and a later rearm()
    // has nothing left to start.
    first = make<ZRTimer>(1.0, true, [&, ticks] {
        first->cancel();
        second->cancel();
        ++*ticks;
    });
    second = make<ZRTimer>(1.0, [ticks] { *ticks += 100; });

    client.advance(3);
    first->rearm(1);

    EXPECT_EQ(*ticks, 1);
    EXPECT_EQ(ticks.use_count(), 1);
    EXPECT_FALSE(first->isActive());
}

TEST(ZRTimer, CanBeRearmedAfterFiringOrStoppingAndOnlyTheLastArmingCounts) {
    TestClient client;
    int fires = 0;
    const auto timer = make<ZRTimer>(1.0, [&] { ++fires; });
    client.advance(1);
    EXPECT_FALSE(timer->isActive());
    EXPECT_FALSE(timer->isCancelled());

    timer->rearm(1);
    timer->stop();
    client.advance(2);
    EXPECT_TRUE(timer->isCancelled());

    // Each rearm() replaces the one before, so only the last, 500 / 100 = 5 seconds, counts:
    // nothing at 4.9, one firing by 5.9.
    for (int step = 1; step <= 500; ++step)
        timer->rearm(step / 100.0);
    client.advance(4.9);
    EXPECT_EQ(fires, 1);
    client.advance(1);
    EXPECT_EQ(fires, 2);
}

TEST(ScopedTimer, CancelsWhenReplacedOrDestroyedEvenAfterTheRuntime) {
    // Declared before the client and so destroyed after it: the timer it holds is cancelled when
    // the runtime has already gone.
    ScopedTimer survivor;
    TestClient client;
    std::string fired;
    {
        ScopedTimer timer = make<ZRTimer>(1.0, [&] { fired += "replaced"; });
        timer = make<ZRTimer>(1.0, true, [&] { fired += "tick"; });
        client.advance(1);
    }
    client.advance(3);
    EXPECT_EQ(fired, "tick");

    survivor = make<ZRTimer>(1.0, [] {});
}

} // namespace
} // namespace veldrane::platform
