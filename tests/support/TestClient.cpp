/*
 * Boots and drives headless clients whose worlds take turns behind the process-wide singletons.
 * What must survive a restart, such as the home directory, the server and the system time, sits in
 * the client's state, while the Runtime is built by start and torn down by stop. Calls that touch
 * singletons activate their client first, which parks the process of the one before it. Time moves
 * by one road, a clock step followed by a frame; the callers differ in whether that step comes
 * from the update interval, a given span or the real clock.
 */
#include "support/TestClient.h"

#include "base/Errors.h"
#include "framework/core/hooks/TutorialHooks.h"
#include "framework/core/tasks/TaskScheduler.h"
#include "framework/net/NetController.h"
#include "framework/ui/documents/Documents.h"
#include "game/boot/Features.h"
#include "platform/app/Application.h"
#include "platform/app/Clock.h"
#include "platform/app/Process.h"
#include "platform/device/TranslationEngine.h"
#include "platform/net/NetworkEngine.h"
#include "platform/storage/FileManager.h"
#include "support/LogWatch.h"
#include "support/SandboxProcess.h"
#include "support/TemporaryDirectory.h"
#include "support/WatchedTransport.h"

#include <chrono>
#include <fmt/core.h>
#include <thread>

namespace veldrane {

using namespace platform;

namespace {

/// Not 0, which the client takes for a time that was never stamped.
constexpr double kStartSystemTime = 1;
// Slack for the sums of many small steps: without it, a remainder that is a hair over one interval
// would cost advance an extra frame of almost no length.
constexpr double kRoundingError = 1e-9;

/// Stands for the game's tutorial, so that documents bind as they do in play.
class IdleTutorial final : public TutorialHooks {};

void runFrameAfter(double seconds) {
    Clock::GetInstance().advance(seconds);
    Application::GetInstance().runFrame();
}

void loadSampleContent() {
    FileManager::GetInstance().addSearchPath(Process::Current().directories.install + "/content/game",
                                             SearchPathKind::Downloaded);
    TranslationEngine& translations = TranslationEngine::GetInstance();
    translations.loadLocale(translations.getLanguageCode());
}

/// The client whose process and `Runtime` are current.
const TestClient* activeClient = nullptr;

} // namespace

struct TestClient::State {
    TestClientOptions options;
    platform::Process process;
    LogWatch log;
    TemporaryDirectory home;
    ScriptedServer server;
    // Read back from the clock at each stop, so that the next Runtime resumes where the last one
    // ended.
    double systemTime = kStartSystemTime;
    std::shared_ptr<TrafficInFlight> traffic = std::make_shared<TrafficInFlight>();
    // Declared last, so it is destroyed first, while the server that it uses as its transport
    // still exists.
    std::optional<Runtime> runtime;

    std::string contentDirectory() const { return home.path() + "/content"; }
    void startPlatform();
};

void TestClient::State::startPlatform() {
    // Both clocks resume together: after a stop at system time 61, the wall clock starts at
    // kStartTime + 60.
    Clock::GetInstance().useManualTime(kStartTime + (systemTime - kStartSystemTime), systemTime);
    Device::GetInstance().setDescription(options.device);
    FileManager::GetInstance().addSearchPath(contentDirectory());
    Documents::Install();
    Runtime::install<TutorialHooks, IdleTutorial>();
    if (options.sampleContent) {
        loadSampleContent();
    }
    if (options.sandbox) {
        NetworkEngine::GetInstance().setTransport(watchTransport(makeSystemTransport(), traffic));
        options.sandbox->configureClient();
    } else {
        server.attach();
    }
}

TestClient::TestClient(TestClientOptions options) : _state(std::make_unique<State>()) {
    const std::string& home = _state->home.path();
    // Another client's Runtime waits until that client is activated again.
    if (activeClient) {
        // The process is saved by value, since the assignment below overwrites it for the new
        // client.
        activeClient->_state->process = Process::Current();
        Runtime::SwapCurrent(nullptr);
    }
    activeClient = this;
    Process::Current() = {
        .arguments = options.arguments,
        .directories = {.data = home + "/data", .cache = home + "/cache", .install = findInstallDirectory()},
        .headless = true,
    };
    files::createDirectory(scratchDirectory());
    // The options move only now, because the process above still copies its arguments from them.
    _state->options = std::move(options);
    start({});
}

TestClient::~TestClient() {
    // Another client may be current, and stop works on whichever Application and Clock are
    // current.
    activate();
    stop();
    // With no client active, the next activate has no parked process to save and so never writes
    // into this destroyed state.
    activeClient = nullptr;
}

void TestClient::activate() const {
    if (activeClient == this)
        return;
    if (activeClient)
        activeClient->_state->process = Process::Current();
    Process::Current() = _state->process;
    Runtime::SwapCurrent(&*_state->runtime);
    activeClient = this;
}

// Needs the client's process to be current already. The order matters: the platform is set up on
// the new Runtime, then the features and sheets, then the entry binds its delegate, and launch
// comes last. An entry that protect reports as failed leaves the application unlaunched.
void TestClient::start(const RestartRequest& restart) {
    _state->runtime.emplace();
    Application& application = Application::GetInstance();
    _state->startPlatform();
    if (_state->options.game) {
        Features::Register();
        if (_state->options.sampleSheets)
            Features::LoadSheets();
    }
    if (!_state->options.entry || protect(_state->options.entry)) {
        application.launch(restart);
    }
}

void TestClient::stop() {
    Application::GetInstance().terminate();
    // Has to be read before the reset, which ends the Runtime whose clock this is.
    _state->systemTime = Clock::GetInstance().getSystemTime();
    _state->runtime.reset();
}

void TestClient::restart() {
    activate();
    // Copied out before stop, because the Application that holds the request goes with its
    // Runtime. Without a request, a default one is used.
    const RestartRequest request = Application::GetInstance().getRestartRequest().value_or(RestartRequest());
    stop();
    ++Process::Current().restartCount;
    start(request);
}

bool TestClient::isQuiet() const {
    activate();
    const Application& application = Application::GetInstance();
    // The traffic counter is handed to a transport only for a sandbox, so scripted requests left
    // open do not keep a client from being quiet.
    if (application.hasQueuedCalls() || !_state->traffic->quiet())
        return false;
    const TaskScheduler* tasks = Runtime::find<TaskScheduler>();
    // Looks one update interval ahead, so a task that the very next frame would run already counts
    // as activity.
    return !tasks || !tasks->hasTaskDueBy(Clock::GetInstance().getSystemTime() + application.getUpdateInterval());
}

// The result of the wait is dropped: after kPatience real seconds this returns even if a request
// still blocks.
void TestClient::awaitUnblockedScreen() {
    activate();
    if (!_state->options.sandbox)
        return;
    (void)runUntil([] {
        const NetController* requests = Runtime::find<NetController>();
        return !requests || requests->getActivity() != NetActivity::Blocking;
    });
}

ScriptedServer& TestClient::server() {
    activate();
    return _state->server;
}

void TestClient::frames(int count) {
    activate();
    for (int done = 0; done < count; ++done) {
        runFrameAfter(Application::GetInstance().getUpdateInterval());
    }
}

void TestClient::advance(double seconds) {
    activate();
    const Clock& clock = Clock::GetInstance();
    const double end = clock.getSystemTime() + seconds;
    // Whole intervals run while more than one is left, and the last frame takes the rest. With an
    // interval of 0.25, advance(0.6) runs frames of 0.25, 0.25 and 0.1.
    while (end - clock.getSystemTime() > Application::GetInstance().getUpdateInterval() + kRoundingError) {
        frame();
    }
    runFrameAfter(end - clock.getSystemTime());
}

void TestClient::skip(double seconds) {
    activate();
    runFrameAfter(seconds);
}

bool TestClient::advanceUntil(const std::function<bool()>& done, double seconds) {
    activate();
    const double end = Clock::GetInstance().getSystemTime() + seconds;
    // The condition is tested before the time limit, so one that already holds costs no frame, and
    // one met by the final frame still counts.
    while (!done()) {
        if (Clock::GetInstance().getSystemTime() >= end) {
            return false;
        }
        frame();
    }
    return true;
}

bool TestClient::runUntil(const std::function<bool()>& done, double seconds) {
    activate();
    using RealClock = std::chrono::steady_clock;
    using Seconds = std::chrono::duration<double>;
    const auto start = RealClock::now();
    for (auto last = start; !done();) {
        if (last - start >= Seconds(seconds)) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        const auto now = RealClock::now();
        // The exchange yields the previous stamp while storing the new one, so each frame gets
        // exactly the real time since the last, including the sleep and the time spent in done.
        // Stamps 3 ms apart give a frame of 0.003 seconds.
        runFrameAfter(Seconds(now - std::exchange(last, now)).count());
    }
    return true;
}

// The log calls need no activation, as they use this client's own watch and not a singleton.
void TestClient::expectLog(std::string text) {
    _state->log.expect(std::move(text));
}

void TestClient::allowLog(std::string text) {
    _state->log.allow(std::move(text));
}

void TestClient::forgetLog() {
    _state->log.forget();
}

int TestClient::countLogged(std::string_view text) const {
    return _state->log.count(text);
}

std::vector<std::string> TestClient::loggedLines(std::string_view text) const {
    std::vector<std::string> found;
    for (const log::Line& line : _state->log.lines())
        if (line.text.find(text) != std::string::npos)
            found.push_back(line.text);
    return found;
}

std::string TestClient::recentLog(std::size_t count) const {
    const std::vector<log::Line>& lines = _state->log.lines();
    std::string text;
    // The size check keeps the unsigned subtraction from wrapping: of 5 lines, a count of 3 starts
    // at index 2, and a count of 8 starts at 0.
    for (std::size_t i = lines.size() > count ? lines.size() - count : 0; i < lines.size(); ++i)
        text += fmt::format("{}: {}\n", log::levelName(lines[i].level), lines[i].text);
    return text;
}

std::string TestClient::writeContent(const std::string& name, std::string_view contents) {
    activate();
    const std::string path = _state->contentDirectory() + "/" + name;
    // The name may hold folders: "a/b.json" creates "content/a" under the home. The joined path
    // has a slash in any case, so rfind finds one even for a plain name.
    files::createDirectory(path.substr(0, path.rfind('/')));
    if (const FileResult result = files::write(path, contents); !result) {
        throw ScriptError("Cannot write " + path + ": " + result.error);
    }
    FileManager::GetInstance().addSearchPath(_state->contentDirectory());
    return path;
}

std::string TestClient::scratchDirectory() const {
    return _state->home.path() + "/scratch";
}

} // namespace veldrane
