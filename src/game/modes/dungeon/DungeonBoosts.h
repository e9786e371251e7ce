#pragma once

#include "base/NotBuilt.h"
#include "framework/data/SyncedData.h"

namespace veldrane {

class FavorItem;

/// The boosts that run in the explorer dungeon.
class DungeonBoosts final : public SyncedRecord<DungeonBoosts> {
public:
    static Ref<DungeonBoosts> current() {
        NOT_BUILT("DungeonBoosts::current");
        return {};
    }

    /// The last boost's item, once there is no room for another.
    const FavorItem* getBoostItemToReplace() const {
        NOT_BUILT("DungeonBoosts::getBoostItemToReplace");
        return nullptr;
    }
};

} // namespace veldrane
