#pragma once

#include "platform/app/Clock.h"

namespace veldrane {

/// The "now" with which the times in records are compared.
inline double serverTime() {
    return platform::Clock::GetInstance().getServerTime();
}

} // namespace veldrane
