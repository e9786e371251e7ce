#pragma once

#include "framework/core/FiniteStateMachine.h"

namespace veldrane {

/// The state of one page of a scene. An event is repeated until its target state is reached, and every state entered
/// on the way runs its actions.
class SceneStateMachine final : public Object {
public:
    enum class STATE { INIT, OPENING, OPENED, PAUSED, CLOSED };
    /// Their targets are OPENED, PAUSED, OPENED and CLOSED.
    enum class EVENT { ON_OPEN, ON_PAUSE, ON_RESUME, ON_CLOSE };

    static constexpr int RETRY_ITERATIONS = 10;

    SceneStateMachine();

    /// A state counts as entered once the promises that its actions return are fulfilled.
    void registerActions(const std::map<STATE, FsmState::Action>& actions);
    /// Runs the actions of INIT.
    void start();
    /// Owners start with iteration 0. Answers with the first transition's promise; with nothing when that event is in
    /// flight at that iteration, or the machine is closed.
    std::optional<FsmState::Transition> trigger(int iteration, EVENT event, std::vector<Value> arguments = {});
    /// Closes the machine; transitions that are still pending come to nothing.
    void cleanup();

    STATE getState() const { return _current; }
    bool isClosed() const { return _states.empty(); }

private:
    void enter(const Ref<FsmState>& state);
    void onEntered(int iteration, EVENT event, const std::vector<Value>& arguments);
    void onRejected(EVENT event, const Value& reason);

    std::map<STATE, Ref<FsmState>> _states;
    STATE _current = STATE::INIT;
    std::optional<std::pair<EVENT, int>> _inFlight;
};

} // namespace veldrane
