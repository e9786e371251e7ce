#pragma once

#include "base/Value.h"

#include <any>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

namespace veldrane {

/// A promise whose value is of no interest. Every `Promise<T>` converts to it; copies share one state.
class AnyPromise {
public:
    bool isPending() const;
    bool isFulfilled() const;
    bool isRejected() const;
    /// Absent unless rejected.
    const Value& reason() const;

    /// Runs one of the two when the promise settles, or now if it has. Either may be empty.
    void whenSettled(std::function<void()> onFulfilled, std::function<void(const Value& reason)> onRejected) const;

    friend bool operator==(const AnyPromise&, const AnyPromise&) = default;

protected:
    using OnValue = std::function<void(const std::any&)>;
    using OnReason = std::function<void(const Value&)>;

    AnyPromise();

    const std::any& anyValue() const;
    void attach(OnValue onValue, OnReason onReason) const;
    void settleWithValue(std::any value) const;
    void settleWithReason(Value reason) const;
    void follow(const AnyPromise& leader) const;
    /// True for the first caller only.
    bool claimOutcome() const;
    /// Rejects with the first rejection among `inputs`, or else fulfils with what `combine` makes of their values.
    void gather(const std::vector<AnyPromise>& inputs,
                std::function<std::any(const std::vector<std::any>&)> combine) const;

private:
    struct State;
    void runHandlers() const;

    std::shared_ptr<State> _state;
};

template <class T = Value> class Promise;

namespace detail {

/// Calls a promise handler, which may leave out its parameter.
template <class Handler, class Argument> auto callHandler(Handler& handler, const Argument& argument) {
    if constexpr (std::is_invocable_v<Handler&, const Argument&>)
        return handler(argument);
    else
        return handler();
}

template <class Result> struct PromiseFor : std::type_identity<Promise<Result>> {};
template <class T> struct PromiseFor<Promise<T>> : std::type_identity<Promise<T>> {};
template <> struct PromiseFor<void> : std::type_identity<Promise<>> {};

} // namespace detail

/// The result of something that finishes later: fulfilled with a `T`, or rejected with a reason.
///
/// Handlers run inside the call that settles the promise, in the order attached, or inside `next` if it has settled
/// already. What they throw leaves that call and is not made a rejection. A handler may ignore its parameter, and
/// may return a value, a promise to follow, or nothing. `Promise<>` also serves where there is no value to give.
template <class T> class Promise : public AnyPromise {
public:
    /// The executor's first function: takes the value, or a promise to follow.
    class Resolver;
    using Rejecter = std::function<void(Value reason)>;

    /// Pending until its owner calls `fulfill` or `reject`.
    Promise() = default;

    /// Calls the executor at once. Only the first call of either of its two functions counts.
    explicit Promise(const std::function<void(Resolver resolve, Rejecter reject)>& executor) {
        executor(Resolver(*this), [self = *this](Value reason) {
            if (self.claimOutcome())
                self.reject(std::move(reason));
        });
    }

    static Promise Fulfill(T value = {}) { return Promise().fulfill(std::move(value)); }
    static Promise Fulfill(const Promise& leader) { return leader.next(nullptr); }
    static Promise Reject(Value reason = {}) { return Promise().reject(std::move(reason)); }

    /// The values in list order once all are there; the first rejection rejects.
    static Promise<std::vector<T>> All(const std::vector<Promise>& promises) {
        Promise<std::vector<T>> combined;
        combined.gather({promises.begin(), promises.end()}, [](const std::vector<std::any>& results) {
            std::vector<T> values;
            for (const std::any& result : results)
                values.push_back(std::any_cast<const T&>(result));
            return std::any(std::move(values));
        });
        return combined;
    }

    /// The list is taken by value, since a handler may change the caller's.
    static void FulfillAll(std::vector<Promise> promises, const T& value = {}) {
        for (const Promise& promise : promises)
            promise.fulfill(value);
    }

    static void RejectAll(std::vector<Promise> promises, const Value& reason = {}) {
        for (const Promise& promise : promises)
            promise.reject(reason);
    }

    /// These two replace an earlier outcome; handlers that have run are not run again.
    Promise fulfill(T value = {}) const {
        const Promise self = *this;
        self.settleWithValue(std::make_any<T>(std::move(value)));
        return self;
    }

    Promise reject(Value reason = {}) const {
        const Promise self = *this;
        self.settleWithReason(std::move(reason));
        return self;
    }

    /// Null unless fulfilled.
    const T* value() const { return std::any_cast<T>(&anyValue()); }

    /// A promise of the handler's result. Where a handler is `nullptr` the outcome passes on; a rejection handler
    /// that runs fulfils the new promise, with a default value if it returns none.
    template <class OnFulfilled, class OnRejected = std::nullptr_t>
    auto next(OnFulfilled onFulfilled, OnRejected onRejected = nullptr) const {
        const auto derived = derivedPromise<OnFulfilled>();
        attach(derived.template valueHandler<T>(std::move(onFulfilled)), derived.reasonHandler(std::move(onRejected)));
        return derived;
    }

    template <class OnRejected> Promise catch_(OnRejected onRejected) const {
        return next(nullptr, std::move(onRejected));
    }

private:
    template <class> friend class Promise;

    template <class Handler> static auto derivedPromise() {
        if constexpr (std::is_null_pointer_v<Handler>) {
            return Promise();
        } else {
            using Result = decltype(detail::callHandler(std::declval<Handler&>(), std::declval<const T&>()));
            return typename detail::PromiseFor<Result>::type();
        }
    }

    /// These two make the handlers that settle this promise from the outcome of the one before it in a chain.
    template <class Source, class Handler> OnValue valueHandler(Handler handler) const {
        if constexpr (std::is_null_pointer_v<Handler>)
            return [self = *this](const std::any& value) { self.settleWithValue(value); };
        else
            return [self = *this, handler = std::move(handler)](const std::any& value) mutable {
                self.resolveThrough(handler, std::any_cast<const Source&>(value));
            };
    }

    template <class Handler> OnReason reasonHandler(Handler handler) const {
        if constexpr (std::is_null_pointer_v<Handler>)
            return [self = *this](const Value& reason) { self.settleWithReason(reason); };
        else
            return [self = *this, handler = std::move(handler)](const Value& reason) mutable {
                self.resolveThrough(handler, reason);
            };
    }

    void resolve(T value) const { fulfill(std::move(value)); }
    void resolve(const Promise& leader) const { follow(leader); }

    template <class Handler, class Argument> void resolveThrough(Handler& handler, const Argument& argument) const {
        if constexpr (std::is_void_v<decltype(detail::callHandler(handler, argument))>) {
            detail::callHandler(handler, argument);
            fulfill();
        } else {
            resolve(detail::callHandler(handler, argument));
        }
    }
};

template <class T> class Promise<T>::Resolver {
public:
    explicit Resolver(Promise promise) : _promise(std::move(promise)) {}

    void operator()(T value = {}) const {
        if (_promise.claimOutcome())
            _promise.resolve(std::move(value));
    }

    void operator()(const Promise& leader) const {
        if (_promise.claimOutcome())
            _promise.resolve(leader);
    }

private:
    Promise _promise;
};

/// Fulfilled once all are, whatever their types; the first rejection rejects.
Promise<> whenAll(const std::vector<AnyPromise>& promises);

} // namespace veldrane
