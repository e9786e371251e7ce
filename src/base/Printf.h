#pragma once

#include "base/Value.h"

#include <span>
#include <string>
#include <string_view>
#include <type_traits>

namespace veldrane {

/// What a format argument becomes: enumerations their number, a `char` its text, all else a Value.
template <class T> Value formatArgument(const T& argument) {
    if constexpr (std::is_enum_v<T>)
        return static_cast<long long>(argument);
    else if constexpr (std::is_same_v<T, char>)
        return std::string_view(&argument, 1);
    else
        return argument;
}

std::string formatValues(std::string_view format, Arguments arguments);

/// A printf that is safe with any format and any arguments: `%s` takes every kind, `%d`, `%x`, `%f`, `%g` and `%e`
/// take numbers, and a missing argument is "nil". For formats fixed in the code, fmt::format is as good.
template <class... Params> std::string formatText(std::string_view format, const Params&... params) {
    const Value values[] = {formatArgument(params)..., Value()};
    return formatValues(format, std::span(values, sizeof...(Params)));
}

} // namespace veldrane
