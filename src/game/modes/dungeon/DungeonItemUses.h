#pragma once

namespace veldrane::DungeonItemUses {

/// Adds the use of the dungeon's boost potions.
void Register();

} // namespace veldrane::DungeonItemUses
