#pragma once

/// Asks the server for the buildings that come free with a slot once its feature is on.
namespace veldrane::DynamicBuilding {

/// Asks for those that are due, and for the others as their features come on.
void CheckDynamicBuildings();
void RemoveDynamicBuildingsActivateListeners();

} // namespace veldrane::DynamicBuilding
