#pragma once

/// The HUD's bouncing shortcut to the prize cave's free attack.
namespace veldrane::PrizeCaveHotKey {

inline constexpr const char* kDocument = "v_prize_cave_shortcut.rml";
inline constexpr const char* kView = "prize_cave_shortcut";

/// Loads the shortcut when the active scene allows it, once the game has fully started.
void show();
/// Closes the shortcut.
void hide();
void cleanup();
/// Shows the loaded shortcut while a free attack waits and the casino offers no free play.
void update();

} // namespace veldrane::PrizeCaveHotKey
