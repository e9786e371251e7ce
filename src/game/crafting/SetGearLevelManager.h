#pragma once

#include "base/NotBuilt.h"
#include "framework/data/StaticData.h"
#include "framework/net/NetController.h"

namespace veldrane::SetGearLevelManager {

enum State { STATE_MAXED = 1, STATE_ITEM_GATED = 2, STATE_UNLOCKED = 3 };

struct FormattedData {
    State state = STATE_UNLOCKED;
};

/// Nothing for a set that has no levels.
inline std::optional<FormattedData> GetFormattedData(const StaticData& /*gearSet*/) {
    NOT_BUILT("SetGearLevelManager::GetFormattedData");
    return {};
}

inline void ShowItemGatePopup(const FormattedData&, const StaticData& /*gearSet*/) {
    NOT_BUILT("SetGearLevelManager::ShowItemGatePopup");
}

inline void ShowMaxedPopup() {
    NOT_BUILT("SetGearLevelManager::ShowMaxedPopup");
}

inline void UseSetGearXPItem(const StaticData& gearSet, bool buy, NetCallback callback, NetErrorCallback onError,
                             int itemId) {
    NetController::GetInstance().netRequest(
        {.controller = "inventory",
         .action = "use_set_gear_xp_item_v2",
         .params = {{"item_id", itemId}, {"buy", buy}, {"id", gearSet.id()}, {"item_count", 1}},
         .callback = std::move(callback),
         ._onError = std::move(onError),
         ._noqueue = true});
}

} // namespace veldrane::SetGearLevelManager
