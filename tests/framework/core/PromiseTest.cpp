/*
 * Checks how promises settle and pass results on, then how a state machine uses them to hold back
 * a transition. The tests keep a pending promise, hook handlers or combined promises to it, settle
 * it by hand and read the outcome at once, with no frame in between. That works because copies of
 * a promise share one state and handlers run inside the settling call.
 */
#include "framework/core/Promise.h"

#include "base/Errors.h"
#include "framework/core/FiniteStateMachine.h"
#include "support/TestClient.h"

#include <gmock/gmock.h>

namespace veldrane {
namespace {

using testing::ElementsAre;
using testing::Pointee;

TEST(Promise, ChainsFollowReturnedPromises) {
    // Const does not stop a promise from being settled: the object is a handle, and the copy that
    // the handler below returns refers to the same state.
    const Promise<std::string> later;
    const Promise<std::size_t> length =
        Promise<int>::Fulfill(2).next([&](int) { return later; }).next([](const std::string& text) {
            return text.size();
        });
    EXPECT_TRUE(length.isPending());
    later.fulfill("four");
    EXPECT_THAT(length.value(), Pointee(4u));
    // A promise given as the value is followed, not nested, so this yields 4 as well.
    EXPECT_THAT(Promise<std::size_t>::Fulfill(length).value(), Pointee(4u));
}

TEST(Promise, ARejectionPassesDownUntilItIsHandled) {
    const Promise<int> failing;
    const Promise<int> skipped = failing.next([](int value) { return value + 1; });
    // The reason 21 passes by the handler that adds 1, and the one here turns it into a fulfilled
    // 21 * 2 = 42.
    const Promise<int> recovered = skipped.catch_([](const Value& reason) { return reason.integer() * 2; });
    failing.reject(21);
    EXPECT_EQ(skipped.reason(), Value(21));
    EXPECT_THAT(recovered.value(), Pointee(42));

    // Settling again replaces the outcome for handlers added from now on (1 + 1 = 2), while
    // `skipped` keeps the rejection it already received.
    failing.fulfill(1);
    EXPECT_THAT(failing.next([](int value) { return value + 1; }).value(), Pointee(2));
    EXPECT_TRUE(skipped.isRejected());
    // What a handler throws leaves through `next` itself when the promise is already settled; it
    // does not become a rejection.
    EXPECT_THROW(failing.next([] { throw ScriptError("handler"); }), ScriptError);
}

TEST(Promise, OnlyTheExecutorsFirstCallCounts) {
    const Promise<> leader;
    const Promise<> follower([&](auto resolve, auto reject) {
        // Resolving with a pending promise ties the follower to it. It has no value yet, but the
        // two calls after this one can no longer decide it.
        resolve(leader);
        resolve("second");
        reject("third");
    });
    EXPECT_TRUE(follower.isPending());
    Promise<>::FulfillAll({leader}, "first");
    EXPECT_THAT(follower.value(), Pointee(Value("first")));
}

TEST(Promise, AllKeepsListOrderAndTheFirstRejection) {
    EXPECT_TRUE(Promise<int>::All({}).isFulfilled());
    const std::vector<Promise<int>> inputs(2);
    const auto all = Promise<int>::All(inputs);
    // Fulfilled in reverse, so that the expected 1, 2 can come only from the positions in the
    // list.
    inputs[1].fulfill(2);
    inputs[0].fulfill(1);
    EXPECT_THAT(all.value(), Pointee(ElementsAre(1, 2)));

    const std::vector<Promise<int>> failing(3);
    const auto failed = Promise<int>::All(failing);
    // First means first in time: input 1 rejects before input 0, and its reason stays.
    failing[1].reject("first");
    failing[0].reject("second");
    failing[2].fulfill(3);
    EXPECT_EQ(failed.reason(), Value("first"));
}

TEST(FiniteStateMachine, EntersAStateOnceItsActionsAreDone) {
    TestClient client;
    const auto closed = make<FsmState>("closed");
    const auto open = make<FsmState>("open");
    closed->addTransition("open", open);
    open->addTransition("open", open);
    std::vector<Promise<>> actions;
    // Hands out a copy of the stored promise, so the test decides later how the action ends; the
    // size of the vector counts how often the action ran.
    open->addAction([&](Arguments) { return actions.emplace_back(); });
    // An action without a promise gives the transition nothing to wait for.
    open->addAction([](Arguments) { return std::nullopt; });
    Ref<FsmState> current = closed;
    const auto trigger = [&](std::string_view event) {
        return FiniteStateMachine::TriggerPromise(*current, [&](const Ref<FsmState>& next) { current = next; }, event);
    };

    client.expectLog("Failed to get next state store event(fly) current_state(closed)");
    EXPECT_EQ(trigger("fly").reason()["reason"], Value("cannot_trigger"));

    const auto failed = trigger("open");
    actions.back().reject();
    EXPECT_TRUE(deepEqual(failed.reason(), {{"reason", "failed_action"}, {"name", "open"}}));
    EXPECT_EQ(current, closed);

    // The state is stored before the caller's handler runs, which therefore reads "open" and not
    // "closed".
    const auto seenByCaller = trigger("open").next([&] { return current->name(); });
    EXPECT_EQ(current, closed);
    actions.back().fulfill();
    EXPECT_THAT(seenByCaller.value(), Pointee(std::string("open")));

    // Triggering an entered state directly is refused without running its actions. Its transition
    // to itself does run them, which makes three runs: the failed entry, the successful one and
    // this last one.
    EXPECT_FALSE(open->onTrigger());
    EXPECT_EQ(open->onTriggerPromise({}).reason()["reason"], Value("already_triggered"));
    trigger("open");
    EXPECT_EQ(actions.size(), 3u);
}

} // namespace
} // namespace veldrane
