/*
 * Measures what a task switch costs in the scheduler, relative to a bare Boost fiber switch and as
 * the number of sleeping tasks grows. Both sides time batches of 10,000 turns and divide by that
 * count.
 */
#include "Figure.h"
#include "framework/core/tasks/TaskScheduler.h"
#include "platform/app/Application.h"

#include <boost/context/fiber.hpp>

namespace veldrane::bench {
namespace {

constexpr int kTurnsPerBatch = 10'000;

/// The cost of one yield and resume on the real clock, while that many other tasks sleep.
double secondsPerTurn(int sleepers) {
    const Runtime runtime;
    auto& application = platform::Application::GetInstance();
    auto& scheduler = TaskScheduler::GetInstance();
    for (int sleeper = 0; sleeper < sleepers; ++sleeper)
        scheduler.spawn([&, sleeper] { scheduler.wait(3600 + sleeper); });
    // Lets the sleepers run up to their wait before timing starts; they wake an hour or more
    // later, at different times.
    application.runFrame();

    const auto batch = [&] {
        const Ref<Task> task = scheduler.spawn([&] {
            for (int turn = 0; turn < kTurnsPerBatch; ++turn)
                scheduler.yield();
        });
        while (task->status() == TaskStatus::None)
            application.runFrame();
    };
    return secondsPerCall(batch) / kTurnsPerBatch;
}

double secondsPerBareSwitch() {
    using boost::context::fiber;
    fiber other([](fiber&& caller) -> fiber {
        // Resuming consumes the fiber handle and returns a new one, so both sides must store the
        // result before the next switch.
        while (true)
            caller = std::move(caller).resume();
    });
    const auto batch = [&] {
        for (int turn = 0; turn < kTurnsPerBatch; ++turn)
            other = std::move(other).resume();
    };
    return secondsPerCall(batch) / kTurnsPerBatch;
}

const Figure resume("task.resume", 15, [] { return secondsPerTurn(0) / secondsPerBareSwitch(); });
const Figure growth("task.growth", 3, [] { return sizeRatio(secondsPerTurn, 10'000, 10); });

} // namespace
} // namespace veldrane::bench
