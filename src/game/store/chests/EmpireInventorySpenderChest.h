#pragma once

#include "base/NotBuilt.h"

/// The spender chests that wait in the inventory.
namespace veldrane::EmpireInventorySpenderChest {

/// Once a run: follows redemptions and schedule changes, and fetches the list.
inline void Initialize() {
    NOT_BUILT("EmpireInventorySpenderChest::Initialize");
}
/// Drops the list that was fetched.
inline void Invalidate() {
    NOT_BUILT("EmpireInventorySpenderChest::Invalidate");
}
inline void SyncPendingChests() {
    NOT_BUILT("EmpireInventorySpenderChest::SyncPendingChests");
}

} // namespace veldrane::EmpireInventorySpenderChest
