#pragma once

namespace veldrane::CityRequirementChecks {

/// Adds the checks of buildings, tile expansions, troops and hero bonuses in the current city.
void Register();

} // namespace veldrane::CityRequirementChecks
