#pragma once

#include <cstddef>

namespace veldrane::input {

/// The strata of the screen, from the bottom. Drawing goes up through them and input comes down.
enum class Layer { Scenes, Documents, DeveloperAlerts, Alerts };

inline constexpr std::size_t kLayerCount = 4;

} // namespace veldrane::input
