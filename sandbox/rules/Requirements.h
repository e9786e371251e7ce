#pragma once

#include "sandbox/game/Rules.h"

#include <optional>
#include <string_view>

namespace veldrane::sandbox {

/// How much the player holds of a requirement on the first hero's level ("hero_level": that level), one that names
/// heroes of a level ("req_heroes_level?level=10": how many heroes have reached it), a kind of hero (that hero's
/// level), a bonus (the player's total of it; 0 for one that depends on what it is applied to), a beast's or the
/// player's skill (its learned level), or the wall that must not burn (1 while it does not, 0 while it does). Nothing
/// for a requirement of any other kind.
std::optional<double> heldForRequirement(const Call& call, std::string_view uid);

} // namespace veldrane::sandbox
