#pragma once

#include "framework/data/SyncedData.h"

namespace veldrane {

/// A piece of gear that the player owns, keyed by crafting slot.
class EmpireCraftItem final : public SyncedRecord<EmpireCraftItem> {
public:
    static constexpr int kMaxNumCraftingSlots = 256;

    /// The id of its recipe.
    int item_id() const { return integer("item_id"_k); }
    int quality() const { return integer("quality"_k); }
};

} // namespace veldrane
