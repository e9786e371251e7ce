#pragma once

namespace veldrane::CityRequirementChecks {

/// Adds the checks of buildings, tile expansions, troops, hero bonuses and the wall in the current city.
void Register();

} // namespace veldrane::CityRequirementChecks
