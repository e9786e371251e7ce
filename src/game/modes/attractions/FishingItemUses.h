#pragma once

namespace veldrane::FishingItemUses {

/// Adds the use of the items that give fishing experience.
void Register();

} // namespace veldrane::FishingItemUses
