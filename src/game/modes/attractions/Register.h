#pragma once

namespace veldrane::AttractionsFeature {

/// The casino, the minigame gate, treasure maps and fishing.
void Register();

} // namespace veldrane::AttractionsFeature
