#pragma once

namespace veldrane::Scenes {

/// Names the navigation scene, its top bar and the scene music, and starts the audio stack view. Call it before
/// `SceneManager::initializeManagedScenes`.
void Register();

} // namespace veldrane::Scenes
