#pragma once

#include "base/Value.h"

namespace veldrane {

/// What a finished level gives the player, and the results once the whole cave is over.
namespace AlliancePrizeCaveBattleReport {

inline constexpr const char* kRewardsPopup = "apc_gift_collect_popup.rml";
inline constexpr const char* kResultsPopup = "apc_results_popup.rml";

/// Given the payload of a level's end.
void ShowReports(const Value& payload);

} // namespace AlliancePrizeCaveBattleReport

} // namespace veldrane
