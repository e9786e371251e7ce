#pragma once

/// The HUD's shortcut to the player's armies.
namespace veldrane::MarchesHotKey {

inline constexpr const char* kDocument = "army_selector_button.rml";

/// Allowed by the active scene; shows while the player owns an army. Before the game has fully started it waits.
void show();
/// Closes the shortcut and stops listening.
void hide();
void cleanup();
/// Shows the loaded shortcut while the player owns an army, and hides it otherwise.
void updateMarchesBtn();

} // namespace veldrane::MarchesHotKey
