#pragma once

#include "base/NotBuilt.h"

/// The HUD's shortcut to the casino's free spin.
namespace veldrane::CasinoHotKey {

/// Allowed by the active scene; shows while a free spin waits.
inline void show() {
    NOT_BUILT("CasinoHotKey::show");
}
/// Closes the shortcut, unless the casino is switched off.
inline void hide() {
    NOT_BUILT("CasinoHotKey::hide");
}

} // namespace veldrane::CasinoHotKey
