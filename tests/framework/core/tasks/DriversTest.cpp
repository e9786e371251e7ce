/*
 * Lets time pass in small portions and records every callback in one trail string, whose exact
 * content proves both order and number of calls. StepRunner and flows run their steps one after
 * the other, the batch updater applies the latest data of each key within a time budget, and a
 * scene clock moves only when it is told to.
 */
#include "framework/core/tasks/BatchUpdater.h"
#include "framework/core/tasks/Flow.h"
#include "framework/core/tasks/InstanceTime.h"
#include "framework/core/tasks/StepRunner.h"
#include "platform/app/Clock.h"
#include "support/TestClient.h"

#include <gmock/gmock.h>

namespace veldrane {
namespace {

class Drivers : public testing::Test {
protected:
    auto step(const char* name, bool prepared = true) {
        // The comma appends the name when the step runs and then returns prepared, so the same
        // helper serves as a step with a verdict and as a plain callback.
        return [=, this] { return trail += name, prepared; };
    }

    TestClient client;
    std::string trail;
};

TEST_F(Drivers, StepRunnerMovesOneStepPerAdvance) {
    const auto runner =
        make<StepRunner>(std::vector<StepRunner::Step>{step("a"), step("b", false)}, step(" done"), step(" failed"));
    // Two calls before the delay is over count as one: only a has run afterwards.
    runner->advance();
    runner->advance();
    client.advance(0.25);
    EXPECT_EQ(trail, "");
    client.advance(1);
    EXPECT_EQ(trail, "a");

    // The cleanup callback runs between a and b, hence the dash. As b returns false, the failure
    // callback follows, and with no step left one more advance reaches done.
    runner->setStepCleanupCallback(step("-"));
    runner->advanceNow();
    client.frame();
    EXPECT_EQ(trail, "a-b failed");
    EXPECT_FALSE(runner->hasNextStep());
    runner->advanceNow();
    client.frame();
    EXPECT_EQ(trail, "a-b failed done");
}

TEST_F(Drivers, StepRunnerCleanupCancelsAnAdvanceMadeInsideAStep) {
    Ref<StepRunner> runner;
    // The lambda captures runner by reference because it is assigned only once make has returned.
    // The step requests the next advance itself, and cleanup has to cancel that request.
    runner = make<StepRunner>(std::vector<StepRunner::Step>{[&] { return runner->advance(), true; }}, step("done"));
    runner->advanceNow();
    client.frame();
    runner->cleanup();
    client.advance(1);
    EXPECT_EQ(trail, "");
}

TEST_F(Drivers, BatchUpdaterAppliesTheNewestWithinItsBudget) {
    // Each call takes one second of the clock, and the entry stuck reports that it could not be
    // applied.
    const auto apply = [&](const std::string& data, int) {
        platform::Clock::GetInstance().advance(1);
        trail += data;
        return data != "stuck";
    };
    BatchUpdater<int, std::string> updater(apply, 1.5, 1);
    updater.add(1, "old");
    updater.add(1, "a");
    updater.add(2, "b");
    updater.add(3, "stuck");
    // Even a budget of 0 applies one entry. The comparison works as in std::priority_queue, so
    // greater puts the smallest key first.
    updater.runOnce(0, std::greater<>());
    EXPECT_EQ(trail, "a");
    // This run uses the budget of the constructor, which has room for two entries of a second
    // each. Since stuck returned false, it stays queued for the run below.
    updater.runOnce({}, std::less<>());
    EXPECT_EQ(trail, "astuckb");
    updater.runOnce();
    EXPECT_EQ(trail, "astuckbstuck");
}

TEST_F(Drivers, BatchUpdaterKeepsWhatItsCallbackAdds) {
    BatchUpdater<int, std::string> updater([&](const std::string& data, int key) {
        // The entry added here has the key that is being applied, so finishing a must not remove b
        // along with it.
        if (data == "a")
            updater.add(key, "b");
        trail += data;
        return true;
    });
    updater.add(1, "a");
    updater.runOnce();
    updater.runOnce();
    EXPECT_EQ(trail, "ab");
    EXPECT_TRUE(updater.isEmpty());
}

TEST_F(Drivers, AFlowWaitsForEachStepOnASceneClock) {
    InstanceTime time("scene");
    // The step ends when done is called, here by a timer of two scene seconds, so b has to wait
    // for the second advance.
    const flow::Step pause = [&](flow::Done done) { time.scheduleTimer(time.makeSceneTimer(std::move(done), 2)); };
    flow::serial({flow::run(step("a")), pause, flow::run(step("b"))})(step("."));
    time.advanceSceneTime(1);
    EXPECT_EQ(trail, "a");
    time.advanceSceneTime(1);
    EXPECT_EQ(trail, "ab.");
}

} // namespace
} // namespace veldrane
