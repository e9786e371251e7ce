#pragma once

#include "game/app/StartupProgress.h"

/// The game's own start, from the hand-over to the moment when the splash goes. What the features may know of it is
/// in `StartupProgress.h`.
namespace veldrane::AppStartupManager {

/// Registers the features, logs in, fetches the player's records, starts the controllers and shows the first scene. A
/// failure stays on the splash. `AppSessionData` has to be filled.
void Start();

} // namespace veldrane::AppStartupManager
