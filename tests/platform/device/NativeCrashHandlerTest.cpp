/*
 * Follows a crash report from the process that dies to the run that finds and uploads it. The
 * handler writes reports to disk, and start() in a later run looks there to learn whether the last
 * one crashed. A dump on request uses the same store but does not count as a crash.
 */
#include "platform/device/NativeCrashHandler.h"

#include "platform/device/ExternalServices.h"
#include "platform/storage/Files.h"
#include "support/TestClient.h"

#include <gtest/gtest.h>

namespace veldrane::platform {
namespace {

TEST(NativeCrashHandler, TheNextRunFindsTheReportOfACrashOnce) {
    TestClient client;
    NativeCrashHandler& crashing = NativeCrashHandler::GetInstance();
    crashing.start();
    EXPECT_FALSE(crashing.didCrashLastRun());
    crashing.set(CrashSlot::UserId, "42");
    // The death test runs this statement in a child process. Only the report on disk comes back
    // from it, and the restart below then plays the part of the next run.
    EXPECT_DEATH(crashing.forceCrash("on purpose", CrashKind::IllegalInstruction), "");

    client.restart();
    NativeCrashHandler& next = NativeCrashHandler::GetInstance();
    next.start();
    // The upload carries the DSN, so it is set before the previous crash is reported.
    next.setDsn("dsn");
    next.reportPreviousCrash();

    ASSERT_TRUE(next.didCrashLastRun());
    const std::string path = next.getStoredReports().at(0);
    const std::string report = files::read(path).value();
    for (const char* text : {"cause: SIGILL", "user_id: 42", "Forced crash: on purpose", "[0x"})
        EXPECT_NE(report.find(text), std::string::npos) << text;
    EXPECT_EQ(CrashUpload::GetInstance().calls().at(0), (ServiceCall{"sendReport", {"dsn", path, ""}}));

    // Once a run has seen the crash, the next start must not announce it again.
    client.restart();
    NativeCrashHandler::GetInstance().start();
    EXPECT_FALSE(NativeCrashHandler::GetInstance().didCrashLastRun());
}

TEST(NativeCrashHandler, ADumpHoldsTheNewestLinesAndIsNoCrash) {
    TestClient client;
    NativeCrashHandler& handler = NativeCrashHandler::GetInstance();
    for (int line = 1; line <= 150; ++line)
        handler.appendLog("line " + std::to_string(line));

    ASSERT_TRUE(handler.writeDump());
    handler.start();

    const std::string report = files::read(handler.getStoredReports().at(0)).value();
    EXPECT_NE(report.find("[log]\nline 51\n"), std::string::npos);
    EXPECT_TRUE(report.ends_with("line 150\n"));
    EXPECT_FALSE(handler.didCrashLastRun());
}

} // namespace
} // namespace veldrane::platform
