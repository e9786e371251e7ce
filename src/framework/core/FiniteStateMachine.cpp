/*
 * Moves an owner from state to state by named events. Looking up an event arms the target state,
 * triggering it runs its actions once, and the owner learns of the new state through `setState`
 * when the promises of those actions are fulfilled. A failed lookup or action leaves the owner's
 * state as it was.
 */
#include "framework/core/FiniteStateMachine.h"

#include "base/Log.h"

namespace veldrane {

Ref<FsmState> FsmState::onTransit(std::string_view event) const {
    const auto found = _transitions.find(event);
    // The link is weak, so a target that its owner has dropped looks the same as an unknown event.
    const Ref<FsmState> next = found == _transitions.end() ? nullptr : found->second.lock();
    if (next)
        next->_triggered = false;
    return next;
}

bool FsmState::onTrigger(Arguments arguments) {
    if (_triggered)
        return false;
    runActions(arguments);
    return true;
}

FsmState::Transition FsmState::onTriggerPromise(const Transition& promise, Arguments arguments) {
    if (_triggered)
        return promise.reject({{"reason", "already_triggered"}, {"name", _name}});
    const Ref<FsmState> self = this;
    // With no promises to wait for, `whenAll` is fulfilled at once and the state is entered before
    // this call returns. The rejection handler returns a rejected promise, because a plain value
    // would turn the failure into a fulfilment.
    return whenAll(runActions(arguments))
        .next([promise, self] { return promise.fulfill(self); },
              [promise, name = _name] { return promise.reject({{"reason", "failed_action"}, {"name", name}}); });
}

std::vector<AnyPromise> FsmState::runActions(Arguments arguments) {
    // An action may add actions, or make the owner drop this state.
    const Ref<FsmState> self = this;
    std::vector<AnyPromise> promises;
    // Iterates over a copy, so an action added meanwhile first runs at the next entry.
    for (const Action& action : std::vector(_actions)) {
        if (const std::optional<AnyPromise> promise = action(arguments))
            promises.push_back(*promise);
    }
    _triggered = true;
    return promises;
}

Ref<FsmState> FiniteStateMachine::CanTrigger(const FsmState& current, std::string_view event) {
    const Ref<FsmState> next = current.onTransit(event);
    if (!next)
        log::error("Failed to get next state store event(%s) current_state(%s)", event, current.name());
    return next;
}

FsmState::Transition FiniteStateMachine::TriggerPromise(const FsmState& current,
                                                        std::function<void(const Ref<FsmState>&)> setState,
                                                        std::string_view event, Arguments arguments) {
    const Ref<FsmState> next = CanTrigger(current, event);
    if (!next)
        return FsmState::Transition::Reject({{"reason", "cannot_trigger"}});
    const FsmState::Transition entered = next->onTriggerPromise({}, arguments);
    entered.next(std::move(setState));
    return entered;
}

} // namespace veldrane
