#pragma once

#include "platform/app/Clock.h"

namespace veldrane {

/// Seconds on the steady clock that frames and timers run on: for measuring how long something takes.
inline double systemTime() {
    return platform::Clock::GetInstance().getSystemTime();
}

} // namespace veldrane
