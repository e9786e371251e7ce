#pragma once

namespace veldrane::CraftRequirementRows {

/// Adds how the rows of materials, crafting parts and gear look.
void Register();

} // namespace veldrane::CraftRequirementRows
