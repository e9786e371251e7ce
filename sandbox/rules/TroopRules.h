#pragma once

#include "sandbox/game/Rules.h"

namespace veldrane::sandbox {

/// What the player's idle troops eat an hour of the currency with that uid, as the client sums it.
double troopUpkeep(const Call& call, const Value& currency);

} // namespace veldrane::sandbox
