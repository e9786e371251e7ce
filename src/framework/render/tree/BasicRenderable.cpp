/*
 * Drives a renderable through its states. `trigger` accepts an event that is next in order or a
 * repeated UPDATE, runs the virtual step, then the bound actions, and then moves the state on. A
 * deferred renderable queues its events instead, for `triggerDeferred` to replay or
 * `abandonDeferred` to drop. Attaching waits for the ancestor and its engine object, and detaching
 * or cleanup calls off the wait.
 */
#include "framework/render/tree/BasicRenderable.h"

#include "base/Errors.h"
#include "framework/core/tasks/TaskScheduler.h"
#include "framework/render/tree/Renderer.h"

namespace veldrane {

namespace {

// The order of EVENT is both the order of the states and the index into `_actions`.
std::size_t indexOf(BasicRenderable::EVENT event) {
    return static_cast<std::size_t>(event);
}

} // namespace

// UNLOAD is refused straight after LOAD, as an UPDATE must come between. CONSTRUCT is never
// accepted.
bool BasicRenderable::canTrigger(EVENT event) const {
    return indexOf(event) == indexOf(_state) + 1 || (event == EVENT::UPDATE && _state == EVENT::UPDATE);
}

bool BasicRenderable::trigger(EVENT event, Renderer* renderer) {
    if (_deferred) {
        // True here means queued: whether the state allows the event is checked only at the
        // replay.
        _queued.push_back({event, renderer});
        return true;
    }
    if (!canTrigger(event))
        return false;

    // Keeps the renderable alive if an action drops the last other reference to it.
    const Ref<BasicRenderable> self = this;
    // The last actions are taken out first, since the cleanup drops them all.
    const auto last = event == EVENT::CLEANUP ? std::move(_actions.back()) : Signal<BasicRenderable&>();
    runStep(event, renderer);
    _actions[indexOf(event)].emit(*this);
    last.emit(*this);
    // An action may have moved the state on already.
    _state = std::max(_state, event);
    return true;
}

void BasicRenderable::runStep(EVENT event, Renderer* renderer) {
    switch (event) {
    case EVENT::CONSTRUCT: return;
    case EVENT::INITIALIZE: return initialize(renderer);
    case EVENT::LOAD: return load();
    case EVENT::UPDATE: return update();
    case EVENT::UNLOAD: return unload();
    case EVENT::CLEANUP: return cleanup();
    }
}

void BasicRenderable::bindEvent(EVENT event, Listener<BasicRenderable&> action) {
    if (event == EVENT::CONSTRUCT)
        throw ScriptError("no action can be bound to CONSTRUCT");
    _actions[indexOf(event)].connect(std::move(action.call)).keep();
}

void BasicRenderable::triggerDeferred(const Renderer& renderer) {
    // The flag is cleared first, or `trigger` would queue the replayed events again.
    if (!std::exchange(_deferred, false))
        return;
    const Ref<BasicRenderable> self = this;
    while (!_queued.empty() && !_deferred) {
        if (renderer.isPaused()) {
            _deferred = true;
            return;
        }
        const QueuedEvent next = _queued.front();
        // Taken out before it runs, since its step may clear the queue.
        _queued.erase(_queued.begin());
        trigger(next.event, next.renderer.get());
        TaskScheduler::GetInstance().yield();
    }
}

void BasicRenderable::abandonDeferred() {
    if (!std::exchange(_deferred, false) && _queued.empty())
        return;
    _queued.clear();
    // The state is set without running any step: UNLOAD makes CLEANUP the next event, and UPDATE
    // lets UNLOAD follow.
    if (_state < EVENT::LOAD)
        _state = EVENT::UNLOAD;
    else if (_state == EVENT::LOAD)
        _state = EVENT::UPDATE;
}

void BasicRenderable::cleanup() {
    _state = EVENT::CLEANUP;
    _deferred = false;
    _queued.clear();
    _actions = {};
    _attaching.reset();
    props = {};
    InheritableNode::cleanup();
}

void BasicRenderable::attachToAncestor() {
    promiseNonProxyParent().next(_attaching.guard([this](const Ref<InheritableNode>& ancestor) {
        // Held weakly, so that the wait for the engine object does not itself keep the ancestor
        // alive.
        const Weak<BasicRenderable> host = ancestor.as<BasicRenderable>();
        ancestor->promiseGetZrObject().next(_attaching.guard([this, host](const Ref<Object>&) {
            _attachedTo = host;
            host.lock()->loadNode(*this);
        }));
    }));
}

void BasicRenderable::detachFromAncestor() {
    _attaching.reset();
    // `_attachedTo` is emptied at once, so detaching again at CLEANUP after an UNLOAD does
    // nothing.
    if (const Ref<BasicRenderable> host = std::exchange(_attachedTo, nullptr).lock(); host && host->getZrObject())
        host->unloadNode(*this);
}

} // namespace veldrane
