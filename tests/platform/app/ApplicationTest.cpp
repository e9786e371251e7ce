/*
 * Drives the application runtime through a TestClient, which steps its frames and moves its clock.
 * Callbacks write to a local string or list, so a single comparison checks both what ran and in
 * which order. The tests that follow an error also check that the application goes on or ends as
 * it should. The restart test calls runApplication itself, and the last test checks that
 * TestClient fails a test for an unexpected error or a missing one.
 */
#include "platform/app/Application.h"

#include "platform/app/ApplicationInfo.h"
#include "platform/app/Calendar.h"
#include "platform/app/Clock.h"
#include "platform/app/Process.h"
#include "platform/app/ZRNotificationCenter.h"
#include "support/TestClient.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <stdexcept>

namespace veldrane::platform {
namespace {

TEST(Application, RunsPhasesInOrderAndDefersQueuedCalls) {
    TestClient client;
    Application& application = Application::GetInstance();
    std::string order;
    // Draw is connected before Input, so the expected order can only come from the phases
    // themselves.
    const Connection draw = application.onPhase(FramePhase::Draw, [&] { order += "draw "; });
    const Connection input = application.onPhase(FramePhase::Input, [&] {
        order += "input ";
        application.callNextFrame([&] { order += "next "; });
        // The inner call is queued while the end-of-frame calls run and must still run in that
        // frame; put off by one frame, it would leave the first frame without its "end|". The
        // "next" queued in the first frame's Input runs in the second, between Input and Draw, and
        // the one queued in the second never runs.
        application.callAtEndOfFrame([&] { application.callAtEndOfFrame([&] { order += "end|"; }); });
    });

    client.frames(2);

    EXPECT_EQ(order, "input draw end|input next draw end|");
}

TEST(Application, AThrowingListenerGoesToTheDelegateAndSparesTheOthers) {
    TestClient client;
    Application& application = Application::GetInstance();
    std::string reported;
    application.delegate().error = [&](const std::string& message) { return reported = message, true; };
    bool ran = false;
    const Connection first = application.onPhase(FramePhase::Update, [] { throw std::runtime_error("broken"); });
    // Connected to the same phase after the listener that throws, so it runs only if the error is
    // caught for each listener rather than for the phase.
    const Connection second = application.onPhase(FramePhase::Update, [&] { ran = true; });

    client.frame();

    EXPECT_EQ(reported, "broken");
    EXPECT_TRUE(ran);
    EXPECT_FALSE(application.isStopping());
}

TEST(Application, AnErrorHandlerThatThrowsEndsTheApplication) {
    TestClient client;
    Application& application = Application::GetInstance();
    application.delegate().error = [](const std::string&) -> bool { throw std::runtime_error("worse"); };
    // Announced beforehand, as an error the client does not expect would fail the test.
    client.expectLog("worse");

    application.reportError("bad");

    EXPECT_EQ(application.getExitStatus(), 1);
}

TEST(Application, AMisusedCallWarnsTheDelegateWithItsBacktraceAndGoesOn) {
    TestClient client;
    Application& application = Application::GetInstance();
    std::vector<std::string> warnings;
    application.delegate().warning = [&](const std::string& message) { return warnings.push_back(message), false; };
    const double interval = application.getUpdateInterval();

    application.setUpdateInterval(0);
    // With no warning handler left, the second warning can be found only in the log, which is why
    // the list stays at one entry.
    application.delegate().warning = {};
    application.setUpdateInterval(-1);

    ASSERT_EQ(warnings.size(), 1U);
    EXPECT_TRUE(warnings[0].starts_with("Ignoring the update interval 0\n=== Backtrace: ===\n")) << warnings[0];
    EXPECT_GT(warnings[0].size(), std::string_view("Ignoring the update interval 0\n=== Backtrace: ===\n").size());
    EXPECT_TRUE(client.logged("Ignoring the update interval -1\n=== Backtrace: ==="));
    EXPECT_EQ(application.getUpdateInterval(), interval);
    EXPECT_FALSE(application.isStopping());
}

TEST(Application, AnnouncesEachStepOfItsLifeCycleOnce) {
    std::string seen;
    TestClient client;
    std::vector<Connection> observers;
    for (const std::string step : {"Active", "Inactive", "Background", "Foreground", "MemoryWarning", "Terminate"}) {
        observers.push_back(
            ZRNotificationCenter::GetInstance().addObserver("Application" + step, [&, step] { seen += step + " "; }));
    }
    Application& application = Application::GetInstance();

    using enum ApplicationState;
    // The repeated Inactive announces nothing. Going from Active to Background passes through
    // Inactive first, and coming back announces Foreground before Active.
    for (const ApplicationState state : {Inactive, Inactive, Active, Background, Active})
        application.setState(state);
    application.reportMemoryWarning();
    // Terminate comes from the restart, which ends the running application.
    client.restart();

    EXPECT_EQ(seen, "Inactive Active Inactive Background Foreground Active MemoryWarning Terminate ");
}

TEST(Application, RestartsOnANewRuntimeAndCallsTheNamedFunction) {
    // Clears what earlier tests left in the process-wide state, as the body below relies on
    // restartCount starting at 0.
    Process::Current() = {};
    std::string restored;
    // The body runs once for each runtime, so it sets the manual time and the restart function
    // again after the restart. The first run asks for the restart; in the second, "restore"
    // receives "[1]" and queues the exit, whose 7 becomes the status returned here.
    const int status = runApplication([&] {
        Clock::GetInstance().useManualTime(0);
        Application& application = Application::GetInstance();
        EXPECT_FALSE(application.isStopping());
        application.setRestartFunction("restore", [&](const std::string& parameters) {
            restored = parameters;
            application.callNextFrame([&] { application.exit(7); });
        });
        // Without this check the second run would ask for a restart as well.
        if (Process::Current().restartCount == 0)
            application.callNextFrame([&] { application.restart({.function = "restore", .parameters = "[1]"}); });
    });

    EXPECT_EQ(status, 7);
    EXPECT_EQ(restored, "[1]");
}

TEST(ApplicationInfo, KnowsTheLaunchLinkAndTheFirstOpen) {
    // The link is picked out from behind an option whose value holds an address too.
    TestClient client({.arguments = {"-u", "server=\"http://a\"", "game://giftcard/x"}});
    EXPECT_EQ(ApplicationInfo::GetInstance().directDeeplinkUrl, "game://giftcard/x");
    EXPECT_TRUE(ApplicationInfo::GetInstance().isFirstOpen());
    // Asked twice because reading the answer must not use it up; only the next start changes it.
    EXPECT_TRUE(ApplicationInfo::GetInstance().isFirstOpen());

    client.restart();
    EXPECT_FALSE(ApplicationInfo::GetInstance().isFirstOpen());
}

TEST(Clock, ServerTimeRunsOnFromWhereItWasSet) {
    TestClient client;
    Clock& clock = Clock::GetInstance();
    EXPECT_EQ(clock.getServerTime(), TestClient::kStartTime);

    clock.setServerTime(500);
    // Both clocks move by 2 seconds, but setting the server time leaves the wall time alone: 500
    // becomes 502, while the wall time counts on from kStartTime.
    client.advance(2);

    EXPECT_EQ(clock.getServerTime(), 502);
    EXPECT_EQ(clock.getWallTime(), TestClient::kStartTime + 2);
    EXPECT_EQ(formatDate("%F %T", clock.getWallTime(), TimeZone::Utc), "2023-11-14 22:13:22");
    // Weekdays count from Sunday as 1, so this Tuesday is 3.
    EXPECT_EQ(calendarDate(clock.getWallTime(), TimeZone::Utc).weekday, 3);
    // A time too large for a calendar date falls back to 1970.
    EXPECT_EQ(calendarDate(1e300, TimeZone::Utc).year, 1970);
}

TEST(TestClient, FailsOnAnUnexpectedErrorAndOnAMissingOne) {
    // The braces end the client's life inside the macro, so a failure raised by its destructor is
    // caught here too.
    EXPECT_NONFATAL_FAILURE(
        {
            TestClient client;
            Application::GetInstance().reportError("surprise");
        },
        "surprise");
    EXPECT_NONFATAL_FAILURE(TestClient().expectLog("never said"), "never said");
}

} // namespace
} // namespace veldrane::platform
