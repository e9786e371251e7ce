#pragma once

namespace veldrane::TroopRequirementRows {

/// Adds how the row of a troop looks: it leads to the place that trains it.
void Register();

} // namespace veldrane::TroopRequirementRows
