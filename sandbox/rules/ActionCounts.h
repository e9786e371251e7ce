#pragma once

#include "sandbox/game/Rules.h"

#include <string>

namespace veldrane::sandbox::ActionCounts {

/// Whether the player may do a rate-limited action now: actions left in the current window and no cooldown running.
/// A last action before the current window's start frees the whole limit and ends its cooldown.
bool canUse(const Call& call, const Value& action);

/// Counts one action in the current window.
void count(Call& call, const Value& action);

} // namespace veldrane::sandbox::ActionCounts
