#pragma once

#include "game/city/timers/CityTimerBase.h"

namespace veldrane::CityTimerManager {

/// In the bar's order, without the placeholders.
inline std::vector<Ref<CityTimerBase>> GetActiveTimers() {
    NOT_BUILT("CityTimerManager::GetActiveTimers");
    return {};
}

} // namespace veldrane::CityTimerManager
