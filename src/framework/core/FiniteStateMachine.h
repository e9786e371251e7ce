#pragma once

#include "framework/core/Promise.h"

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace veldrane {

/// A state whose actions run once each time it is entered. The machine's owner keeps the states alive.
class FsmState final : public Object {
public:
    /// Gets the trigger's arguments. The state counts as entered once the promise, if one is returned, is fulfilled.
    using Action = std::function<std::optional<AnyPromise>(Arguments)>;
    /// Rejected with a table of `reason` ("cannot_trigger", "already_triggered" or "failed_action") and, except for
    /// the first, the state's `name`.
    using Transition = Promise<Ref<FsmState>>;

    explicit FsmState(std::string name) : _name(std::move(name)) {}

    const std::string& name() const { return _name; }

    void addTransition(std::string event, const Ref<FsmState>& next) { _transitions[std::move(event)] = next; }
    void addAction(Action action) { _actions.push_back(std::move(action)); }

    /// The state that the event leads to, armed again; empty when there is none.
    Ref<FsmState> onTransit(std::string_view event) const;
    /// Runs the actions unless they have run since the state was armed, and returns whether it did.
    bool onTrigger(Arguments arguments = {});
    /// The same, settling `promise` once the actions are done.
    Transition onTriggerPromise(const Transition& promise, Arguments arguments = {});

private:
    std::vector<AnyPromise> runActions(Arguments arguments);

    std::string _name;
    bool _triggered = false;
    std::map<std::string, Weak<FsmState>, std::less<>> _transitions;
    std::vector<Action> _actions;
};

namespace FiniteStateMachine {

/// The next state; empty, after an error line, when the event leads nowhere.
Ref<FsmState> CanTrigger(const FsmState& current, std::string_view event);

/// Enters the next state. Once its actions are done `setState` gets it, ahead of the caller's own handlers.
FsmState::Transition TriggerPromise(const FsmState& current, std::function<void(const Ref<FsmState>&)> setState,
                                    std::string_view event, Arguments arguments = {});

} // namespace FiniteStateMachine

} // namespace veldrane
