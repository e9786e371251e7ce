#pragma once

#include <functional>
#include <string>
#include <vector>

/// Fills the prefab cache behind the splash, so that the first scenes open faster.
namespace veldrane::AppStartPrefabPreloader {

inline constexpr double TIMEOUT_SECONDS = 7;

/// Keeps the files that the content has. Throws ScriptError when called a second time.
void SetPrefabs(const std::vector<std::string>& files);

/// Calls back when all have loaded or the time is up, and at once if there is nothing to load. Starting again drops the
/// earlier continuation.
void Start(std::function<void()> continuation);
void cancelPreloading();
void cancelTimeout();

} // namespace veldrane::AppStartPrefabPreloader
