#pragma once

/// The screens of the player's marches outside the formation: the hot key and the tables of incoming marches.
namespace veldrane::MarchScreens {

void Register();

} // namespace veldrane::MarchScreens
