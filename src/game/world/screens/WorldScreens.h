#pragma once

/// The world map's popups: the empty tile's, the march's, the zoom focus icon, and those that the sample lacks.
namespace veldrane::WorldScreens {

void Register();

} // namespace veldrane::WorldScreens
