#pragma once

#include "sandbox/game/Rules.h"

#include <string>

// What the event rules share between their files: the solo and kingdom events in EventRules.cpp, the event quests
// and the guild and map events in EventQuestRules.cpp.

namespace veldrane::sandbox {

/// The event quests that the player holds follow the schedules that run now.
void keepQuests(Call& call);
/// Counts something the player did towards its event quests.
void scoreQuests(Call& call, const std::string& rule, double amount);
Value syncQuests(Call& call);
Value claimQuest(Call& call);
Value claimMilestone(Call& call);
Value claimGuildEvent(Call& call);
Value claimMapEvent(Call& call);
Value guildEventProgress(Call& call);
Value claimableGuildEvents(Call& call);

} // namespace veldrane::sandbox
