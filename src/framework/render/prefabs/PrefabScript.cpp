#include "framework/render/prefabs/PrefabScript.h"

#include "base/Errors.h"
#include "base/Log.h"
#include "platform/scenegraph/graph/Node.h"

namespace veldrane {

namespace {

constexpr std::string_view kCouldNotPlay = "could not play driven key %s, skipping";

} // namespace

Ref<PrefabScript> PrefabScript::Run(const Ref<scenegraph::Node>& prefabNode, Function scriptFunc) {
    const auto script = make<PrefabScript>(prefabNode, std::move(scriptFunc));
    script->start();
    return script;
}

PrefabScript::PrefabScript(const Ref<scenegraph::Node>& prefabNode, Function scriptFunc)
    : _component(prefabNode ? prefabNode->getPrefabComponent() : nullptr),
      _fiber([this, body = std::move(scriptFunc)] { body(*this); }) {}

void PrefabScript::start() {
    if (std::exchange(_started, true))
        throw ScriptError("script already started");
    if (const auto component = _component.lock())
        return component->setOnLoadedCallback(returnAsync());
    log::warning("no prefab found, playing script immediately");
    resume();
}

void PrefabScript::kill() {
    const Ref<PrefabScript> self = this;
    _killed = true;
    if (const auto component = std::exchange(_component, nullptr).lock()) {
        component->stopAllDrivenKeys();
        component->clearDrivenKeyCallbacks();
        component->clearActionSequenceCallbacks();
        component->clearOnLoadedCallback();
    }
    if (!_fiber.isRunning())
        _fiber.unwind();
}

std::function<void()> PrefabScript::returnAsync() {
    return [self = Ref(this)] { self->resume(); };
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
    if (_killed)
        _fiber.suspend();
}

bool PrefabScript::startOnPrefab(Starter starter, std::string_view refusal, std::string_view name) {
    beginStep();
    const auto component = _component.lock();
    if (!component)
        return false;
    if (starter(*component))
        return true;
    log::warning(refusal, name);
    return false;
}

bool PrefabScript::awaitIf(bool started) {
    if (started)
        _fiber.suspend();
    return started;
}

void PrefabScript::sleep(double interval) {
    beginStep();
    make<ZRTimer>(interval, returnAsync());
    _fiber.suspend();
}

bool PrefabScript::playDrivenKey(std::string_view key) {
    const auto play = [&](scenegraph::PrefabComponent& prefab) { return prefab.playDrivenKey(key, returnAsync()); };
    return awaitIf(startOnPrefab(play, kCouldNotPlay, key));
}

bool PrefabScript::playDrivenKeyRange(std::string_view key, Vector2f range) {
    const auto play = [&](scenegraph::PrefabComponent& prefab) {
        return prefab.playDrivenKeyRange(key, range, scenegraph::PlayMode::Once, returnAsync());
    };
    return awaitIf(startOnPrefab(play, kCouldNotPlay, key));
}

bool PrefabScript::startDrivenKey(std::string_view key) {
    const auto play = [&](scenegraph::PrefabComponent& prefab) { return prefab.playDrivenKey(key); };
    return startOnPrefab(play, "could not start driven key %s, skipping", key);
}

bool PrefabScript::runActionSequence(std::string_view seqName, scenegraph::SequenceTargets seqArgs) {
    const auto run = [&](scenegraph::PrefabComponent& prefab) {
        return prefab.runActionSequence(seqName, std::move(seqArgs), returnAsync());
    };
    return awaitIf(startOnPrefab(run, "could not run action sequence %s, skipping", seqName));
}

} // namespace veldrane
