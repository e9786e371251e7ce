#pragma once

#include "sandbox/game/Rules.h"

namespace veldrane::sandbox {

/// Whether the player's missile flight keeps the city from raising a peace shield, as the client weighs it by the
/// missile's kind: one that breaks shields or takes items does, one that strikes troops does unless its attack
/// profiles name computer-held cities alone, and one that hunts creatures does not.
bool isOffensiveMissile(const Call& call, const Value& flight);

} // namespace veldrane::sandbox
