#pragma once

#include "base/NotBuilt.h"
#include "base/Runtime.h"

namespace veldrane {

struct QuestBadgeAmounts {
    int completed = 0;
    int daily = 0;
    int alliance = 0;
    int vip = 0;
};

class UlvQuestController final : public Singleton<UlvQuestController> {
public:
    /// Of the quests that the player has claimed.
    static double GetPower() {
        NOT_BUILT("UlvQuestController::GetPower");
        return 0;
    }

    QuestBadgeAmounts getQuestBadgeAmounts() const {
        NOT_BUILT("UlvQuestController::getQuestBadgeAmounts");
        return {};
    }
};

} // namespace veldrane
