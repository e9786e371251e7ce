#pragma once

#include "sandbox/game/Rules.h"

namespace veldrane::sandbox {

/// Scoring rules of the solo events, as their actions name them.
inline constexpr const char* kBuildRule = "build_power";
inline constexpr const char* kTrainRule = "train_troops";
inline constexpr const char* kCreatureRule = "kill_creature";
inline constexpr const char* kBattleRule = "win_battle";

/// Counts something the player did towards the running events and the event quests: `amount` times the rule's
/// points. Bots score as players do. The server alone works out the scores and ranks. Gives the points that a running
/// event took, 0 when none runs.
double scoreForEvents(Call& call, const std::string& rule, double amount);

} // namespace veldrane::sandbox
