#pragma once

#include "base/Log.h"

#include <string_view>

namespace veldrane {

/// Logs at critical level when the condition fails, and returns whether it held. Never throws.
template <class Condition, class... Params>
bool safe_assert(const Condition& didSucceed, std::string_view format = "assertion failed!", const Params&... params) {
    const bool held = static_cast<bool>(didSucceed);
    if (!held)
        log::critical(format, params...);
    return held;
}

/// Logs the message, if there is one, at critical level. Never throws.
inline void safe_error(std::string_view message) {
    if (!message.empty())
        log::critical("%s", message);
}

} // namespace veldrane
