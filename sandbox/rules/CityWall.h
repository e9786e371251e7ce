#pragma once

#include "sandbox/game/Rules.h"

namespace veldrane::sandbox::CityWall {

/// Whether the wall of the call's player burns now; a player without a wall has none burning.
bool isOnFire(const Call& call);

/// Sets the wall of the call's player on fire after its city has lost a battle, or keeps a fire burning longer.
void catchFire(Call& call);

} // namespace veldrane::sandbox::CityWall
