#pragma once

#include "base/NotBuilt.h"

#include <optional>

/// The group of alliances that the player's alliance belongs to.
namespace veldrane::AllianceGroup {

/// The id of the player's current group; absent outside a group.
inline std::optional<int> currentGroupId() {
    NOT_BUILT("AllianceGroup::currentGroupId");
    return std::nullopt;
}

/// Forgets the player's group.
inline void ClearCurrent() {
    NOT_BUILT("AllianceGroup::ClearCurrent");
}

} // namespace veldrane::AllianceGroup
