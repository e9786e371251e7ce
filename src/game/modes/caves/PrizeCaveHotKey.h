#pragma once

#include "base/NotBuilt.h"

/// The HUD's shortcut to the prize cave.
namespace veldrane::PrizeCaveHotKey {

/// Allowed by the active scene; shows while a free attack waits.
inline void show() {
    NOT_BUILT("PrizeCaveHotKey::show");
}
/// Closes the shortcut.
inline void hide() {
    NOT_BUILT("PrizeCaveHotKey::hide");
}

} // namespace veldrane::PrizeCaveHotKey
