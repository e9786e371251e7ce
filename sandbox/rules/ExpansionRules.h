#pragma once

#include "sandbox/game/Rules.h"

namespace veldrane::sandbox {

/// Moves the running work of one of the player's expansions that many seconds earlier, finishing it when it is due.
void speedUpExpansion(Call& call, int expansionId, double seconds);

} // namespace veldrane::sandbox
