#pragma once

#include "platform/device/Device.h"
#include "support/ScriptedServer.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace veldrane {

namespace platform {
struct RestartRequest;
}

class SandboxProcess;

struct TestClientOptions {
    platform::DeviceDescription device = platform::DeviceDescription::Sample(platform::DeviceFamily::Linux);
    /// The command line.
    std::vector<std::string> arguments;
    /// Whether `content/game` and its texts are there from the start, as if they had been downloaded.
    bool sampleContent = true;
    /// Whether the game's features are registered, as the boot does it. Their controllers are not started.
    bool game = false;
    /// Whether such a client also loads the sample sheets.
    bool sampleSheets = true;
    /// Binds the delegate on each new `Runtime`, before the application launches.
    std::function<void()> entry;
    /// Talks to this sandbox over real sockets, in place of the scripted server. It must outlive the client.
    const SandboxProcess* sandbox = nullptr;
};

/// A launched, headless client on a fresh `Runtime`, with a manual clock and directories of its own.
///
/// Declare it before anything that uses the `Runtime`. An error or critical log line fails the test unless it was
/// announced with `expectLog`; an exception that leaves a platform callback is such a line.
class TestClient {
public:
    /// The wall and server time at which every test begins: 2023-11-14 22:13:20 UTC.
    static constexpr double kStartTime = 1'700'000'000;

    explicit TestClient(TestClientOptions options = {});
    ~TestClient();
    TestClient(const TestClient&) = delete;
    TestClient& operator=(const TestClient&) = delete;

    /// Makes this client's `Runtime` and process the current ones. Several clients can live in one test, each with a
    /// home of its own, against one sandbox; each runs only while one of its own calls runs, and the test activates
    /// the one whose singletons it means before it reads them.
    void activate() const;

    /// The other end of all that the client sends. It carries over a restart.
    ScriptedServer& server();

    /// Moves the clock on by the update interval and runs a frame.
    void frame() { frames(1); }
    void frames(int count);
    /// Runs frames until exactly that much time has passed; `advance(0)` is one frame that takes no time.
    void advance(double seconds);
    /// Lets the time pass at once and runs one frame. For hours and days.
    void skip(double seconds);
    /// Runs frames until `done`, for at most that much of the client's time. Returns whether it got there.
    [[nodiscard]] bool advanceUntil(const std::function<bool()>& done, double seconds = 10);
    /// How long, in real seconds, a wait on real sockets or another process may take before it counts as failed: enough
    /// for a machine that runs the sanitizers with twice as much work as it has cores.
    static constexpr double kPatience = 60;

    /// The same for real sockets and threads: the clock keeps step with real time.
    [[nodiscard]] bool runUntil(const std::function<bool()>& done, double seconds = kPatience);

    /// Against a sandbox, runs in step with real time until no request that blocks the screen is out, as a player
    /// waits for the busy indicator, which takes every tap, to go. Against the scripted server it returns at once,
    /// since there the test answers the requests itself.
    void awaitUnblockedScreen();

    /// Whether nothing is under way: no call queued for the next frame, no task due in it and, against a sandbox, no
    /// request or connection that has not come back.
    bool isQuiet() const;
    /// Runs, keeping step with real time, until the client is quiet. Returns whether it got there.
    [[nodiscard]] bool settle(double seconds = kPatience) {
        return runUntil([this] { return isQuiet(); }, seconds);
    }

    /// Replaces the `Runtime` as an in-app restart does, honouring the application's request if it made one. The
    /// files and the time carry over.
    void restart();

    /// The test fails unless a line with this text in it is logged before its end; no such line counts as an error.
    void expectLog(std::string text);
    /// The same without the demand.
    void allowLog(std::string text);
    /// Judges the lines so far as the client's end does, and lets go of them: a client that is kept for a long run
    /// would otherwise pile them up. An expected line that came counts.
    void forgetLog();
    /// Whether, and how often, a line of any level had this text in it.
    bool logged(std::string_view text) const { return countLogged(text) > 0; }
    int countLogged(std::string_view text) const;
    /// The lines of any level that had this text in it.
    std::vector<std::string> loggedLines(std::string_view text) const;
    /// The last lines of the log, a line each with its level, for a failure's message.
    std::string recentLog(std::size_t count) const;

    /// Adds a content file that hides any sample of that name. Returns its full path.
    std::string writeContent(const std::string& name, std::string_view contents);
    /// An empty directory for the test's own files.
    std::string scratchDirectory() const;

private:
    struct State;

    void start(const platform::RestartRequest& restart);
    void stop();

    std::unique_ptr<State> _state;
};

} // namespace veldrane
