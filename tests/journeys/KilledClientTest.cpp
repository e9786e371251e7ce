/*
 * Starts a client process against a sandbox, ends it with a signal and checks what the next start
 * makes of what was left behind. The sandbox's metrics and request list show what the client sent,
 * and the client's home shows what it kept.
 */
#include "base/Json.h"
#include "platform/storage/Files.h"
#include "support/ClientProcess.h"
#include "support/SandboxProcess.h"

#include <gmock/gmock.h>

#include <csignal>

namespace veldrane {
namespace {

using namespace platform;
using testing::Contains;
using testing::HasSubstr;
using testing::Not;

class KilledClient : public testing::Test {
protected:
    int countMetrics(std::string_view session, std::string_view id) const {
        const Value entries = sandbox.metrics();
        int count = 0;
        for (const Value& entry : entries.items()) {
            // The message is itself JSON held in a string, so it needs a decoding of its own
            // before its fields can be compared.
            const Value metric = json::decode(entry["message"].text()).value();
            count += metric["session"].view() == session && metric["id"].view() == id;
        }
        return count;
    }

    /// As the client keeps it in its home.
    std::string clientToken() const {
        for (const std::string& name : files::listRecursively(client.home())) {
            if (name.ends_with("private/client_token"))
                return files::read(client.home() + "/" + name).value_or("");
        }
        return {};
    }

    /// Named as the sandbox names the requests for them.
    std::vector<std::string> storedFiles() const {
        // Listed paths are relative to the directory, so text/en/common.json becomes
        // /content/text/en/common.json, the form that the fault and the request list use.
        std::vector<std::string> names =
            files::listRecursively(client.home() + "/cache/files/content/downloaded/files");
        for (std::string& name : names)
            name.insert(0, "/content/");
        return names;
    }

    // Declared before the client, which is built from it and destroyed first.
    SandboxProcess sandbox;
    ClientProcess client{sandbox};
};

TEST_F(KilledClient, IsReportedOnceAtTheNextStartUnlikeACrashOrAnOrderlyExit) {
    constexpr std::string_view kReport = "game_unexpected_termination_id";
    struct Run {
        std::string session;
        int reports;
        int endsBy;
    };
    // Each run's expected count follows from how the run before it ended: only after_kill comes
    // after a SIGKILL, so it alone expects 1. The session names keep the runs' metrics apart.
    for (const Run& run : {Run{"first", 0, SIGKILL}, Run{"after_kill", 1, SIGTERM}, Run{"after_exit", 0, SIGABRT},
                           Run{"after_crash", 0, SIGTERM}}) {
        SCOPED_TRACE(run.session);
        client.start({"-umirel_metrics_session=\"" + run.session + "\""});
        ASSERT_TRUE(client.reachGame()) << client.output();
        // The first scene sends this one, so any report has arrived before it.
        ASSERT_TRUE(client.waitUntil([&] { return countMetrics(run.session, "game_lua_health_id") > 0; }));

        EXPECT_EQ(client.end(run.endsBy), run.endsBy == SIGTERM) << client.output();
        EXPECT_EQ(countMetrics(run.session, kReport), run.reports);
        const std::string token = clientToken();
        ASSERT_FALSE(token.empty());
        EXPECT_THAT(client.output(), Not(HasSubstr(token)));
    }
}

TEST_F(KilledClient, GoesOnWithTheFilesThatItsSyncLacked) {
    const std::string stalled = "/content/text/en/common.json";
    // One file held back keeps the sync unfinished, so the kill lands in the middle of it.
    sandbox.fail({.match = stalled, .mode = SandboxFault::Mode::Stall});
    client.start();
    ASSERT_TRUE(client.waitUntil([&] { return storedFiles().size() >= 10; })) << client.output();
    client.end(SIGKILL);
    const std::vector<std::string> kept = storedFiles();
    EXPECT_THAT(kept, Not(Contains(stalled)));

    // Lifts the stall. The check on requests below also needs those of the first start, which
    // fetched the kept files, to be gone from the list.
    sandbox.reset();
    client.start();
    ASSERT_TRUE(client.reachGame()) << client.output();
    const std::vector<std::string> requests = sandbox.requests();
    for (const std::string& name : kept)
        EXPECT_THAT(requests, Not(Contains(name)));
    EXPECT_THAT(storedFiles(), Contains(stalled));
}

} // namespace
} // namespace veldrane
