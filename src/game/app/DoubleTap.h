#pragma once

#include <functional>
#include <string>

namespace veldrane {

namespace GameUtils {
inline constexpr double DOUBLE_TAP_INTERVAL = 0.3;
}

/// Reports a tap on the thing of that id. A second one within the interval runs `onDouble` at once; otherwise
/// `onSingle` runs when the interval is over, unless something else has been tapped since.
void doubletap(const std::string& id, std::function<void()> onSingle, const std::function<void()>& onDouble);

} // namespace veldrane
