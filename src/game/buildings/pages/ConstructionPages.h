#pragma once

namespace veldrane {

class BuildingBase;

/// The pages on which a building is built or upgraded.
namespace ConstructionPages {

void Register();
/// Whether the city holds as many of the kind as it may.
bool IsAtLimit(const BuildingBase& kind);

} // namespace ConstructionPages

} // namespace veldrane
