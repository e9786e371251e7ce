#pragma once

/// The screen on which marches are formed and sent, and the presets it offers.
namespace veldrane::FormationFeature {

void Register();

} // namespace veldrane::FormationFeature
