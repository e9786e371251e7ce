#pragma once

#include <string_view>

namespace veldrane::DeveloperScreens {

inline constexpr std::string_view kConsole = "debug_console.rml";
inline constexpr std::string_view kMenu = "debug_menu.rml";
inline constexpr std::string_view kLogViewer = "logs.rml";

/// Opens the console, or closes it when it is open.
void ToggleConsole();
void OpenMenu();
/// Loads the log viewer into the scene manager's UI context and shows it. False when it does not load.
bool ShowLogViewer();

void Register();

} // namespace veldrane::DeveloperScreens
