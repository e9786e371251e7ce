#pragma once

#include "base/Value.h"
#include "game/app/accounts/AccountSwitchHooks.h"

#include <string>
#include <string_view>

/// The game's own start, from the hand-over to the moment when the splash goes.
namespace veldrane::AppStartupManager {

/// Posted once, after the splash has closed.
inline constexpr std::string_view GAME_FULLY_STARTED_NOTIFICATION = kGameFullyStartedNotification;

/// Registers the features, logs in, fetches the player's records, starts the controllers and shows the first scene. A
/// failure stays on the splash. `AppSessionData` has to be filled.
void Start();
bool getGameFullyStarted();
/// Absent until the login has been answered, which is before any controller starts.
const Value& getLoginResponse();

/// Keeps the splash up until the key is released.
void AddFinishUpdateKey(const std::string& key);
/// Releases the key, if it is held. The last one lets a start that is otherwise done finish.
void TryFinishUpdate(const std::string& key);

} // namespace veldrane::AppStartupManager
