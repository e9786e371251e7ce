#pragma once

#include "sandbox/game/Rules.h"

namespace veldrane::sandbox {

/// Takes time off the work in that slot. Refuses the call when there is none.
void speedUpBuilding(Call& call, int slot, double seconds);
/// Moves a building to another slot of its location, and whatever stands there to the first.
void swapBuildings(Call& call, int slot, int otherSlot);

} // namespace veldrane::sandbox
