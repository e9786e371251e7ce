#pragma once

#include "sandbox/game/Rules.h"

namespace veldrane::sandbox {

/// Takes that many seconds off a running research, which ends at once when they cover the rest.
void speedUpResearch(Call& call, int researchId, double seconds);

} // namespace veldrane::sandbox
