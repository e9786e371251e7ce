/*
 * Declares the one call that sets up the building views.
 */
#pragma once

namespace veldrane::BuildingRendering {

void Register();

} // namespace veldrane::BuildingRendering
