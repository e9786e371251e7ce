#pragma once

#include "base/Markup.h"
#include "base/Value.h"

#include <utility>

namespace veldrane {

namespace detail {

template <class T> struct ScriptArgument {
    static decltype(auto) From(const Value& value) {
        if constexpr (std::is_same_v<T, Value>)
            return Value(value);
        else if constexpr (std::is_same_v<T, bool>)
            return value.truthy();
        else if constexpr (std::is_floating_point_v<T>)
            return value.number();
        else if constexpr (std::is_same_v<T, std::int64_t>)
            return value.integer64();
        else if constexpr (std::is_integral_v<T> || std::is_enum_v<T>)
            return static_cast<T>(value.integer());
        else if constexpr (std::is_same_v<T, std::string> || std::is_same_v<T, std::string_view>)
            return value.text();
        else if constexpr (std::is_same_v<T, Markup>)
            return Markup::fromValue(value);
        else
            return *value.as<T>();
    }
};

template <class T> struct ScriptArgument<Ref<T>> {
    static Ref<T> From(const Value& value) { return value.as<T>(); }
};

template <class T> struct ScriptArgument<const T*> {
    static const T* From(const Value& value) { return value.as<T>().get(); }
};

template <class T> struct ScriptArgument<std::optional<T>> {
    static std::optional<T> From(const Value& value) {
        return value.isAbsent() ? std::nullopt : std::optional<T>(ScriptArgument<T>::From(value));
    }
};

template <class T> Value scriptResult(const T& result) {
    if constexpr (std::is_same_v<T, Markup>)
        return result.toValue();
    else if constexpr (std::is_enum_v<T> || std::is_convertible_v<T, Value>)
        return formatArgument(result);
    else
        return Value::listOf(result);
}

template <class... Params> struct ScriptSignature {
    template <class F, std::size_t... Index>
    static Value Call(F& function, [[maybe_unused]] Arguments arguments, std::index_sequence<Index...>) {
        const auto call = [&]() -> decltype(auto) {
            return function(ScriptArgument<std::remove_cvref_t<Params>>::From(arguments[Index])...);
        };
        if constexpr (std::is_void_v<decltype(call())>)
            return call(), Value();
        else
            return scriptResult(call());
    }

    template <class F> static Value Wrap(F function) {
        return Value::function([function = std::move(function)](Arguments arguments) mutable {
            return Call(function, arguments, std::index_sequence_for<Params...>());
        });
    }
};

template <class R, class... Params> ScriptSignature<Params...> signatureOf(R (*)(Params...));
template <class R, class C, class... Params> ScriptSignature<Params...> signatureOf(R (C::*)(Params...));
template <class R, class C, class... Params> ScriptSignature<Params...> signatureOf(R (C::*)(Params...) const);
template <class F> auto signatureOf(const F&) -> decltype(signatureOf(&F::operator()));

} // namespace detail

/// Makes a typed function callable from markup: `scriptFunction([](int slot, std::string uid) { ... })`.
///
/// A parameter may be a `Value`, a flag, a number, an enum, a text, `Markup`, an `optional` of those, or an object by
/// `Ref`, const pointer or reference. A missing argument reads as false, 0 or empty; for a reference it is an error.
template <class F> Value scriptFunction(F function) {
    if constexpr (std::is_invocable_v<F&, Arguments>)
        return Value::function(std::move(function));
    else
        return decltype(detail::signatureOf(function))::Wrap(std::move(function));
}

/// The callback as a function, or absent when it is empty, so that a reader can tell "no callback" by `isFunction()`.
template <class F> Value functionOrAbsent(F callback) {
    return callback ? Value::function(std::move(callback)) : Value();
}

/// A function through `scriptFunction`; anything else as the `Value` that it is.
template <class T> Value scriptValue(T content) {
    if constexpr (!std::is_same_v<T, Value> && requires { detail::signatureOf(content); })
        return scriptFunction(std::move(content));
    else
        return detail::scriptResult(content);
}

} // namespace veldrane
