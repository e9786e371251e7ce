#pragma once

#include "sandbox/game/Rules.h"

namespace veldrane::sandbox::CityWall {

/// Sets the wall of the call's player on fire after its city has lost a battle, or keeps a fire burning longer.
void catchFire(Call& call);

} // namespace veldrane::sandbox::CityWall
