#pragma once

#include "framework/data/SyncedData.h"

namespace veldrane {

/// An extra plot that the player has unlocked, keyed by city id and slot id.
class ExtraBuildingSlot final : public SyncedRecord<ExtraBuildingSlot> {
public:
    /// Only regular plots count towards a location's maximum.
    static constexpr int TYPE_REGULAR = 0;
    static constexpr int TYPE_SPECIAL = 1;

    static int GetMaxExtraSlots(std::string_view slotLocation);
    static int GetUnlockedCount(std::string_view location);
    /// The items that unlock the plot; nothing when it cannot be unlocked now.
    static std::optional<CountMap> GetNextUnlockReqs(int slot_id);
    static void UnlockSlotWith(int slot_id, int item_id, double count);

    int city_id() const { return keyInteger(0); }
    int slot_id() const { return keyInteger(1); }
    int type() const { return integer("type"_k); }
};

} // namespace veldrane
