#pragma once

/// Remembers, for as long as the game is installed, that the player has dismissed the how-to-play hot key.
namespace veldrane::HowToPlayHotKeyController {

void markHowToPlayHotkeyAsHidden();
bool isHowToPlayHotKeyHidden();

} // namespace veldrane::HowToPlayHotKeyController
