#pragma once

#include "game/rules/requirements/RequirementResult.h"

namespace veldrane::ResearchRequirementRows {

/// Adds how the rows of research and of a full research queue look, for the player and for the alliance.
void Register();

/// A research level that asks for the first hero's level lists that need as the hero's level row, which tells the
/// player what is missing and leads to the experience that raises it. Rows of that uid have no look of their own.
void ShowHeroLevelNeed(RequirementResult& result);

} // namespace veldrane::ResearchRequirementRows
