#pragma once

/// The game's kinds of loading screen.
namespace veldrane::LoadingScreenConfigs {

/// Installs them, with the base view as the default, and registers the loading documents.
void Install();

} // namespace veldrane::LoadingScreenConfigs
