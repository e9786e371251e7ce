#pragma once

#include "base/Runtime.h"
#include "base/Signal.h"

#include <array>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace veldrane::platform {

/// The steps of one frame, in order. Calls queued with `callNextFrame` run just before the timers.
enum class FramePhase { Input, Network, Timers, Update, Scenes, Documents, Draw, EndOfFrame };

enum class ApplicationState {
    Active,
    /// On screen without the focus. This is as far as a desktop window ever goes.
    Inactive,
    Background,
};

/// The client's answers to the application's events. Any of them may be left empty or replaced later.
struct ApplicationDelegate {
    /// Returning false ends the application.
    std::function<bool()> willFinishLaunching;
    std::function<void()> didBecomeActive;
    std::function<void()> willResignActive;
    std::function<void()> didEnterBackground;
    std::function<void()> willEnterForeground;
    std::function<void()> didReceiveMemoryWarning;
    /// Runs before an orderly exit and before an in-app restart.
    std::function<void()> willTerminate;
    /// Returns whether the error was handled. An unhandled error ends the application with status 1.
    std::function<bool(const std::string& message)> error;
    /// A warning never stops the application; the answer says whether it was handled. Without it, it is logged.
    std::function<bool(const std::string& message)> warning;
};

struct RestartRequest {
    /// A name given to `setRestartFunction`, to be called once the new run has launched; may be empty.
    std::string function;
    /// JSON text for that function.
    std::string parameters;
};

/// Owns the frame and the life cycle. The other parts of the platform join the frame through `onPhase`.
class Application final : public Singleton<Application> {
public:
    using Callback = std::function<void()>;
    using RestartFunction = std::function<void(const std::string& parameters)>;

    Application();
    void shutdown();

    ApplicationDelegate& delegate() { return _delegate; }

    /// Runs the delegate's launch, then the function that the restart named (if this is one), and becomes active.
    void launch(const RestartRequest& restart = {});
    /// Runs frames at the update interval until an exit or a restart is asked for.
    void run();
    void runFrame();
    /// Says goodbye to the delegate and the observers. The `Runtime` is destroyed next.
    void terminate();

    /// Calls `listener` in that phase of every frame. If it throws, that is reported and the frame goes on.
    Connection onPhase(FramePhase phase, Callback listener);
    /// Never runs inside the frame that queued it. This is how asynchronous calls complete.
    void callNextFrame(Callback callback);
    /// Runs after the last phase of this frame, or of the next one when called between frames.
    void callAtEndOfFrame(Callback callback);
    /// Gives the memory freed so far back to the system once this frame is over. The allocator gives back on its own
    /// only what is free at the top of its heap, and keeps every hole below a block still in use.
    void giveBackFreedMemory();
    /// Whether calls queued by either of those are still to run.
    bool hasQueuedCalls() const { return !_nextFrameCalls.empty() || !_endOfFrameCalls.empty(); }

    /// The length of one frame in seconds.
    double getUpdateInterval() const { return _updateInterval; }
    void setUpdateInterval(double seconds);
    /// The measured frame rate, smoothed over the last frames.
    double getFramesPerSecond() const { return 1 / _smoothedFrameDelta; }

    /// Where everything that `protect` catches ends up.
    void reportError(const std::string& message);
    /// Where the warnings of `reportScriptWarning` end up.
    void reportWarning(const std::string& message);

    ApplicationState getState() const { return _state; }
    /// Passes through `Inactive` on the way, telling the delegate and the observers of each step.
    void setState(ApplicationState state);
    void reportMemoryWarning();

    /// Ends the application in order once this frame is over. The first status asked for holds.
    void exit(int status = 0);
    /// Ends the process now, with nothing but the output streams flushed.
    [[noreturn]] static void exitWithoutShutdown(int status);
    /// Ends the process now.
    [[noreturn]] static void forceExit(int status);
    const std::optional<int>& getExitStatus() const { return _exitStatus; }

    /// Replaces the `Runtime` and launches again once this frame is over. An exit wins over a restart.
    void restart(RestartRequest request = {});
    const std::optional<RestartRequest>& getRestartRequest() const { return _restartRequest; }
    /// Must be called by the end of `willFinishLaunching`.
    void setRestartFunction(std::string name, RestartFunction function);

    bool isStopping() const { return _exitStatus || _restartRequest; }

    /// Offers the time between two frames, up to that system time, to work that calls no client code.
    Signal<double> idle;
    /// Carries each text that is typed into the developer console.
    Signal<const std::string&> invokeDebugCommand;

private:
    static constexpr std::size_t kPhaseCount = static_cast<std::size_t>(FramePhase::EndOfFrame) + 1;
    static constexpr double kDefaultUpdateInterval = 1.0 / 30;

    void runCalls(std::vector<Callback> calls);
    void runRestartFunction(const RestartRequest& restart);
    void announce(Callback delegateCallback, std::string_view notification);

    ApplicationDelegate _delegate;
    std::array<Signal<>, kPhaseCount> _phases;
    std::vector<Callback> _nextFrameCalls;
    std::vector<Callback> _endOfFrameCalls;
    std::map<std::string, RestartFunction> _restartFunctions;
    double _updateInterval = kDefaultUpdateInterval;
    double _smoothedFrameDelta = kDefaultUpdateInterval;
    ApplicationState _state = ApplicationState::Inactive;
    std::optional<int> _exitStatus;
    std::optional<RestartRequest> _restartRequest;
    bool _givingBackMemory = false;
    Connections _scriptErrors;
};

/// The whole life of the process. For the first run and for each restart it makes a `Runtime`, calls `entry` to bind
/// the delegate, launches and runs frames. Returns the exit status.
int runApplication(const std::function<void()>& entry);

} // namespace veldrane::platform
