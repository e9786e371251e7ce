#pragma once

#include "sandbox/game/Rules.h"

namespace veldrane::sandbox {

/// Takes that many seconds off a running research, which ends at once when they cover the rest.
void speedUpResearch(Call& call, int researchId, double seconds);
bool isAnyResearchRunning(const Call& call);
/// The level of that research that the player has completed, without the one that runs.
int completedResearchLevel(const Call& call, int researchId);
/// Completes the levels of an idle research up to that level, as a bundle grants them; it never lowers one.
void raiseResearchTo(Call& call, int researchId, int level);

} // namespace veldrane::sandbox
