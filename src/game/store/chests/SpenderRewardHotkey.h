#pragma once

#include "base/NotBuilt.h"

/// The HUD's shortcut to the spender rewards.
namespace veldrane::SpenderRewardHotkey {

/// Whether the active scene allows it; it still stays away while a tutorial runs.
inline void setTopLevelVisibility(bool /*visible*/) {
    NOT_BUILT("SpenderRewardHotkey::setTopLevelVisibility");
}

} // namespace veldrane::SpenderRewardHotkey
