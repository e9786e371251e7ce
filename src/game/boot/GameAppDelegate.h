#pragma once

#include "base/NotBuilt.h"

/// What the game adds to the application delegate once it runs.
namespace veldrane::GameAppDelegate {

/// The how-to-play icon of the heads-up display.
inline void showHowToPlay() {
    NOT_BUILT("GameAppDelegate::showHowToPlay");
}
inline void hideHowToPlay() {
    NOT_BUILT("GameAppDelegate::hideHowToPlay");
}

} // namespace veldrane::GameAppDelegate
