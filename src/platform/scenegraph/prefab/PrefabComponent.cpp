/*
 * Plays the driven keys and action sequences of a prefab prototype on the nodes of one instance.
 * Starting a key or a sequence stores its state and wakes the component; advance() then moves the
 * keys, lets the sequence look at the result, and runs callbacks last. Sequences drive keys
 * through the same public calls and key states as outside callers, so either can interrupt the
 * other. When only loops are left and the instance is out of view, the component sleeps until it
 * is drawn and then makes up the lost time.
 */
#include "platform/scenegraph/prefab/PrefabComponent.h"

#include "base/Errors.h"
#include "base/Numbers.h"
#include "platform/scenegraph/Scene.h"
#include "platform/scenegraph/graph/Node.h"

#include <algorithm>
#include <cmath>

namespace veldrane::scenegraph {

namespace {

// Empties the slot before the call, so the callback runs once at most and may put a new one in the
// same slot without losing it.
void runOnce(PrefabComponent::Callback& slot) {
    if (const PrefabComponent::Callback callback = std::exchange(slot, nullptr))
        protect(callback);
}

/// Undoes a transform without shear, which is all that nodes with even scales make.
Vector3f toLocal(const Matrix4f& world, const Vector3f& point) {
    const Vector3f offset = point - world.translation();
    const auto along = [&](const Vector3f& axis) {
        // Dividing by the squared length removes the scale as well: an offset of (6, 0, 0) along
        // an axis of (2, 0, 0) gives 12 / 4 = 3. For an axis scaled to zero the bound avoids 0 / 0
        // and the result is 0.
        return offset.dot(axis) / std::max(axis.getLengthSquared(), kF32Tolerance * kF32Tolerance);
    };
    return {along(world.xAxis()), along(world.yAxis()), along(world.zAxis())};
}

} // namespace

PrefabComponent::PrefabComponent(Ref<const PrefabPrototype> prototype, Node& instance, Node& top)
    : _prototype(std::move(prototype)), _instance(&instance) {
    // Entered before the walk, which does not replace existing entries.
    _nodes[""] = &top;
    indexNodes(top);
    // Makes advance() run at least once, even if no key is started, so that the prefab counts as
    // loaded.
    wake(this);
}

void PrefabComponent::indexNodes(Node& node) {
    // The first node of a name wins, with parents before their children and siblings in order.
    // Later nodes of the same name cannot be reached by it.
    _nodes.try_emplace(node.getName(), &node);
    for (const Ref<Node>& child : node.getChildren())
        indexNodes(*child);
}

Weak<Node> PrefabComponent::ownNode(std::string_view name) const {
    const auto found = _nodes.find(name);
    return found != _nodes.end() ? found->second : nullptr;
}

// The callback is left to the next advance() and not called from here, also when the prefab has
// long been loaded.
void PrefabComponent::setOnLoadedCallback(Callback callback) {
    _onLoaded = std::move(callback);
    wake(this);
}

// Creates the state of a key on first use, resting at the start of its range; null if the
// prototype has no such key.
PrefabComponent::KeyState* PrefabComponent::stateOf(std::string_view name) {
    if (const auto found = _keys.find(name); found != _keys.end())
        return &found->second;
    const DrivenKey* key = _prototype->findDrivenKey(name);
    if (!key)
        return nullptr;
    KeyState& state = _keys[std::string(name)];
    state.key = key;
    state.time = key->range.x;
    // One entry per track, in the same order, because show() pairs them by index. A target that is
    // not found still takes up its place, as null.
    for (const Track& track : key->tracks)
        state.nodes.push_back(ownNode(track.target()));
    return &state;
}

std::optional<Vector2f> PrefabComponent::getDrivenKeyRange(std::string_view name) const {
    const DrivenKey* key = _prototype->findDrivenKey(name);
    return key ? std::optional(key->range) : std::nullopt;
}

// Creates no state: a key that was never used reports the start of its range.
std::optional<double> PrefabComponent::getDrivenKeyTime(std::string_view name) const {
    if (const auto found = _keys.find(name); found != _keys.end())
        return found->second.time;
    const DrivenKey* key = _prototype->findDrivenKey(name);
    return key ? std::optional(key->range.x) : std::nullopt;
}

bool PrefabComponent::isDrivenKeyPlaying(std::string_view name) const {
    const auto found = _keys.find(name);
    return found != _keys.end() && found->second.playing;
}

bool PrefabComponent::playDrivenKey(std::string_view name, PlayMode mode) {
    // For an unknown key the zero range is never used, since the call returns false first.
    return playDrivenKeyRange(name, getDrivenKeyRange(name).value_or(Vector2f()), mode);
}

bool PrefabComponent::playDrivenKey(std::string_view name, Callback onEnd) {
    return playDrivenKeyRange(name, getDrivenKeyRange(name).value_or(Vector2f()), PlayMode::Once, std::move(onEnd));
}

bool PrefabComponent::playDrivenKeyRange(std::string_view name, Vector2f range, PlayMode mode, Callback onEnd) {
    KeyState* state = stateOf(name);
    if (!state)
        return false;
    // Both ends are limited to the key's range but keep their order, so a span from high to low
    // plays backwards. With a range of 0 to 2, asking for 5 to -1 plays from 2 to 0.
    state->span = range.map([whole = state->key->range](double time) { return clamp(time, whole.x, whole.y); });
    state->mode = mode;
    state->steps = Steps(state->key->fps);
    state->playing = true;
    // Keeps an end of the previous run that was not yet reported from setting off the new
    // callback.
    state->ended = false;
    state->onEnd = std::move(onEnd);
    show(*state, state->span.x);
    wake(this);
    return true;
}

// Leaves a playing key playing; it goes on from the new time.
bool PrefabComponent::setDrivenKey(std::string_view name, double time) {
    KeyState* state = stateOf(name);
    if (state)
        show(*state, clamp(time, state->key->range.x, state->key->range.y));
    return state != nullptr;
}

bool PrefabComponent::setDrivenKeyTimeScale(std::string_view name, double scale) {
    KeyState* state = stateOf(name);
    // A scale of 0 holds the key still. Negative scales are raised to 0, as the direction comes
    // from the span alone. The scale outlasts a restart of the key.
    if (state)
        state->timeScale = std::max(scale, 0.0);
    return state != nullptr;
}

// The nodes stay in the pose they have, and the end callback is dropped without being run.
bool PrefabComponent::stopDrivenKey(std::string_view name) {
    KeyState* state = stateOf(name);
    if (!state)
        return false;
    state->playing = false;
    state->onEnd = nullptr;
    return true;
}

void PrefabComponent::stopAllDrivenKeys() {
    // The names come from existing entries, so stopping them adds nothing to the map during the
    // loop.
    for (const auto& [name, state] : _keys)
        stopDrivenKey(name);
}

void PrefabComponent::clearDrivenKeyCallbacks() {
    for (auto& [name, state] : _keys)
        state.onEnd = nullptr;
}

void PrefabComponent::show(KeyState& state, double time) {
    state.time = time;
    for (std::size_t index = 0; index < state.nodes.size(); ++index)
        if (Node* node = state.nodes[index].get())
            state.key->tracks[index].apply(*node, time);
}

bool PrefabComponent::advance(double dt) {
    // Holds the instance until the end of the step, so that a callback cannot free it before it is
    // used below.
    const Ref<Node> alive = _instance.lock();
    _loaded = true;
    // Loops that rested out of view take up the time they missed.
    if (const std::optional<double> since = std::exchange(_restingSince, {})) {
        // The current step is taken off because the normal pass below adds it. Resting since 10
        // and waking at 14.5 with a step of 0.5 gives 4 missed seconds.
        const double missed = Animator::GetInstance().getTime() - dt - *since;
        for (auto& [name, state] : _keys)
            if (state.playing && state.mode == PlayMode::Loop && missed > 0)
                advanceKey(state, missed);
    }

    // Everything moves before any callback runs, so that what a callback starts cannot end in the same frame.
    for (auto& [name, state] : _keys)
        if (state.playing)
            if (const std::optional<double> step = state.steps.take(dt))
                advanceKey(state, *step);
    // Comes after the keys, so a step waiting for a key sees its end in the same frame. A key
    // started here first moves on in a later one.
    advanceSequence(dt);

    runOnce(_onLoaded);
    for (auto& [name, state] : _keys)
        if (std::exchange(state.ended, false))
            runOnce(state.onEnd);
    // The run is taken out before its callback is called, so the callback can start another
    // sequence that stays in place.
    if (_sequence && _sequence->ended)
        runOnce(std::exchange(_sequence, {})->onEnd);

    // A loop whose span has equal ends has a single pose and does not keep the component awake.
    const bool goesOn = _sequence || std::ranges::any_of(_keys, [](const auto& entry) {
                            return entry.second.playing && entry.second.span.x != entry.second.span.y;
                        });
    // A sequence or a key that plays once prevents resting, since its end and callback would
    // otherwise wait for the next draw.
    if (goesOn && !_sequence && alive && !alive->wasDrawnRecently() && onlyLoopsPlay()) {
        // Nothing but loops out of view: they cost nothing until a draw shows the prefab again.
        _restingSince = Animator::GetInstance().getTime();
        alive->wakeWhenDrawn(this, *this);
        return false;
    }
    return goesOn;
}

bool PrefabComponent::onlyLoopsPlay() const {
    return std::ranges::all_of(
        _keys, [](const auto& entry) { return !entry.second.playing || entry.second.mode == PlayMode::Loop; });
}

void PrefabComponent::advanceKey(KeyState& state, double dt) {
    const double length = std::abs(state.span.y - state.span.x);
    const double direction = state.span.y < state.span.x ? -1 : 1;
    // Distance from the start of the span in the direction of play. For a span of 2 to 0 at time
    // 1.5, a step of 0.25 at double speed gives 0.5 + 0.5 = 1, which leads to time 1.
    const double covered = (state.time - state.span.x) * direction + dt * state.timeScale;
    if (state.mode == PlayMode::Loop) {
        // Wraps any number of rounds at once: 2.25 covered in a span of length 1 leaves 0.25. A
        // length of 0 must skip the remainder, which would not be a number.
        const double time = state.span.x + (length > 0 ? std::fmod(covered, length) * direction : 0);
        // A loop out of view keeps its time but moves nothing until it is seen.
        const Ref<Node> instance = _instance.lock();
        if (instance && !instance->wasDrawnRecently()) {
            state.time = time;
            return;
        }
        return show(state, time);
    }

    // The tolerance keeps a rounding error from costing another step. On ending, the exact end of
    // the span is shown, however far the step went past it.
    state.ended = covered + kF32Tolerance >= length;
    state.playing = !state.ended;
    show(state, state.ended ? state.span.y : state.span.x + covered * direction);
}

bool PrefabComponent::runActionSequence(std::string_view name, SequenceTargets targets, Callback onEnd) {
    // An unknown name returns before the running sequence is touched. A known one replaces it, and
    // the old callback is not run.
    const std::vector<Action>* actions = _prototype->findSequence(name);
    if (!actions)
        return false;
    resetSequence();
    _sequence = SequenceRun{actions, std::move(targets), std::move(onEnd)};
    beginSteps();
    wake(this);
    return true;
}

void PrefabComponent::resetSequence() {
    const std::optional<SequenceRun> run = std::exchange(_sequence, {});
    if (!run || run->step == run->actions->size())
        return;
    // Stops just the key that the current step waits for; keys set going by earlier start or loop
    // steps play on.
    if (const Action& action = (*run->actions)[run->step]; action.kind == Action::Kind::Play)
        stopDrivenKey(action.subject);
}

void PrefabComponent::clearActionSequenceCallbacks() {
    if (_sequence)
        _sequence->onEnd = nullptr;
}

void PrefabComponent::advanceSequence(double dt) {
    if (!_sequence)
        return;
    const std::vector<Action>& actions = *_sequence->actions;
    // At most one timed step is finished per call, and time left over from it is not passed on to
    // the next.
    if (_sequence->step < actions.size() && advanceStep(actions[_sequence->step], dt)) {
        ++_sequence->step;
        beginSteps();
    }
    // Also covers a sequence whose steps all took no time and were finished by beginSteps() before
    // the first advance.
    _sequence->ended = _sequence->step == actions.size();
}

// Carries out steps that take no time until one has to be waited for. With set, loop and wait, the
// first two happen at once and the sequence stops at the third.
void PrefabComponent::beginSteps() {
    _sequence->elapsed = 0;
    while (_sequence->step < _sequence->actions->size() && !beginStep((*_sequence->actions)[_sequence->step]))
        ++_sequence->step;
}

// Answers whether the step takes time. Playing an unknown key answers false and is skipped, so
// advanceStep() can rely on the key's state being there.
bool PrefabComponent::beginStep(const Action& action) {
    switch (action.kind) {
    case Action::Kind::Play: return playDrivenKey(action.subject);
    case Action::Kind::Start: playDrivenKey(action.subject); break;
    case Action::Kind::Loop: playDrivenKey(action.subject, PlayMode::Loop); break;
    case Action::Kind::Stop: stopDrivenKey(action.subject); break;
    case Action::Kind::Set: setDrivenKey(action.subject, action.seconds); break;
    case Action::Kind::Wait:
    case Action::Kind::MoveTo: return true;
    }
    return false;
}

bool PrefabComponent::advanceStep(const Action& action, double dt) {
    if (action.kind == Action::Kind::Play) {
        const KeyState& state = *stateOf(action.subject);
        // If the key was switched to a loop meanwhile, it would never end, so the step counts as
        // done.
        return !state.playing || state.mode == PlayMode::Loop;
    }
    const double left = action.seconds - _sequence->elapsed;
    const bool over = left <= dt + kF32Tolerance;
    _sequence->elapsed += dt;
    // Dividing by the time left gives even motion towards a still target: one second in steps of
    // 0.25 uses shares of 1/4, 1/3, 1/2 and 1. The last share is set to 1, which also avoids
    // dividing by zero for a step of no length.
    if (action.kind == Action::Kind::MoveTo)
        moveTowardsTarget(action, over ? 1 : dt / left);
    return over;
}

void PrefabComponent::moveTowardsTarget(const Action& action, double share) {
    const auto target = _sequence->targets.find(action.subject);
    Node* node = ownNode(action.node).get();
    // Without a node or a living target nothing moves, but the step still lasts its full time.
    if (!node || target == _sequence->targets.end() || target->second.expired())
        return;
    const Matrix4f space = node->getParent() ? node->getParent()->getWorldMatrix() : Matrix4f();
    // Worked out anew on each call, so a moving target is followed. The node's position is
    // relative to its parent, hence the change of space.
    const Vector3f goal = toLocal(space, target->second.get()->getWorldPosition());
    node->setPosition(node->getPosition() + (goal - node->getPosition()) * share);
}

// False when the instance is gone or hangs in no scene, as there is then no camera to test with.
bool PrefabComponent::hitTest(PointF windowPoint) const {
    const Ref<Node> instance = _instance.lock();
    const Ref<Scene> scene = instance ? instance->getScene() : nullptr;
    return scene && instance->hitTest(*scene->getCamera(), windowPoint);
}

// Empty under the same conditions, or when the node itself has no rectangle to give.
std::optional<RectF> PrefabComponent::getScreenRect() const {
    const Ref<Node> instance = _instance.lock();
    const Ref<Scene> scene = instance ? instance->getScene() : nullptr;
    return scene ? instance->getScreenRect(*scene->getCamera()) : std::nullopt;
}

} // namespace veldrane::scenegraph
