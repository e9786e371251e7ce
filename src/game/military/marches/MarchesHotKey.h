#pragma once

#include "base/NotBuilt.h"

/// The HUD's shortcut to the player's armies.
namespace veldrane::MarchesHotKey {

/// Allowed by the active scene; shows while the player owns an army.
inline void show() {
    NOT_BUILT("MarchesHotKey::show");
}
/// Closes the shortcut and stops listening.
inline void hide() {
    NOT_BUILT("MarchesHotKey::hide");
}

} // namespace veldrane::MarchesHotKey
