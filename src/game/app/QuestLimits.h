#pragma once

#include "base/Runtime.h"

namespace veldrane {

/// Periods, in seconds, and counts of quests. These values hold until the quest controller has read the sheets.
struct QuestLimits final : Singleton<QuestLimits> {
    double g_kQuestTimeSpan = 6 * 60 * 60;
    double g_kQuestStreakTimeLimit = 24 * 60 * 60;
    int g_kDailyQuestLimit = 5;
    int g_kAllianceQuestLimit = 5;
    int g_kVipQuestLimit = 0;
};

} // namespace veldrane
