#pragma once

#include "framework/data/SyncedData.h"

namespace veldrane {

/// A hero who defends the wall from one of its hero slots.
class UserCityWallSlot final : public SyncedRecord<UserCityWallSlot> {
public:
    int hero_slot_id() const { return integer("hero_slot_id"_k); }
    int hero_id() const { return integer("hero_id"_k); }

    /// The id of the hero in that slot of the wall, or 0 when it stands empty.
    static int HeroIn(int slotId);
    /// Slot id to hero id of every slot that holds a hero.
    static std::map<int, int> HeroesBySlot();
};

} // namespace veldrane
