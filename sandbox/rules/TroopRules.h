#pragma once

#include "sandbox/game/Rules.h"

namespace veldrane::sandbox {

/// What the player's idle troops eat an hour of the currency with that uid, as the client sums it.
double troopUpkeep(const Call& call, const Value& currency);
/// Of the player's troops fallen in a battle (unit id to count), as many as the hospital has beds for lie wounded
/// there; the rest are dead. Gives the wounded, by unit id.
Value woundFallen(Call& call, const Value& fallen);

} // namespace veldrane::sandbox
