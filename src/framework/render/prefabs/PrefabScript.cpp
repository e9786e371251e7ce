/*
 * Runs a function on its own fiber, so that animation steps written one after another each suspend
 * until a callback resumes them. A blocking step goes through beginStep, arms one callback with
 * returnAsync, hands it to the prefab or to a timer, and suspends in await; the callback reaches
 * complete, which resumes the fiber. Only one wait can be open at a time, and _waiting and _wait
 * decide whether a callback still belongs to it. The prefab is held weakly, so a step that needs
 * it looks it up afresh.
 */
#include "framework/render/prefabs/PrefabScript.h"

#include "base/Errors.h"
#include "base/Log.h"
#include "platform/scenegraph/graph/Node.h"

namespace veldrane {

namespace {

/// Logs every step of every script when switched on.
constexpr bool SCRIPT_VERBOSE = false;

constexpr std::string_view kCouldNotPlay = "could not play driven key %s, skipping";
constexpr std::string_view kNotPlaying = "no prefab, not playing driven key %s";
constexpr std::string_view kCallbackAgain =
    "cancelReturnAsync() called but callback still happened? or callback called twice?";

template <class... Params> void note(std::string_view format, const Params&... params) {
    if constexpr (SCRIPT_VERBOSE)
        log::debug(format, params...);
}

} // namespace

Ref<PrefabScript> PrefabScript::Run(const Ref<scenegraph::Node>& prefabNode, Function scriptFunc) {
    const auto script = make<PrefabScript>(prefabNode, std::move(scriptFunc));
    script->start();
    return script;
}

// The fiber's function captures a plain this, since a Ref would make the script own itself. The
// callbacks from returnAsync hold the Ref instead, which keeps a waiting script alive.
PrefabScript::PrefabScript(const Ref<scenegraph::Node>& prefabNode, Function scriptFunc)
    : _component(prefabNode ? prefabNode->getPrefabComponent() : nullptr), _fiber([this, body = std::move(scriptFunc)] {
          body(*this);
          note("finished script");
      }) {}

void PrefabScript::start() {
    if (std::exchange(_started, true))
        throw ScriptError("script already started");
    if (const auto component = _component.lock()) {
        note("waiting for prefab to load");
        // Arms the first wait, whose end starts the function. If the callback comes at once, the
        // fiber is not running yet, so complete resumes it on the spot.
        return component->setOnLoadedCallback(returnAsync());
    }
    log::warning("no prefab found, playing script immediately");
    resume();
}

void PrefabScript::kill() {
    // Clearing the callbacks below can drop the last other Ref to this script, since an armed
    // callback holds one.
    const Ref<PrefabScript> self = this;
    note("killed");
    _killed = true;
    if (const auto component = std::exchange(_component, nullptr).lock()) {
        component->stopAllDrivenKeys();
        component->clearDrivenKeyCallbacks();
        component->clearActionSequenceCallbacks();
        component->clearOnLoadedCallback();
    }
    // A script that kills itself is still running on the fiber here, so resume unwinds it later,
    // once beginStep has suspended.
    if (!_fiber.isRunning())
        _fiber.unwind();
}

std::function<void()> PrefabScript::returnAsync() {
    if (_waiting)
        throw ScriptError("blocking script while already waiting?");
    _waiting = true;
    return [self = Ref(this), wait = ++_wait] { self->complete(wait); };
}

void PrefabScript::cancelReturnAsync() {
    if (!_waiting)
        throw ScriptError(std::string(kCallbackAgain));
    _waiting = false;
    // The number moves on too, so that the refused callback fails the check in complete even
    // during a later wait. If wait 1 is refused, _wait becomes 2 and the next wait gets 3.
    ++_wait;
}

// A callback of a wait that is over, or of one that the prefab refused, must not move the script on a step.
void PrefabScript::complete(unsigned wait) {
    if (!_waiting || wait != _wait)
        throw ScriptError(std::string(kCallbackAgain));
    _waiting = false;
    // The callback can come before the step that armed it has suspended. There is nothing to
    // resume then, so the flag makes await return at once.
    if (_fiber.isRunning())
        _completedEarly = true;
    else
        resume();
}

void PrefabScript::resume() {
    const Ref<PrefabScript> self = this;
    _fiber.resume();
    if (_killed)
        _fiber.unwind();
}

void PrefabScript::beginStep() {
    if (!_fiber.isRunning())
        throw ScriptError("a step of a prefab script was called from outside the script");
    // Control goes back to resume, which sees _killed and unwinds the fiber, so a killed script
    // starts no further step.
    if (_killed)
        _fiber.suspend();
}

// Calls starter at most once and returns whether the prefab accepted. The starter arms the wait
// itself, so without a prefab no wait is open and none needs cancelling.
bool PrefabScript::startOnPrefab(Starter starter, std::string_view refusal, std::string_view name,
                                 std::string_view started, std::string_view missing) {
    beginStep();
    const auto component = _component.lock();
    if (!component) {
        note(missing, name);
        return false;
    }
    if (starter(*component)) {
        note(started, name);
        return true;
    }
    // A start that was refused must not have called back as well. This comes before the check of
    // _waiting, which complete has already cleared in that case.
    if (std::exchange(_completedEarly, false))
        throw ScriptError(std::string(kCallbackAgain));
    // startDrivenKey arms no wait, so its refusal has nothing to cancel.
    if (_waiting)
        cancelReturnAsync();
    log::warning(refusal, name);
    return false;
}

void PrefabScript::await() {
    if (std::exchange(_completedEarly, false))
        return;
    // Suspending with no wait armed would leave no callback to resume the script.
    if (!_waiting)
        throw ScriptError("method blocked, but did not call returnAsync()?");
    _fiber.suspend();
}

bool PrefabScript::awaitIf(bool started) {
    if (started)
        await();
    return started;
}

// Needs no prefab: the timer alone ends the wait, so a script without one keeps its timing.
void PrefabScript::sleep(double interval) {
    beginStep();
    note("sleeping %s", interval);
    make<ZRTimer>(interval, returnAsync());
    await();
}

bool PrefabScript::playDrivenKey(std::string_view key) {
    const auto play = [&](scenegraph::PrefabComponent& prefab) { return prefab.playDrivenKey(key, returnAsync()); };
    return awaitIf(startOnPrefab(play, kCouldNotPlay, key, "playing driven key %s", kNotPlaying));
}

bool PrefabScript::playDrivenKeyRange(std::string_view key, Vector2f range) {
    const auto play = [&](scenegraph::PrefabComponent& prefab) {
        return prefab.playDrivenKeyRange(key, range, scenegraph::PlayMode::Once, returnAsync());
    };
    return awaitIf(startOnPrefab(play, kCouldNotPlay, key, "playing driven key %s", kNotPlaying));
}

bool PrefabScript::startDrivenKey(std::string_view key) {
    const auto play = [&](scenegraph::PrefabComponent& prefab) { return prefab.playDrivenKey(key); };
    return startOnPrefab(play, "could not start driven key %s, skipping", key, "started driven key %s",
                         "no prefab, not starting driven key %s");
}

bool PrefabScript::runActionSequence(std::string_view seqName, scenegraph::SequenceTargets seqArgs) {
    // Moving seqArgs out is fine because startOnPrefab runs this at most once.
    const auto run = [&](scenegraph::PrefabComponent& prefab) {
        return prefab.runActionSequence(seqName, std::move(seqArgs), returnAsync());
    };
    return awaitIf(startOnPrefab(run, "could not run action sequence %s, skipping", seqName,
                                 "running action sequence %s", "no prefab, not running action sequence %s"));
}

} // namespace veldrane
