#pragma once

#include "sandbox/rules/MailRules.h"

/// The statistics that a player's profile shows, counted as battles and scouting happen.
namespace veldrane::sandbox::ProfileStats {

void countBattle(Kingdom& kingdom, const BattleReport& report);
void countScouting(Kingdom& kingdom, int scoutId);

} // namespace veldrane::sandbox::ProfileStats
