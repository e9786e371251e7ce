/*
 * Triggers events on a SceneStateMachine and compares the states whose actions ran. One event can
 * lead through several states; each state's actions run on entry, and a promise returned by an
 * action holds the machine back until it is settled. The fixture builds a machine that records
 * what it enters, and tests add further actions to it.
 */
#include "framework/scene/SceneStateMachine.h"
#include "SceneTestFixture.h"

namespace veldrane {
namespace {

using enum SceneStateMachine::STATE;
using enum SceneStateMachine::EVENT;
using States = std::vector<SceneStateMachine::STATE>;

class SceneStateMachineTest : public SceneTestFixture {
protected:
    SceneStateMachineTest() { restart(); }

    void restart() {
        machine = make<SceneStateMachine>();
        for (const auto state : {OPENING, OPENED, PAUSED, CLOSED})
            on(state, [this, state] { entered.push_back(state); });
    }

    void on(SceneStateMachine::STATE state, std::function<void()> action) {
        // The empty optional tells the machine that there is no promise to wait for.
        machine->registerActions({{state, [action](Arguments) { return action(), std::optional<AnyPromise>(); }}});
    }

    // Adds an action beside the recorder, so OPENING is still recorded. Copies of a promise share
    // their state: settling the returned one settles the one the machine waits for.
    Promise<> holdOpening() {
        const Promise<> ready;
        machine->registerActions({{OPENING, [ready](Arguments) { return ready; }}});
        return ready;
    }

    Ref<SceneStateMachine> machine;
    States entered;
};

TEST_F(SceneStateMachineTest, RepeatsAnEventUntilItsTarget) {
    struct Case {
        std::vector<SceneStateMachine::EVENT> before;
        SceneStateMachine::EVENT event;
        States path;
    };
    // In the last case ON_OPEN leads from CLOSED back to CLOSED and never gets to OPENED; the
    // machine gives up after entering it 11 times.
    const Case cases[] = {
        {{}, ON_OPEN, {OPENING, OPENED}},
        {{}, ON_RESUME, {CLOSED, OPENED}},
        {{}, ON_PAUSE, {CLOSED}},
        {{ON_OPEN}, ON_RESUME, {OPENED}},
        {{ON_OPEN}, ON_CLOSE, {PAUSED, CLOSED}},
        {{ON_OPEN, ON_PAUSE}, ON_PAUSE, {}},
        {{ON_CLOSE}, ON_OPEN, States(11, CLOSED)},
    };
    client.expectLog("Failed to get next state store event(ON_PAUSE)");
    for (const Case& test : cases) {
        restart();
        for (const auto event : test.before)
            machine->trigger(0, event);
        entered.clear();
        machine->trigger(0, test.event);
        EXPECT_EQ(entered, test.path);
    }
}

TEST_F(SceneStateMachineTest, WaitsForAnActionsPromise) {
    const Promise<> ready = holdOpening();
    const auto opening = machine->trigger(0, ON_OPEN);
    // A repeated event is turned down while the first is pending, and the state changes only when
    // the promise is fulfilled.
    EXPECT_FALSE(machine->trigger(0, ON_OPEN));
    EXPECT_EQ(machine->getState(), INIT);
    ready.fulfill();
    EXPECT_TRUE(opening->isFulfilled());
    EXPECT_EQ(machine->getState(), OPENED);
}

TEST_F(SceneStateMachineTest, StaysWhereItIsWhenAnActionFails) {
    holdOpening().reject("data_error");
    EXPECT_EQ(machine->trigger(0, ON_OPEN)->reason()["reason"], "failed_action");
    EXPECT_EQ(machine->getState(), INIT);
    // The failure has ended the first attempt, so the machine accepts the event again.
    EXPECT_TRUE(machine->trigger(0, ON_OPEN));
}

TEST_F(SceneStateMachineTest, NothingFollowsACleanup) {
    const Promise<> ready = holdOpening();
    // The machine is cleaned up from inside its own action. The value returned by exchange keeps a
    // reference until cleanup is done, and neither the step to OPENED nor the held opening may
    // follow.
    on(CLOSED, [this] { std::exchange(machine, nullptr)->cleanup(); });
    machine->trigger(0, ON_OPEN);
    machine->trigger(0, ON_RESUME);
    ready.fulfill();
    EXPECT_EQ(entered, (States{OPENING, CLOSED}));
}

} // namespace
} // namespace veldrane
