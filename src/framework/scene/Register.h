#pragma once

namespace veldrane::Scenes {

/// Names the navigation scene, its top bar, the scene music and the audio stack view.
void Register();

} // namespace veldrane::Scenes
