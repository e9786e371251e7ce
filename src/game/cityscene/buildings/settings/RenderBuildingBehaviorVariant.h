#pragma once

#include "game/cityscene/buildings/RenderBuildingBase.h"

/// What this game adds to the behaviours of special buildings.
namespace veldrane::RenderBuildingBehaviorVariant {

using Behavior = RenderBuildingBase::Behavior;

inline void updateGraveyardVariant(RenderBuildingBase& /*graveyard*/, bool /*locked*/) {}
inline void updateBannerActive(RenderBuildingBase&) {}
inline void updateWallColor(RenderBuildingBase&) {}
inline Behavior createHospitalCallback(Behavior behavior, RenderBuildingBase& /*hospital*/) {
    return behavior;
}

bool isSalvagingTraps();
/// Without a building, for the city's treasury if it shows one.
void updateTreasuryVariant(RenderBuildingBase* building);
/// The behaviour that takes the place of the usual one, or null.
Behavior updateDynamicBehaviorCallbacksVariant(std::string_view uid);

} // namespace veldrane::RenderBuildingBehaviorVariant
