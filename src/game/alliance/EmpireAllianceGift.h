#pragma once

#include "base/NotBuilt.h"

/// The gifts that the player's alliance has sent the player.
namespace veldrane::EmpireAllianceGift {

/// Forgets every alliance gift.
inline void ClearAll() {
    NOT_BUILT("EmpireAllianceGift::ClearAll");
}

} // namespace veldrane::EmpireAllianceGift
