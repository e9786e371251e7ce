/*
 * Runs tasks frame by frame and compares what they noted in a shared trail, so each expected
 * string says what ran in that frame and in which order. A task is straight code that suspends
 * inside calls such as yield and wait and later goes on from the same place. Work is simulated by
 * advancing the clock, which makes time slices and timeouts repeatable. Further cases cover
 * cancelling, failing with and without an error function, queues that limit how many tasks run,
 * and owners that take their tasks with them.
 */
#include "framework/core/tasks/TaskScheduler.h"

#include "base/Errors.h"
#include "base/ScopeExit.h"
#include "framework/core/hooks/DiagnosticsHooks.h"
#include "framework/core/tasks/TaskQueue.h"
#include "framework/core/tasks/TimedYielder.h"
#include "platform/app/Application.h"
#include "platform/app/Clock.h"
#include "support/TestClient.h"

#include <gmock/gmock.h>

namespace veldrane {
namespace {

using testing::HasSubstr;

struct CrashData final : DiagnosticsHooks {
    void setCrashData(std::string_view, std::string_view value) override { context = value; }
    std::string context;
};

class Tasks : public testing::Test {
protected:
    /// What the tasks noted during one frame.
    std::string frame() {
        client.frame();
        // Emptying the trail lets each frame be compared on its own.
        return std::exchange(trail, {});
    }
    auto note(const char* text) {
        return [this, text] { trail += text; };
    }
    void work(double seconds) { platform::Clock::GetInstance().advance(seconds); }

    // Declared before the client and therefore destroyed after it, as tasks that unwind along with
    // the client may still append here.
    std::string trail;
    TestClient client;
    TaskScheduler& scheduler = TaskScheduler::GetInstance();
    const double interval = platform::Application::GetInstance().getUpdateInterval();
};

TEST_F(Tasks, ResumeInTheRightFrames) {
    // After a plain yield the task resumes in the same frame, behind b, and a wait no longer than
    // the slice ends in that frame too. yieldForFrame gives up the rest of the frame. The last
    // wait starts in frame 2 and falls due at 3.5 intervals, so frame 3 stays empty and h comes in
    // frame 4.
    scheduler.spawn([&] {
        trail += "a";
        scheduler.yield();
        trail += "c";
        scheduler.wait(scheduler.timeslice());
        trail += "e";
        scheduler.yieldForFrame();
        trail += "f";
        scheduler.wait(1.5 * interval);
        trail += "h";
    });
    scheduler.spawn([&] {
        trail += "b";
        // A task spawned by a running task still starts in the current frame.
        scheduler.spawn(note("d"));
    });
    scheduler.spawnOnNextFrame(note("0"));
    EXPECT_EQ(trail, "");
    EXPECT_EQ(frame(), "abcde");
    EXPECT_EQ(frame(), "0f");
    EXPECT_EQ(frame(), "");
    EXPECT_EQ(frame(), "h");
    // Outside a task there is nothing to suspend.
    EXPECT_THROW(scheduler.yield(), ScriptError);
}

TEST_F(Tasks, TheSliceBoundsResumingButNotStarting) {
    // Each round uses 0.4 of the slice. After three rounds 1.2 slices are gone, so the task yields
    // and its fourth round waits for the next frame. The task s has not started yet, and starting
    // is not bound by the slice.
    scheduler.spawn([&] {
        for (int round = 0; round < 4; ++round) {
            trail += "w";
            work(0.4 * scheduler.timeslice());
            scheduler.yieldOnTimeout();
        }
    });
    scheduler.spawn(note("s"));
    EXPECT_EQ(frame(), "wwws");
    EXPECT_EQ(frame(), "w");

    // The timeout is judged when the turn of the task comes, not when it is spawned: early is
    // reached before the work, late only after 0.9 of the interval has gone.
    scheduler.spawnOnNextFrameIfTimeout(note("early"));
    scheduler.spawn([&] { work(0.9 * interval); });
    scheduler.spawnOnNextFrameIfTimeout(note("late"));
    EXPECT_EQ(frame(), "early");
    EXPECT_EQ(frame(), "late");

    // The percentage is held between 0.01 and 0.99, so neither the slice nor the rest of the frame
    // can shrink to nothing.
    scheduler.setTimeSlicePercent(0);
    EXPECT_DOUBLE_EQ(scheduler.timeslice(), 0.01 * interval);
    scheduler.setTimeSlicePercent(1.5);
    EXPECT_DOUBLE_EQ(scheduler.timeslice(), 0.99 * interval);
}

TEST_F(Tasks, PollingDoesNotHangAFrameWhoseClockStandsStill) {
    bool ready = false;
    const Ref<Task> task = scheduler.spawn([&] {
        // Nothing advances the clock inside this loop, so a slice measured by time alone would
        // never run out. That frame returns at all is part of the check.
        while (!ready)
            scheduler.yield();
        return 7;
    });
    frame();
    ready = true;
    frame();
    EXPECT_EQ(task->status(), TaskStatus::Complete);
    EXPECT_EQ(task->getResult(), Value(7));
}

TEST_F(Tasks, ACancelledTaskIsFinishedWhenItFallsDue) {
    const Ref<Task> sleeper = scheduler.spawn([&] {
        const ScopeExit unwound(note("unwound "));
        scheduler.wait(10);
        trail += "woke";
    });
    const Connection observer = sleeper->addObserver([&](Task&) { trail += "observed"; });
    // A task that cancels itself ends as Canceled although its function returns normally. Spawned
    // without a tag, it gets the tag Universal.
    const Ref<Task> quitter = scheduler.spawn([&] { scheduler.runningTask()->cancel(); });
    frame();
    // Cancelling does not wake the sleeper: it keeps its stack until the ten seconds are over.
    // Then it unwinds instead of going on, so woke is never noted, and the observer is told last.
    sleeper->cancel();
    client.skip(9);
    EXPECT_EQ(trail, "");
    client.skip(1);
    EXPECT_EQ(trail, "unwound observed");
    EXPECT_EQ(sleeper->status(), TaskStatus::Canceled);
    EXPECT_EQ(quitter->status(), TaskStatus::Canceled);
    EXPECT_EQ(quitter->tag(), "Universal");
}

TEST_F(Tasks, DroppingByTagIsSilentAndFreesTheQueue) {
    TaskQueue queue;
    const auto sleep = [&] {
        const ScopeExit unwound(note("unwound "));
        scheduler.wait(10);
    };
    const Ref<Task> tagged = make<Task>(sleep, "page");
    const Connection observer = tagged->addObserver([&](Task&) { trail += "observed"; });
    queue.addTask(tagged);
    queue.addFunction(note("next "));
    frame();
    scheduler.spawn(note("other"), "other");
    // Unlike cancel, this does not wait for the sleep to end: the task has unwound by the end of
    // the coming frame, and its observer hears nothing. The queue gets its place back and goes on
    // with next, while the task with another tag is left alone.
    scheduler.cleanUpTasksFor("page");
    EXPECT_EQ(frame(), "unwound next other");
    EXPECT_EQ(tagged->status(), TaskStatus::Canceled);
    EXPECT_EQ(queue.getTotalTaskCount(), 0);
}

TEST_F(Tasks, UnderAnErrorFunctionAFailureEndsOnlyItsTask) {
    client.expectLog("boom");
    std::string report;
    TaskScheduler::setErrorFunc([&](const std::string& text, std::string_view source) {
        report = text;
        EXPECT_EQ(source, "game_taskscheduler_id");
    });
    const CrashData& crashData = Runtime::install<DiagnosticsHooks, CrashData>();
    const Ref<Task> task = scheduler.spawn([] { throw ScriptError("boom"); });
    const Connection observer = task->addObserver([&](Task& failed) { trail += failed.error(); });
    scheduler.spawn(note(" next"));
    // The observer is told of the failure, and the task behind it still runs in the same frame.
    EXPECT_EQ(frame(), "boom next");
    EXPECT_EQ(task->status(), TaskStatus::Failed);
    EXPECT_THAT(report, HasSubstr("TaskSchedulerTest.cpp"));
    // With an error function set, a failure leaves the crash data untouched.
    EXPECT_EQ(crashData.context, "");
}

TEST_F(Tasks, ByDefaultAFailureEndsTheUpdateButFreesTheQueue) {
    client.expectLog("boom");
    platform::Application::GetInstance().delegate().error = [](const std::string&) { return true; };
    const CrashData& crashData = Runtime::install<DiagnosticsHooks, CrashData>();
    TaskQueue queue;
    const Ref<Task> task = make<Task>([] { throw ScriptError("boom"); });
    const Connection observer = task->addObserver([&](Task&) { trail += "observed"; });
    queue.addTask(task);
    queue.addFunction(note("next"));
    // The exception ends the whole update. Neither the observer nor the queued function gets a
    // turn in this frame, and the status of the task stays None.
    EXPECT_EQ(frame(), "");
    EXPECT_EQ(task->status(), TaskStatus::None);
    EXPECT_EQ(crashData.context, task->traceback());
    // The failed task must not keep the only place in the queue, or next would wait forever.
    EXPECT_EQ(frame(), "next");
}

TEST_F(Tasks, AQueueLimitsHowManyRun) {
    TaskQueue queue;
    // Each task covers two frames, with its name in the first and a dot in the second, so the
    // trail shows how many run side by side.
    const auto twoFrames = [&](const char* name) {
        return [&, name] {
            trail += name;
            scheduler.yieldForFrame();
            trail += ".";
        };
    };
    queue.setSuspended(true);
    const Ref<Task> removed = make<Task>(twoFrames("x"));
    queue.addTask(removed);
    for (const char* name : {"a", "b", "c", "d", "e"})
        queue.addFunction(twoFrames(name));
    queue.removeTask(removed);
    EXPECT_EQ(frame(), "");
    queue.setSuspended(false);
    EXPECT_EQ(frame(), "a");
    // With a limit of one, b starts in the frame in which a ends.
    EXPECT_EQ(frame(), ".b");
    queue.setMaxConcurrentTasks(2);
    // The second place lets c start beside b. Then b ends with its dot, which makes room for d.
    EXPECT_EQ(frame(), "c.d");
    // This drops c and d before their dots, and e before it has started.
    queue.removeAllTasks();
    EXPECT_EQ(frame(), "");
    EXPECT_EQ(removed->status(), TaskStatus::None);
}

TEST_F(Tasks, OwnersTakeTheirTasksWithThem) {
    auto queue = std::make_unique<TaskQueue>();
    // The first task destroys the queue that is running it. The function queued behind it must
    // then never run.
    queue->addFunction([&] { queue.reset(); });
    queue->addFunction(note("queued"));
    {
        // The block ends before the first frame, and the task goes with its ScopedTask without
        // having run.
        const ScopedTask scoped = scheduler.spawn(note("scoped"));
    }
    scheduler.spawn([&] {
        const ScopeExit unwound(note("unwound"));
        scheduler.wait(10);
    });
    EXPECT_EQ(frame(), "");
    // A restart ends the sleeping task by unwinding it, so objects on its stack are still
    // destroyed.
    client.restart();
    EXPECT_EQ(trail, "unwound");
}

TEST_F(Tasks, ATimedYielderYieldsOncePerInterval) {
    scheduler.spawn([&] {
        TimedYielder yielder;
        // The time adds up across calls: the first two go on, and the third, with 1.2 seconds
        // gone, gives up the frame. The count then starts anew, so the fourth goes on after 0.4
        // seconds.
        for (const bool async : {true, false, true, true}) {
            work(0.4);
            yielder.yield(async);
            trail += "w";
        }
    });
    EXPECT_EQ(frame(), "ww");
    EXPECT_EQ(frame(), "ww");
}

} // namespace
} // namespace veldrane
