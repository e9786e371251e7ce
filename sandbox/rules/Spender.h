#pragma once

#include "sandbox/game/Rules.h"

namespace veldrane::sandbox {

/// Premium currency that the player bought: it fills the chest chain of the running spender schedule and the
/// inventory spender chests.
void countFavorBought(Call& call, double amount);
/// The inventory spender chests that the premium currency bought in this call unlocked, each once.
Value takeUnlockedInventoryChests(Call& call);

} // namespace veldrane::sandbox
