#pragma once

#include "framework/data/StaticData.h"

namespace veldrane {

/// A chest that a dungeon room holds or a monster drops; its `image` is the animation of its opening.
class DungeonChestType final : public StaticRecord<DungeonChestType> {};

} // namespace veldrane
