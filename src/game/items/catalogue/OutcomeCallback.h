#pragma once

#include "base/Value.h"

namespace veldrane {

/// Hears how a use or a purchase ended. It takes the payload or nothing, and calling an absent one does nothing.
class OutcomeCallback {
public:
    OutcomeCallback() = default;
    template <class F>
        requires(!std::same_as<F, OutcomeCallback> && !std::same_as<F, Value> &&
                 (std::is_invocable_v<F&, const Value&> || std::is_invocable_v<F&>))
    OutcomeCallback(F function) {
        if constexpr (std::is_invocable_v<F&, const Value&>)
            _function = std::move(function);
        else if (std::function<void()> plain = std::move(function))
            _function = [plain](const Value&) { plain(); };
    }

    /// Absent unless the value is a function.
    static OutcomeCallback FromValue(const Value& function) {
        return function.isFunction() ? OutcomeCallback([function](const Value& payload) { function(payload); })
                                     : OutcomeCallback();
    }
    Value toValue() const {
        return _function ? Value::function([function = _function](Arguments given) { function(given[0]); }) : Value();
    }

    explicit operator bool() const { return bool(_function); }
    void operator()(const Value& payload = {}) const {
        if (_function)
            _function(payload);
    }

private:
    std::function<void(const Value&)> _function;
};

} // namespace veldrane
