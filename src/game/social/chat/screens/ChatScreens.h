#pragma once

/// The chat's documents: the tab bar, the input, a room's page, the pages of a tab without a room, the action menu,
/// and the HUD's chat bar.
namespace veldrane::ChatScreens {

void Register();

} // namespace veldrane::ChatScreens
