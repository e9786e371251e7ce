#pragma once

#include "framework/data/SyncedData.h"

namespace veldrane {

/// How many of one dungeon consumable (a potion) the hero carries, keyed by the item's id.
class DungeonConsumable final : public SyncedRecord<DungeonConsumable> {
public:
    int itemId() const { return keyInteger(0); }
    int count() const { return integer("count"_k); }

    /// 0 without a record.
    static int getManaPotionCount();
};

} // namespace veldrane
