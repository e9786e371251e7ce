#pragma once

#include "base/NotBuilt.h"
#include "framework/data/SyncedData.h"

/// Warnings of incoming marches.
namespace veldrane::Watchtower {

/// The most pressing march against that city; empty when there is none.
inline Ref<SyncedData> PriorityMarchForCity(int /*cityId*/) {
    NOT_BUILT("Watchtower::PriorityMarchForCity");
    return {};
}

inline void ClearEffects() {
    NOT_BUILT("Watchtower::ClearEffects");
}
/// The warning display of incoming marches, where the active scene allows it.
inline void show() {
    NOT_BUILT("Watchtower::show");
}
inline void hide() {
    NOT_BUILT("Watchtower::hide");
}
/// The watchtower building has changed.
inline void ChangeWatchtower() {
    NOT_BUILT("Watchtower::ChangeWatchtower");
}

} // namespace veldrane::Watchtower
