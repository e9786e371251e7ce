#pragma once

#include <string_view>

/// The one game-event icon of the heads-up display.
namespace veldrane::GameEventsHelper {

/// The HUD icon slot that the icon takes.
inline constexpr std::string_view kIconId = "GameEvents";

/// Shows the icon of the event that wins, while the active scene shows event buttons and no tutorial runs.
void ShowGameEventIcons();
void HideGameEventIcons();

} // namespace veldrane::GameEventsHelper
