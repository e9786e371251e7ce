#pragma once

#include "sandbox/game/Rules.h"

#include <string_view>

namespace veldrane::sandbox {

/// Takes time off the work in that slot. Refuses the call when there is none.
void speedUpBuilding(Call& call, int slot, double seconds);
/// Moves a building to another slot of its location, and whatever stands there to the first.
void swapBuildings(Call& call, int slot, int otherSlot);
/// The highest level among the city's buildings of that uid, as a requirement counts it: a building still in its
/// first construction does not stand yet, while one being upgraded counts at the level it has. 0 when none stands or
/// no building has that uid.
int highestBuiltLevel(const Call& call, std::string_view uid);

} // namespace veldrane::sandbox
