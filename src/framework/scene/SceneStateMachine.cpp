/*
 * Runs a page's states from one table. A trigger takes a single transition; once that is
 * fulfilled, onEntered compares the state reached with the event's target and triggers the event
 * again if they differ. _inFlight holds the event and iteration under way, and an empty _states
 * map means closed, which cleanup makes final.
 */
#include "framework/scene/SceneStateMachine.h"

#include "base/Log.h"

namespace veldrane {
namespace {

using STATE = SceneStateMachine::STATE;
using EVENT = SceneStateMachine::EVENT;
using enum STATE;

struct EventRow {
    const char* name;
    STATE target;
};

// rowOf indexes this with the EVENT value, so the rows keep the order of that enum.
constexpr EventRow kEvents[] = {{"ON_OPEN", OPENED}, {"ON_PAUSE", PAUSED}, {"ON_RESUME", OPENED}, {"ON_CLOSE", CLOSED}};

struct StateRow {
    STATE state;
    const char* name;
    /// In the order of the events.
    std::optional<STATE> next[std::size(kEvents)];
};

// ON_CLOSE from OPENED leads to PAUSED in iteration 0 and to CLOSED in iteration 1, so the actions
// of PAUSED run first.
constexpr StateRow kStates[] = {
    {INIT, "INIT", {OPENING, CLOSED, CLOSED, CLOSED}},
    {OPENING, "OPENING", {OPENED, CLOSED, std::nullopt, CLOSED}},
    {OPENED, "OPENED", {OPENED, PAUSED, OPENED, PAUSED}},
    {PAUSED, "PAUSED", {CLOSED, std::nullopt, OPENED, CLOSED}},
    {CLOSED, "CLOSED", {CLOSED, std::nullopt, OPENED, std::nullopt}},
};

const EventRow& rowOf(EVENT event) {
    return kEvents[static_cast<std::size_t>(event)];
}

} // namespace

SceneStateMachine::SceneStateMachine() {
    // All states are made first, because a transition may point to a later row: INIT leads to
    // OPENING.
    for (const StateRow& row : kStates)
        _states[row.state] = make<FsmState>(row.name);
    for (const StateRow& row : kStates) {
        for (std::size_t event = 0; event < std::size(kEvents); ++event) {
            if (row.next[event])
                _states[row.state]->addTransition(kEvents[event].name, _states[*row.next[event]]);
        }
    }
}

void SceneStateMachine::registerActions(const std::map<STATE, FsmState::Action>& actions) {
    if (isClosed())
        return;
    for (const auto& [state, action] : actions)
        _states.at(state)->addAction(action);
}

void SceneStateMachine::start() {
    if (!isClosed())
        _states.at(_current)->onTrigger();
}

std::optional<FsmState::Transition> SceneStateMachine::trigger(int iteration, EVENT event,
                                                               std::vector<Value> arguments) {
    // A repeat gets past this check because its iteration is one higher.
    if (isClosed() || _inFlight == std::pair(event, iteration))
        return std::nullopt;
    _inFlight = {event, iteration};

    // An action may clean the machine up and drop it.
    const Ref<SceneStateMachine> alive = this;
    const Ref<FsmState> current = _states.at(_current);
    log::info("initiate event(%s) current_state(%s)", rowOf(event).name, current->name());

    const FsmState::Transition transition = FiniteStateMachine::TriggerPromise(
        *current, guard([this](const Ref<FsmState>& state) { enter(state); }), rowOf(event).name, arguments);
    transition.whenSettled(guard([=, this] { onEntered(iteration, event, arguments); }),
                           guard([=, this](const Value& reason) { onRejected(event, reason); }));
    return transition;
}

void SceneStateMachine::enter(const Ref<FsmState>& state) {
    for (const auto& [id, candidate] : _states) {
        if (candidate == state)
            _current = id;
    }
}

void SceneStateMachine::onEntered(int iteration, EVENT event, const std::vector<Value>& arguments) {
    // Iterations 0 to 9 may start another, so one event takes at most 11 transitions.
    if (_current != rowOf(event).target && iteration < RETRY_ITERATIONS)
        trigger(iteration + 1, event, arguments);
    else
        _inFlight.reset();
}

// A rejection is not retried. Clearing _inFlight lets the owner trigger the same event again from
// iteration 0.
void SceneStateMachine::onRejected(EVENT event, const Value& reason) {
    if (isClosed())
        return;
    log::info("initiate event(%s) rejected reason: %s", rowOf(event).name, reason["reason"_k]);
    _inFlight.reset();
}

void SceneStateMachine::cleanup() {
    _inFlight.reset();
    // The exchange empties _states before the old states are destroyed, so isClosed() is already
    // true for code that runs meanwhile.
    const auto dropped = std::exchange(_states, {});
}

} // namespace veldrane
