#pragma once

#include "base/Ref.h"

#include <string_view>

namespace veldrane {

class RenderBuildingBase;

/// What the city scene shows in the first slot of that location, if anything.
Ref<RenderBuildingBase> findRenderBuilding(std::string_view location);

/// Locks or unlocks the graveyard, if the city shows one.
void updateGraveyard();
/// Shows the state of the deposits; without a building, on the city's treasury if it shows one.
void updateTreasury(RenderBuildingBase* building = nullptr);

} // namespace veldrane
