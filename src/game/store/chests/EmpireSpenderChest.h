#pragma once

#include "base/NotBuilt.h"
#include "framework/net/NetController.h"

/// The chests that spending earns.
namespace veldrane::EmpireSpenderChest {

inline bool IsAnyAvailable() {
    NOT_BUILT("EmpireSpenderChest::IsAnyAvailable");
    return false;
}

/// And not yet redeemed.
inline bool IsAnyUnlocked() {
    NOT_BUILT("EmpireSpenderChest::IsAnyUnlocked");
    return false;
}

/// Calls back after an error too.
inline void RequestNewSynch(const std::function<void()>& callback) {
    NetController::GetInstance().netRequest({.controller = "spender_chest",
                                             .action = "sync_new_spender_chest",
                                             .callback = [callback](const Value&) { callback(); },
                                             ._onError = [callback](const NetError&) { callback(); },
                                             ._noqueue = true});
}

/// Asks the server to bring the chests' schedule and streak up to date.
inline void AutoNewSynch() {
    NOT_BUILT("EmpireSpenderChest::AutoNewSynch");
}

} // namespace veldrane::EmpireSpenderChest
