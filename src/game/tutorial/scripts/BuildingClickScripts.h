#pragma once

/// The sequences of the building-tap steps: each points at one building, found by slot, uid, free slot, unlockable
/// plot or tag, and ends when the player taps it.
namespace veldrane::BuildingClickScripts {

void Register();

} // namespace veldrane::BuildingClickScripts
