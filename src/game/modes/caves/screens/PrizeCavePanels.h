#pragma once

/// The cave scene's own documents: the top panel, the attack panel, the chest popup, the chest wall and the notices
/// that take the player out of the cave or into a new theme.
namespace veldrane::PrizeCavePanels {

void Register();

} // namespace veldrane::PrizeCavePanels
