#pragma once

namespace veldrane::AllianceRequirementChecks {

/// Adds the checks of the alliance's research: its levels, and the items and currencies donated to it.
void Register();

} // namespace veldrane::AllianceRequirementChecks
