/*
 * Holds the untyped core under `Promise<T>`: an outcome in a shared state, and the handlers that
 * wait for it. Handlers attached while it is pending are queued and run inside the settling call;
 * later ones run inside `attach`. Chaining, following and gathering are all built from `attach`
 * and the two settle methods.
 */
#include "framework/core/Promise.h"

namespace veldrane {

struct AnyPromise::State {
    enum class Status { Pending, Fulfilled, Rejected };

    struct Handlers {
        OnValue onValue;
        OnReason onReason;
    };

    /// Passes copies, since a handler may settle the promise anew.
    void run(const Handlers& handlers) const {
        if (status == Status::Fulfilled)
            handlers.onValue(std::any(value));
        else
            handlers.onReason(Value(reason));
    }

    Status status = Status::Pending;
    // Separate from `status`, because a promise resolved with a pending leader has its outcome
    // decided while it is still pending itself.
    bool claimed = false;
    std::any value;
    Value reason;
    std::vector<Handlers> waiting;
};

AnyPromise::AnyPromise() : _state(std::make_shared<State>()) {}

bool AnyPromise::isPending() const {
    return _state->status == State::Status::Pending;
}

bool AnyPromise::isFulfilled() const {
    return _state->status == State::Status::Fulfilled;
}

bool AnyPromise::isRejected() const {
    return _state->status == State::Status::Rejected;
}

const Value& AnyPromise::reason() const {
    return _state->reason;
}

const std::any& AnyPromise::anyValue() const {
    return _state->value;
}

void AnyPromise::whenSettled(std::function<void()> onFulfilled, std::function<void(const Value&)> onRejected) const {
    attach(
        [onFulfilled = std::move(onFulfilled)](const std::any&) {
            if (onFulfilled)
                onFulfilled();
        },
        onRejected ? std::move(onRejected) : [](const Value&) {});
}

void AnyPromise::attach(OnValue onValue, OnReason onReason) const {
    State::Handlers handlers{std::move(onValue), std::move(onReason)};
    if (isPending())
        _state->waiting.push_back(std::move(handlers));
    else
        _state->run(handlers);
}

void AnyPromise::settleWithValue(std::any value) const {
    // The status must change before the handlers run, so that one which attaches another handler
    // has it run at once instead of queued.
    _state->status = State::Status::Fulfilled;
    _state->value = std::move(value);
    _state->reason = {};
    runHandlers();
}

void AnyPromise::settleWithReason(Value reason) const {
    _state->status = State::Status::Rejected;
    _state->value.reset();
    _state->reason = std::move(reason);
    runHandlers();
}

void AnyPromise::runHandlers() const {
    // Holds the state alive in case a handler destroys the last promise that refers to it.
    const std::shared_ptr<State> state = _state;
    // The queue is emptied first, so a handler that settles the promise again does not run the
    // same handlers twice. Those still to come in this loop then get the newer outcome.
    for (const State::Handlers& handlers : std::exchange(state->waiting, {}))
        state->run(handlers);
}

void AnyPromise::follow(const AnyPromise& leader) const {
    leader.attach([self = *this](const std::any& value) { self.settleWithValue(value); },
                  [self = *this](const Value& reason) { self.settleWithReason(reason); });
}

bool AnyPromise::claimOutcome() const {
    return !std::exchange(_state->claimed, true);
}

void AnyPromise::gather(const std::vector<AnyPromise>& inputs,
                        std::function<std::any(const std::vector<std::any>&)> combine) const {
    // No input would ever trigger the handlers below, so an empty list has to settle here.
    if (inputs.empty()) {
        settleWithValue(combine({}));
        return;
    }
    struct Progress {
        std::vector<std::any> values;
        std::size_t missing;
    };
    const auto progress = std::make_shared<Progress>(std::vector<std::any>(inputs.size()), inputs.size());
    for (std::size_t position = 0; position < inputs.size(); ++position) {
        inputs[position].attach(
            [self = *this, progress, position, combine](const std::any& value) {
                // Values are stored by position, not by arrival. If three inputs finish in the
                // order 2, 0, 1, `missing` goes 3, 2, 1, 0 and `combine` still sees them as 0, 1,
                // 2.
                progress->values[position] = value;
                if (--progress->missing == 0 && self.isPending())
                    self.settleWithValue(combine(progress->values));
            },
            [self = *this](const Value& reason) {
                if (self.isPending())
                    self.settleWithReason(reason);
            });
    }
}

Promise<> whenAll(const std::vector<AnyPromise>& promises) {
    // `All` needs one value type, so each input is mirrored by a `Promise<>` that drops its value
    // and passes on its rejection.
    std::vector<Promise<>> outcomes(promises.size());
    for (std::size_t position = 0; position < promises.size(); ++position) {
        const Promise<> outcome = outcomes[position];
        promises[position].whenSettled([outcome] { outcome.fulfill(); },
                                       [outcome](const Value& reason) { outcome.reject(reason); });
    }
    return Promise<>::All(outcomes).next([] {});
}

} // namespace veldrane
