#pragma once

namespace veldrane::BuildingRequirementRows {

/// Adds how the row of a building level looks: it leads to the building.
void Register();

} // namespace veldrane::BuildingRequirementRows
