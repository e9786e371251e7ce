#pragma once

/// The HUD's shortcut to the casino's free spin.
namespace veldrane::CasinoHotKey {

inline constexpr const char* kDocument = "v_cac_free_spin_gift.rml";
inline constexpr const char* kView = "cac_free_spin_gift";

/// Allowed by the active scene; shows while a free spin waits. Before the game has fully started it waits.
void show();
/// Closes the shortcut, unless the configuration switches the casino off.
void hide();
void cleanup();
/// Shows the loaded shortcut while a free spin waits, and hides it otherwise.
void updateFreeSpin();

} // namespace veldrane::CasinoHotKey
