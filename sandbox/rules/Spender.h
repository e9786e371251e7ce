#pragma once

#include "sandbox/game/Rules.h"

namespace veldrane::sandbox {

/// Premium currency that the player bought: it fills the chest chain of the running spender schedule and the
/// inventory spender chests.
void countFavorBought(Call& call, double amount);

} // namespace veldrane::sandbox
