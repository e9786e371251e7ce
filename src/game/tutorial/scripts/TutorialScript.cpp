/*
 * Runs a tutorial sequence as straight-line code on its own fiber, so that an operation can wait
 * without holding up the caller. Run builds a runner and start enters the fiber through resume;
 * the body then reaches its operations through call, which returns at once or suspends until a
 * completion calls stopBlocking. The Blocking state ties the two sides together: an operation
 * blocks before it hands out its completion, and the completion unblocks before the fiber goes on.
 * Only a body that returned normally reaches onFinish. The loader at the bottom finds bodies by
 * name.
 */
#include "game/tutorial/scripts/TutorialScript.h"

#include "base/Log.h"
#include "base/Runtime.h"
#include "game/app/loading/LoadingScreenManager.h"
#include "game/tutorial/TutorialManager.h"
#include "game/tutorial/scripts/ScriptData.h"
#include "game/tutorial/scripts/TutorialScriptDefinition.h"
#include "game/tutorial/slices/TutorialSlice.h"
#include "platform/storage/FileManager.h"
#include "platform/storage/Files.h"

#include <map>
#include <memory>
#include <set>

namespace veldrane {
namespace {

constexpr std::string_view kModulePrefix = "tutorial_";
/// Where the sequences written as data lie in the content.
constexpr std::string_view kContentFolder = "tutorial";

// Two absent slices do not count as the same one, so a runner without a slice does not match the
// manager's.
bool sameSlice(const Ref<TutorialSlice>& one, const Ref<TutorialSlice>& other) {
    return one && other && one->slice_id() == other->slice_id();
}

/// Every sequence from its start to its end, so that a sequence that waits is kept and a tutorial's end finds it.
struct Running final {
    std::vector<Ref<TutorialScript>> scripts;
};

} // namespace

// onInit comes before start because the body runs inside start up to its first wait, and may even
// finish there. By then the fields must be set and a slice script must be known to its slice.
Ref<TutorialScript> TutorialScript::Run(Kind kind, Setup setup, ScriptValues arguments) {
    Ref<TutorialScript> runner =
        kind == Kind::Slice ? Ref<TutorialScript>(make<TutorialSliceScript>()) : make<TutorialScript>();
    runner->_slice = std::move(setup.slice);
    runner->_stepId = setup.step_id;
    runner->_script = std::move(setup.script);
    runner->_noTutorial = setup.no_tutorial;
    runner->_finishCallback = std::move(setup.finish_callback);
    runner->onInit();
    runner->start(std::move(arguments));
    return runner;
}

void TutorialScript::start(ScriptValues arguments) {
    if (_blocking != Blocking::NotStarted)
        return ProgrammingError("script already started");
    // Set before the slice check, so a runner that is turned away there counts as started and
    // cannot be started again.
    _blocking = Blocking::Running;
    const Ref<TutorialSlice>& current = TutorialManager::getInstance().currentSlice;
    // With no current slice in the manager, or for a runner made with no_tutorial, the sequence
    // starts whatever its own slice is.
    if (!_noTutorial && current && !sameSlice(current, _slice)) {
        log::warning("script slice id does not match the current slice id in TutorialManager. exiting...");
        return;
    }
    Runtime::get<Running>().scripts.push_back(Ref<TutorialScript>(this));
    resume(std::move(arguments));
}

// Enters the fiber for the first time from start, and again from a completion through
// stopBlocking. The same slot, _arguments, carries the body's arguments on the first entry and the
// completion's values on later ones.
void TutorialScript::resume(ScriptValues values) {
    if (_fiber.isRunning()) {
        // The completion came before its operation returned: the sequence goes on from there, once.
        _resumedWith = std::move(values);
        return;
    }
    if (_fiber.isFinished())
        return;
    // ended drops the list's reference, which may be the last one, while this function and the
    // fiber still use the object.
    const Ref<TutorialScript> keep(this);
    // A runner killed while it waited is not entered again: ended unwinds its stack instead, so
    // onFinish and the finish callback do not run.
    if (_killed) {
        tutorial_print("killed");
        ended();
        return;
    }
    _arguments = std::move(values);
    _fiber.resume();
}

void TutorialScript::runBody() {
    ScriptValues results;
    try {
        results = _script(*this, std::exchange(_arguments, {}));
    } catch (const Stopped&) {
        // Stopped is no std::exception and so needs its own handler; a killed sequence leaves this
        // way.
        return ended();
    } catch (const std::exception& failure) {
        log::critical("TutorialScript tried to resume dead coroutine with function %s", failure.what());
        return ended();
    }
    // Done before onFinish, so that the runner is off the list and its waits are released by the
    // time the slice advances and the finish callback runs.
    ended();
    if (_blocking == Blocking::Blocked)
        return ProgrammingError("blocked script ended, did not call stopBlocking()");
    _finished = true;
    onFinish(results);
}

void TutorialScript::ended() {
    _ended = true;
    _waits.clear();
    _timers.clear();
    if (Running* running = Runtime::find<Running>())
        std::erase(running->scripts, Ref<TutorialScript>(this));
    // A sequence that was given up while it waited unwinds its stack now, not whenever its last holder lets go.
    if (!_fiber.isRunning())
        _fiber.unwind();
}

void TutorialScript::EndTutorialScripts() {
    Running* running = Runtime::find<Running>();
    if (!running)
        return;
    // A copy, because ended erases from the list during the loop; its references also keep the
    // runners alive until the loop is over.
    const std::vector<Ref<TutorialScript>> scripts = running->scripts;
    for (const Ref<TutorialScript>& script : scripts) {
        if (script->_noTutorial)
            continue;
        script->kill();
        // One that runs now stops as its operation returns.
        if (!script->_fiber.isRunning())
            script->ended();
    }
}

std::size_t TutorialScript::RunningCount() {
    const Running* running = Runtime::find<Running>();
    return running ? running->scripts.size() : 0;
}

// There are three ways back to the sequence. An operation that answers at once has its values
// returned. One that blocks suspends the fiber until resume puts the completion's values in
// _arguments. One whose completion fires before it returns leaves its values in _resumedWith:
// waitFor with a starter that answers false blocks, unblocks and still returns BLOCKING, and the
// sequence goes on without being suspended.
ScriptValues TutorialScript::call(std::string_view operation, ScriptValues arguments) {
    if (!_fiber.isRunning())
        throw std::logic_error("a tutorial operation is called from outside its sequence");
    const TutorialScriptDefinition::Operation* found = TutorialScriptDefinition::Find(operation);
    if (!found) {
        log::critical("TutorialScript: the sequence calls %s, which is no tutorial operation", operation);
        stop();
    }
    _resumedWith.reset();
    OperationResult result = (*found)(*this, arguments);
    ScriptValues values;
    // Tested before the blocking flag, because such an operation still returns BLOCKING although
    // the state is back to Running, which the next branch would take for an error.
    if (_resumedWith) {
        values = std::move(*std::exchange(_resumedWith, std::nullopt));
    } else if (result.blocking) {
        if (_blocking != Blocking::Blocked) {
            ProgrammingError("method blocked, but did not call stopBlocking()");
            stop();
        }
        _fiber.suspend();
        values = std::exchange(_arguments, {});
    } else if (_blocking == Blocking::Blocked) {
        ProgrammingError("method blocked, but did not return BLOCKING or call stopBlocking()");
        stop();
    } else {
        values = std::move(result.values);
    }
    // Operations such as skipStep kill the runner and then return normally, so this is where the
    // sequence is cut off.
    if (_killed) {
        tutorial_print("killed");
        stop();
    }
    return values;
}

void TutorialScript::stop() {
    throw Stopped{};
}

void TutorialScript::startBlocking() {
    if (_blocking == Blocking::Blocked)
        return ProgrammingError("blocking script while already waiting?");
    _blocking = Blocking::Blocked;
}

void TutorialScript::stopBlocking(ScriptValues values) {
    if (_blocking != Blocking::Blocked)
        return ProgrammingError("did not call startBlocking()?");
    // Back to Running before the resume, since the sequence may call another blocking operation
    // before resume returns, and startBlocking refuses while the state is Blocked.
    _blocking = Blocking::Running;
    resume(std::move(values));
}

std::function<void()> TutorialScript::returnAsync(ScriptValues values) {
    startBlocking();
    // Shared by all copies of the callback and emptied before the resume, so a second call does
    // nothing, even one made from inside the first.
    auto pending = std::make_shared<std::optional<ScriptValues>>(std::move(values));
    return [runner = Ref<TutorialScript>(this), pending] {
        if (*pending)
            runner->stopBlocking(std::move(*std::exchange(*pending, std::nullopt)));
    };
}

std::pair<std::function<void(ScriptValues)>, std::function<void(ScriptValues)>> TutorialScript::returnAsyncBoolean() {
    startBlocking();
    // One flag for both callbacks: whichever comes first wins and the other is ignored. The
    // failure callback called with {"x"} resumes the sequence with {false, "x"}.
    auto done = std::make_shared<bool>(false);
    const auto completion = [runner = Ref<TutorialScript>(this), done](bool success) {
        return [runner, done, success](ScriptValues values) {
            if (std::exchange(*done, true))
                return;
            values.insert(values.begin(), Value(success));
            runner->stopBlocking(std::move(values));
        };
    };
    return {completion(true), completion(false)};
}

std::function<void(ScriptValues)> TutorialScript::returnAsyncParams() {
    startBlocking();
    auto done = std::make_shared<bool>(false);
    return [runner = Ref<TutorialScript>(this), done](ScriptValues values) {
        if (!std::exchange(*done, true))
            runner->stopBlocking(std::move(values));
    };
}

void TutorialScript::onFinish(const ScriptValues& results) {
    LoadingScreenManager::HideLoadingScreen(true);
    if (_finishCallback)
        _finishCallback(results);
}

void TutorialScript::ProgrammingError(std::string_view message) {
    log::critical("TutorialScript: %s", message);
}

void TutorialSliceScript::onInit() {
    TutorialManager& manager = TutorialManager::getInstance();
    // Weak, since the list of running sequences keeps the runner alive; the slice only refers to
    // it.
    if (manager.currentSlice)
        manager.currentSlice->scriptInst = Weak<TutorialScript>(this);
    TutorialScript::onInit();
}

void TutorialSliceScript::onFinish(const ScriptValues& results) {
    TutorialManager& manager = TutorialManager::getInstance();
    // If the manager has moved on to another slice during the run, the end of this sequence must
    // not advance that one. The base call comes last, so the finish callback sees the manager
    // after the advance.
    if (!no_tutorial() && sameSlice(manager.currentSlice, getSlice())) {
        tutorial_print("script finished. Advancing current tutorial slice...");
        manager.advanceSlice();
    }
    TutorialScript::onFinish(results);
}

namespace TutorialScriptLoader {
namespace {

struct Compiled final {
    std::map<std::string, TutorialScript::Body, std::less<>> byModule;
};

std::string moduleName(std::string_view name) {
    return std::string(kModulePrefix) + std::string(name);
}

} // namespace

// A second registration under the same name replaces the first. The key carries the prefix:
// "intro" is kept as "tutorial_intro", the string that GetScript looks up.
void Register(std::string name, TutorialScript::Body script) {
    Runtime::get<Compiled>().byModule[moduleName(name)] = std::move(script);
}

std::optional<TutorialScript::Body> GetScript(std::string_view name) {
    const std::string module = moduleName(name);
    // The name comes from the server or a developer: only a plain name may pick a sequence.
    if (!platform::files::isSafeName(module) || name.empty()) {
        log::info("Could not find script %s: %s", module, "not a sequence name");
        return std::nullopt;
    }
    const auto& compiled = Runtime::get<Compiled>().byModule;
    if (const auto found = compiled.find(module); found != compiled.end())
        return found->second;
    const std::optional<std::string> text =
        platform::FileManager::GetInstance().readContent(std::string(kContentFolder) + "/" + module + ".json");
    if (!text) {
        log::info("Could not find script %s: %s", module, "no sequence of that name in the client or the content");
        return std::nullopt;
    }
    // Read afresh for each run, so that each starts from the content as it is now.
    std::string error;
    std::optional<TutorialScript::Body> written = TutorialScriptData::Read(*text, error);
    if (!written)
        log::info("Could not find script %s: %s", module, error);
    return written;
}

// Collects into a set, so a name that is both compiled and in the content appears once, and the
// list comes out sorted. A content file is listed by its name alone; whether it reads shows only
// in GetScript.
std::vector<std::string> Names() {
    std::set<std::string> names;
    for (const auto& [module, script] : Runtime::get<Compiled>().byModule)
        names.insert(module.substr(kModulePrefix.size()));
    for (const std::string& file : platform::FileManager::GetInstance().listContent(kContentFolder)) {
        // Without a slash find_last_of gives npos, and npos + 1 is 0, so a bare file name is kept
        // whole. For "tutorial/tutorial_intro.json" the bare name has 19 characters; less 9 for
        // the prefix and 5 for ".json", that leaves "intro".
        const std::string_view bare = std::string_view(file).substr(file.find_last_of('/') + 1);
        if (bare.starts_with(kModulePrefix) && bare.ends_with(".json"))
            names.insert(std::string(bare.substr(kModulePrefix.size(), bare.size() - kModulePrefix.size() - 5)));
    }
    return {names.begin(), names.end()};
}

} // namespace TutorialScriptLoader

} // namespace veldrane
