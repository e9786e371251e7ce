#pragma once

namespace veldrane {

class RenderBuildingBase;

/// Locks or unlocks the graveyard, if the city shows one.
void updateGraveyard();
/// Shows the state of the deposits; without a building, on the city's treasury if it shows one.
void updateTreasury(RenderBuildingBase* building = nullptr);

} // namespace veldrane
