#pragma once

namespace veldrane {

/// After a building-move purchase: the city scene records the two slots and lets go of both buildings.
void reinitializeCityBuildingForEdit();
/// After a failed one: it forgets them.
void clearCityBuildingForEdit();

} // namespace veldrane
