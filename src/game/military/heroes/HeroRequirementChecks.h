#pragma once

namespace veldrane::HeroRequirementChecks {

/// Adds the checks of the heroes' levels and spent skill points.
void Register();

} // namespace veldrane::HeroRequirementChecks
