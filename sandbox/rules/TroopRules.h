#pragma once

#include "sandbox/game/Rules.h"

namespace veldrane::sandbox {

/// Where the wall's traps are trained and mended.
inline constexpr int kWallLocation = 1;

/// What the player's idle troops eat an hour of the currency with that uid, as the client sums it.
double troopUpkeep(const Call& call, const Value& currency);
/// Of the player's troops fallen in a battle (unit id to count), as many as the hospital has beds for lie wounded
/// there; the rest are dead. Gives the wounded, by unit id.
Value woundFallen(Call& call, const Value& fallen);
/// That many troops of the unit with that uid join the player's city, idle; an unknown unit joins no one.
void joinCity(Call& call, const std::string& unitUid, double count);
/// Of the wall's traps fallen in a battle (unit id to count), every one lies damaged at the wall, where it waits to be
/// salvaged; the troops among the fallen are left to `woundFallen`.
void damageFallenTraps(Call& call, const Value& fallen);
/// Brings the end of the training at that location and building slot nearer by the seconds, finishing it when they
/// cover the rest; refuses where nothing trains.
void speedUpTraining(Call& call, int location, int slot, double seconds);
/// The same for the healing at that location (the hospital, or the wall for traps).
void speedUpHealing(Call& call, int location, double seconds);

} // namespace veldrane::sandbox
