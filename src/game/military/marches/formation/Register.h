#pragma once

/// The screen on which marches are formed and sent.
namespace veldrane::FormationFeature {

void Register();

} // namespace veldrane::FormationFeature
