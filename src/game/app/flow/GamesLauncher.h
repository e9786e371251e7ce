#pragma once

#include "base/Markup.h"

#include <string_view>

/// The page of a build whose deployment is "launcher": it lists the games of the configuration's `games` (code to
/// title) and starts the one picked, as if the build had been made for it.
namespace veldrane::GamesLauncher {

inline constexpr std::string_view kDocument = "games_launcher.rml";

/// Its controller and the global `loadGame`. Before the launch.
void Register();
/// One entry of the list, which calls `loadGame` with the code when clicked.
Markup addGame(std::string_view gameCode, std::string_view gameTitle);
/// Starts that game in place of the launcher.
void loadGame(const std::string& game);

} // namespace veldrane::GamesLauncher
