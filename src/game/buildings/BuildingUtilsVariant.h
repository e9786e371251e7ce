#pragma once

/// This deployment's switches for buildings.
namespace veldrane::BuildingUtilsVariant {

/// Whether the client starts the productions that the server has not.
inline constexpr bool CHECK_PRODUCTION = false;
/// Whether an empty slot that takes only one kind shows a level plaque.
inline constexpr bool SHOW_BUILD_NEW_BUILDING = true;

} // namespace veldrane::BuildingUtilsVariant
