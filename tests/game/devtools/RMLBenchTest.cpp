/*
 * Checks how the bench sorts late frames, using a clock set by hand, and that its scrolling ends
 * for a list without height.
 */
#include "game/devtools/bench/RMLBench.h"
#include "framework/core/tasks/TaskScheduler.h"
#include "platform/app/Application.h"
#include "platform/app/Clock.h"
#include "platform/rml/Element.h"
#include "support/Screen.h"
#include "support/TestClient.h"

#include <gtest/gtest.h>

namespace veldrane {
namespace {

TEST(RMLBenchTest, LateFramesAreCountedAsDropOrSlow) {
    TestClient client;
    // Set before the bench is made, since the target rate is already in its result when
    // construction is over.
    platform::Application::GetInstance().setUpdateInterval(1.0 / 60);
    const auto bench = make<RMLBench>();
    EXPECT_EQ(bench->result.front(), "Target frame rate: 60");
    bench->last_clock = 10;
    platform::Clock& clock = platform::Clock::GetInstance();
    const auto frameAfter = [&](double seconds) {
        clock.useManualTime(clock.getWallTime(), bench->last_clock + seconds);
        bench->onFrameUpdate();
    };
    frameAfter(0.016);
    frameAfter(0.030);
    frameAfter(0.060);
    EXPECT_EQ(bench->total_frames, 3);
    // At 60 frames a second a frame has about 16.7 ms: 16 ms is in time, 30 and 60 ms are late.
    // The 60 ms frame counts as a drop and as a huge drop.
    EXPECT_EQ(bench->drop_frames, 2);
    EXPECT_EQ(bench->huge_drop_frames, 1);
}

TEST(RMLBenchTest, AListOfNoHeightIsNotScrolledForEver) {
    TestClient client;
    Screen screen(client);
    screen.openMarkup("<p id='list'/>");
    ASSERT_EQ(screen.find("list")->GetClientHeight(), 0);
    const auto bench = make<RMLBench>();
    bool done = false;
    TaskScheduler::GetInstance().spawn([&] {
        bench->scrollView(*screen.find("list"), 8);
        done = true;
    });
    // If scrollView never returned, done would stay false and this would give up at its limit.
    ASSERT_TRUE(client.advanceUntil([&] { return done; }, 1));
    EXPECT_EQ(bench->result.back(), "The list has no height, so it was not scrolled");
}

} // namespace
} // namespace veldrane
