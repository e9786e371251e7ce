#pragma once

#include "base/Value.h"
#include "game/app/accounts/AccountSwitchHooks.h"

#include <functional>
#include <string>
#include <string_view>

/// What the features know and hold of the game's start, which the shell runs: whether it has finished, the login's
/// answer, and the keys that keep the splash up.
namespace veldrane::AppStartupManager {

/// Posted once, after the splash has closed.
inline constexpr std::string_view GAME_FULLY_STARTED_NOTIFICATION = kGameFullyStartedNotification;

bool getGameFullyStarted();
/// Absent until the login has been answered, which is before any controller starts.
const Value& getLoginResponse();

/// Keeps the splash up until the key is released.
void AddFinishUpdateKey(const std::string& key);
/// Releases the key, if it is held. The last one lets a start that is otherwise done finish.
void TryFinishUpdate(const std::string& key);

/// For the shell that runs the start.
namespace progress {
void setLoginResponse(const Value& response);
/// Whether any key still keeps the splash up.
bool isHeld();
/// Counts the game as started; false when it already was.
bool markFullyStarted();
/// Called whenever a key is released, to finish a start that waited for it.
void onRelease(std::function<void()> finish);
} // namespace progress

} // namespace veldrane::AppStartupManager
