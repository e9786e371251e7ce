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
/// The kinds of incoming march that the watchtower warns of.
inline constexpr int ATTACK_MARCH = 1;

/// The warning display of incoming marches, where the active scene allows it.
inline void show() {
    NOT_BUILT("Watchtower::show");
}
/// The same; `force` shows it over any scene.
inline void show(bool /*force*/) {
    NOT_BUILT("Watchtower::show");
}
/// Plays the warning of a march of that kind on the player's city.
inline void StartEffectsForMarch(int /*kind*/) {
    NOT_BUILT("Watchtower::StartEffectsForMarch");
}
inline void hide() {
    NOT_BUILT("Watchtower::hide");
}
/// The watchtower building has changed.
inline void ChangeWatchtower() {
    NOT_BUILT("Watchtower::ChangeWatchtower");
}

} // namespace veldrane::Watchtower
