#pragma once

#include "base/Ref.h"
#include "base/Signal.h"
#include "base/Value.h"
#include "platform/app/Fiber.h"
#include "platform/app/ZRTimer.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace veldrane {

class TutorialSlice;

/// What passes between a sequence and its operations: arguments, results and completion values.
using ScriptValues = std::vector<Value>;

/// Runs one scripted tutorial sequence on a stack of its own. The sequence calls the operations of the script
/// definition one after the other; an operation that waits suspends the sequence, and its completion resumes it.
class TutorialScript : public Object {
public:
    /// A sequence: it reads its arguments and calls operations through the runner, and returns its results.
    using Body = std::function<ScriptValues(TutorialScript& script, const ScriptValues& arguments)>;
    using FinishCallback = std::function<void(const ScriptValues& results)>;

    /// What an operation answers: values to go on with at once, or `BLOCKING`.
    struct OperationResult {
        bool blocking = false;
        ScriptValues values;
    };
    /// The answer of an operation that has blocked the sequence and resumes it later.
    static inline const OperationResult BLOCKING{true, {}};

    enum class Kind { Plain, Slice };

    struct Setup {
        Ref<TutorialSlice> slice;
        double step_id = 0;
        Body script;
        bool no_tutorial = false;
        FinishCallback finish_callback;
    };

    /// Makes the runner, starts it with the arguments and returns it, finished already when nothing waited.
    static Ref<TutorialScript> Run(Kind kind, Setup setup, ScriptValues arguments = {});

    // Inside a sequence

    /// Calls an operation of the definition by name, and returns what it resumed the sequence with.
    ScriptValues call(std::string_view operation, ScriptValues arguments = {});
    template <class... Params> ScriptValues operator()(std::string_view operation, Params&&... arguments) {
        return call(operation, ScriptValues{Value(std::forward<Params>(arguments))...});
    }

    // For operations

    /// Blocks the sequence; the callback, called once, resumes it with these values.
    std::function<void()> returnAsync(ScriptValues values = {});
    /// Blocks the sequence; one of the two, once, resumes it with true or false followed by its own arguments.
    std::pair<std::function<void(ScriptValues)>, std::function<void(ScriptValues)>> returnAsyncBoolean();
    /// Blocks the sequence; the callback resumes it with its own arguments.
    std::function<void(ScriptValues)> returnAsyncParams();
    void startBlocking();
    void stopBlocking(ScriptValues values = {});

    /// Keeps what a pending operation waits on (a listener, a timer) until the run ends.
    void hold(Connection connection) { _waits += std::move(connection); }
    void hold(platform::ScopedTimer timer) { _timers.push_back(std::move(timer)); }

    /// The sequence never goes on; an operation that is pending still completes.
    void kill() { _killed = true; }
    void start(ScriptValues arguments);

    /// At the end of a tutorial: the sequences that belong to it stop, and what they wait on goes with them.
    static void EndTutorialScripts();
    /// The sequences that have started and not yet ended.
    static std::size_t RunningCount();

    const Ref<TutorialSlice>& getSlice() const { return _slice; }
    double step_id() const { return _stepId; }
    bool no_tutorial() const { return _noTutorial; }
    bool isFinished() const { return _finished; }
    /// Finished, stopped or given up: nothing of it runs again.
    bool hasEnded() const { return _ended; }
    /// How many progress events the sequence has recorded.
    int step_index = 0;

protected:
    virtual void onInit() {}
    virtual void onFinish(const ScriptValues& results);

private:
    enum class Blocking { NotStarted, Running, Blocked };
    /// Ends the run of the sequence from inside it.
    struct Stopped {};

    void runBody();
    void resume(ScriptValues values);
    /// Leaves the list of running sequences and lets go of its waits.
    void ended();
    [[noreturn]] void stop();
    static void ProgrammingError(std::string_view message);

    Ref<TutorialSlice> _slice;
    double _stepId = 0;
    Body _script;
    bool _noTutorial = false;
    FinishCallback _finishCallback;
    Blocking _blocking = Blocking::NotStarted;
    bool _killed = false;
    bool _finished = false;
    bool _ended = false;
    /// The values of a completion that came while its operation was still running.
    std::optional<ScriptValues> _resumedWith;
    ScriptValues _arguments;
    Connections _waits;
    std::vector<platform::ScopedTimer> _timers;
    platform::Fiber _fiber{[this] { runBody(); }};
};

/// A sequence that a slice step started: it is the slice's script while it runs, and its end advances the slice.
class TutorialSliceScript final : public TutorialScript {
protected:
    void onInit() override;
    void onFinish(const ScriptValues& results) override;
};

/// The sequences by the names that steps and developer commands give: those compiled into the client, and those
/// written as data in the content's `tutorial` folder, as "tutorial_" followed by the name and ".json".
namespace TutorialScriptLoader {

void Register(std::string name, TutorialScript::Body script);
/// A compiled sequence first, else the content's. Absent, with a line in the log, for a name that no sequence has
/// and for a written one that does not read.
std::optional<TutorialScript::Body> GetScript(std::string_view name);
std::vector<std::string> Names();

} // namespace TutorialScriptLoader

} // namespace veldrane
