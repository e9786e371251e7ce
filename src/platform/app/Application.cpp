/*
 * Runs the life of the client: `runApplication` makes a `Runtime`, launches, loops over frames and
 * terminates, and does so again for each restart. Within a frame, the phases, queued calls and
 * timers run in a fixed order, and what they throw is caught by `protect` and ends up in
 * `reportError`. Exit and restart are only recorded when asked for; `run` checks for them between
 * frames, so the current frame is finished first.
 */
#include "platform/app/Application.h"

#include "base/Errors.h"
#include "base/Log.h"
#include "base/Printf.h"
#include "base/ScriptErrors.h"
#include "platform/app/Clock.h"
#include "platform/app/NotificationNames.h"
#include "platform/app/Process.h"
#include "platform/app/TimerQueue.h"
#include "platform/app/ZRNotificationCenter.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <malloc.h>
#include <thread>
#include <utility>

namespace veldrane::platform {
namespace {

// A signal handler may do little more than set a flag of this type, so `run` checks it after each
// frame.
volatile std::sig_atomic_t interrupted = 0;

/// The first interrupt ends the application in order; a second one, for a client that hangs, kills it.
void handleInterrupts() {
    struct sigaction action{};
    action.sa_handler = [](int) { interrupted = 1; };
    // The reset applies to each signal on its own: a SIGTERM after a SIGINT still ends the
    // application in order.
    action.sa_flags = static_cast<int>(SA_RESETHAND | SA_RESTART);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    // Writing to a closed connection now fails with an error instead of killing the process.
    std::signal(SIGPIPE, SIG_IGN);
}

void waitUntil(double systemTime) {
    Clock& clock = Clock::GetInstance();
    const double remaining = systemTime - clock.getSystemTime();
    // A manual clock is moved forward instead of sleeping, so frames follow each other without
    // real waiting.
    if (clock.isManual())
        clock.advance(remaining);
    else if (remaining > 0)
        std::this_thread::sleep_for(std::chrono::duration<double>(remaining));
}

} // namespace

Application::Application() {
    ScriptErrors& scriptErrors = ScriptErrors::GetInstance();
    _scriptErrors +=
        scriptErrors.onError.connect([this](std::string_view message) { reportError(std::string(message)); });
    _scriptErrors +=
        scriptErrors.onWarning.connect([this](std::string_view message) { reportWarning(std::string(message)); });
}

void Application::shutdown() {
    // What these hold must go while the services that its destructors use are still there.
    std::exchange(_nextFrameCalls, {}).clear();
    // The list is moved out before it is cleared, so a destructor that queues another call doesn't
    // change the list being destroyed.
    std::exchange(_endOfFrameCalls, {}).clear();
    _delegate = {};
}

void Application::launch(const RestartRequest& restart) {
    bool launched = true;
    // If this throws, `launched` stays true, and `reportError` alone decides whether the
    // application stops.
    if (const auto willFinishLaunching = _delegate.willFinishLaunching)
        protect([&] { launched = willFinishLaunching(); });
    if (!launched)
        exit(EXIT_FAILURE);
    if (isStopping())
        return;
    // Comes after the delegate's launch, which is where the restart functions are registered.
    runRestartFunction(restart);
    setState(ApplicationState::Active);
}

void Application::runRestartFunction(const RestartRequest& restart) {
    if (restart.function.empty())
        return;
    const auto found = _restartFunctions.find(restart.function);
    if (found == _restartFunctions.end()) {
        log::error("No restart function is named '%s'", restart.function);
        return;
    }
    // Runs a copy, so the function may register another under its own name while it runs.
    protect([&, function = found->second] { function(restart.parameters); });
}

void Application::run() {
    while (!isStopping()) {
        runFrame();
        if (interrupted)
            exit();
        // Counts from the frame's own time, not from now. With an interval of 0.05 seconds, a
        // frame that took 0.02 waits 0.03, and one that took 0.06 doesn't wait.
        const double nextFrame = Clock::GetInstance().getFrameTime() + _updateInterval;
        if (!Clock::GetInstance().isManual())
            idle(nextFrame);
        waitUntil(nextFrame);
    }
}

void Application::runFrame() {
    constexpr double kSmoothing = 0.1;
    Clock& clock = Clock::GetInstance();
    clock.beginFrame();
    // The first frame has no earlier one to measure against. Later ones move the average by a
    // tenth of the difference: from 0.03, a delta of 0.05 gives 0.032.
    if (clock.getFrameNumber() > 1 && clock.getFrameDelta() > 0)
        _smoothedFrameDelta += (clock.getFrameDelta() - _smoothedFrameDelta) * kSmoothing;

    // Taken before any phase runs, so a call queued during this frame, even in `Input`, waits for
    // the next.
    std::vector<Callback> dueCalls = std::exchange(_nextFrameCalls, {});
    for (std::size_t index = 0; index < kPhaseCount; ++index) {
        if (static_cast<FramePhase>(index) == FramePhase::Timers) {
            runCalls(std::exchange(dueCalls, {}));
            TimerQueue::GetInstance().fireDueTimers();
        }
        _phases[index].emit();
    }
    // Repeats until the list stays empty, so calls queued by these calls still run in this frame.
    // One that always queues itself again would keep the frame from ending.
    while (!_endOfFrameCalls.empty())
        runCalls(std::exchange(_endOfFrameCalls, {}));
    Runtime::endFrame();
}

void Application::runCalls(std::vector<Callback> calls) {
    // Each call is moved out of the list, so what it holds is released before the next one runs.
    for (Callback& call : calls)
        protect(std::exchange(call, nullptr));
}

void Application::terminate() {
    announce(_delegate.willTerminate, notifications::kApplicationTerminate);
}

Connection Application::onPhase(FramePhase phase, Callback listener) {
    // Each listener is protected on its own, so a throw doesn't keep the others of the phase from
    // running.
    return _phases[static_cast<std::size_t>(phase)].connect([listener = std::move(listener)] { protect(listener); });
}

void Application::callNextFrame(Callback callback) {
    _nextFrameCalls.push_back(std::move(callback));
}

void Application::callAtEndOfFrame(Callback callback) {
    _endOfFrameCalls.push_back(std::move(callback));
}

void Application::giveBackFreedMemory() {
    // Several requests in one frame lead to a single trim.
    if (std::exchange(_givingBackMemory, true))
        return;
    callAtEndOfFrame([this] {
        _givingBackMemory = false;
        malloc_trim(0);
    });
}

void Application::setUpdateInterval(double seconds) {
    // Written as a negation so that NaN is rejected along with zero and negative values.
    if (!(seconds > 0)) {
        reportScriptWarning(formatText("Ignoring the update interval %g", seconds));
        return;
    }
    _updateInterval = seconds;
}

void Application::reportError(const std::string& message) {
    bool handled = false;
    if (const auto handler = _delegate.error) {
        // Not run through `protect`, which would report the handler's failure back to this method.
        try {
            handled = handler(message);
        } catch (const std::exception& failure) {
            log::critical("The error handler failed with '%s' on: %s", failure.what(), message);
        }
    } else {
        log::error("%s", message);
    }
    // Also reached with no handler, or with one that threw: both count as unhandled.
    if (!handled)
        exit(EXIT_FAILURE);
}

void Application::reportWarning(const std::string& message) {
    if (const auto handler = _delegate.warning)
        protect([&] { handler(message); });
    else
        log::warning("%s", message);
}

void Application::setState(ApplicationState state) {
    using enum ApplicationState;
    // Goes in two steps. From `Active` to `Background`, this part moves to `Inactive` and the next
    // one on to `Background`, with an announcement for each. The state is set before it is
    // announced, so listeners see the new one. Asking for the current state does nothing.
    if (_state == Active && state != Active) {
        _state = Inactive;
        announce(_delegate.willResignActive, notifications::kApplicationInactive);
    } else if (_state == Background && state != Background) {
        _state = Inactive;
        announce(_delegate.willEnterForeground, notifications::kApplicationForeground);
    }

    if (_state == Inactive && state == Active) {
        _state = Active;
        announce(_delegate.didBecomeActive, notifications::kApplicationActive);
    } else if (_state == Inactive && state == Background) {
        _state = Background;
        announce(_delegate.didEnterBackground, notifications::kApplicationBackground);
    }
}

void Application::reportMemoryWarning() {
    announce(_delegate.didReceiveMemoryWarning, notifications::kApplicationMemoryWarning);
}

// The callback is taken by value, so the delegate's entry may be replaced while it runs. Observers
// are told after the delegate.
void Application::announce(Callback delegateCallback, std::string_view notification) {
    if (delegateCallback)
        protect(delegateCallback);
    ZRNotificationCenter::GetInstance().post(notification);
}

void Application::exit(int status) {
    if (!_exitStatus)
        _exitStatus = status;
}

void Application::exitWithoutShutdown(int status) {
    std::fflush(nullptr);
    std::_Exit(status);
}

void Application::forceExit(int status) {
    std::_Exit(status);
}

void Application::restart(RestartRequest request) {
    // A later request in the same frame replaces an earlier one, unlike `exit`.
    _restartRequest = std::move(request);
}

void Application::setRestartFunction(std::string name, RestartFunction function) {
    _restartFunctions[std::move(name)] = std::move(function);
}

int runApplication(const std::function<void()>& entry) {
    handleInterrupts();
    RestartRequest restart;
    for (;; ++Process::Current().restartCount) {
        // What the last start freed goes back to the system, or the process would stay as large as it ever was.
        malloc_trim(0);
        Runtime runtime;
        Application& application = Application::GetInstance();
        // If `entry` throws or asks to stop, the launch is skipped.
        if (protect(entry) && !application.isStopping())
            application.launch(restart);
        application.run();
        application.terminate();
        // `run` returns only once an exit or a restart is recorded. The exit is checked first and
        // wins; without one, the request below must be set.
        if (application.getExitStatus())
            return *application.getExitStatus();
        // Copied out before `runtime` is destroyed at the end of this pass.
        restart = *application.getRestartRequest();
    }
}

} // namespace veldrane::platform
