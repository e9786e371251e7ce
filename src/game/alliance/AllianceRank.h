#pragma once

#include "base/NotBuilt.h"

namespace veldrane::AllianceRank {

/// The permission to edit the alliance's name and tag.
inline constexpr int ALLIANCERANK_EDIT_NAME_TAG = 0x80;
inline constexpr int kHighestRank = 5;

/// The lowest rank that has the permission; the highest rank when none has.
inline int getRequiredRank(int /*permission*/) {
    NOT_BUILT("AllianceRank::getRequiredRank");
    return kHighestRank;
}

} // namespace veldrane::AllianceRank
