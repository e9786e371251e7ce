#pragma once

#include "platform/app/ZRTimer.h"

#include <vector>

namespace veldrane::TimerV3Util {

/// Shows a view's first text for 1 and its second for 2.
using SetText = std::function<void(int cycle)>;

/// Switches all the views together every four seconds, first to their second text. The caller cancels the timer.
[[nodiscard]] Ref<ZRTimer> ScheduleCycle(std::vector<SetText> views);

} // namespace veldrane::TimerV3Util
