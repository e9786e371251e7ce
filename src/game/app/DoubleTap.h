#pragma once

#include <functional>
#include <string>

namespace veldrane {

namespace GameUtils {
inline constexpr double DOUBLE_TAP_INTERVAL = 0.3;
/// For callers that tell a long press.
inline constexpr double LONG_PRESS_INTERVAL = 2.0;
} // namespace GameUtils

/// Reports a tap on the thing of that id. A second one within the interval runs `onDouble` at once; otherwise
/// `onSingle` runs when the interval is over, unless a first tap on anything else came meanwhile. That one loses its
/// single tap, yet its first tap still pairs with a second within the interval.
void doubletap(const std::string& id, std::function<void()> onSingle, const std::function<void()>& onDouble);

} // namespace veldrane
