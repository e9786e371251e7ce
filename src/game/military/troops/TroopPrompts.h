#pragma once

#include "base/NotBuilt.h"
#include "game/military/troops/TroopOrders.h"

namespace veldrane::HospitalUtils {

/// Asks whether to cancel the order.
inline void ShowCancel(const Ref<SyncedHealing>&) {
    NOT_BUILT("HospitalUtils::ShowCancel");
}

} // namespace veldrane::HospitalUtils

namespace veldrane::TroopCommons {

inline void ShowCancel(const Ref<SyncedTraining>&) {
    NOT_BUILT("TroopCommons::ShowCancel");
}

} // namespace veldrane::TroopCommons
