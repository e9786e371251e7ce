#pragma once

namespace veldrane::CraftRequirementChecks {

/// Adds the checks of gear, materials and crafting parts.
void Register();

} // namespace veldrane::CraftRequirementChecks
