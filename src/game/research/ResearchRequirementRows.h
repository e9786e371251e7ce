#pragma once

namespace veldrane::ResearchRequirementRows {

/// Adds how the rows of research and of a full research queue look, for the player and for the alliance.
void Register();

} // namespace veldrane::ResearchRequirementRows
