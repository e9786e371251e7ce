#pragma once

namespace veldrane::AllianceItemUses {

/// Adds the uses of the items that act on the player's alliance.
void Register();

} // namespace veldrane::AllianceItemUses
