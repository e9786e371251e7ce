#pragma once

namespace veldrane::TeleportItemUses {

/// Adds the uses of the items that move the city or bind it to a realm.
void Register();

} // namespace veldrane::TeleportItemUses
