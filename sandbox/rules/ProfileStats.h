#pragma once

#include "sandbox/rules/MailRules.h"

/// The statistics that a player's profile shows, counted as battles, raids, scouting and donations happen.
namespace veldrane::sandbox::ProfileStats {

/// One of the counts, such as "troops_killed"; 0 before the first.
double count(Kingdom& kingdom, int userId, const std::string& name);
/// Both sides' wins, losses and the units that each killed and lost, the wall's traps apart from the troops.
void countBattle(const Call& call, const BattleReport& report);
void countScouting(Kingdom& kingdom, int scoutId);
/// The fallen whom a hospital took in (a map from unit to count): the owner's own, and its foe's count of enemies
/// sent there when the foe is known.
void countWounded(Kingdom& kingdom, int ownerId, int foeId, const Value& wounded);
/// A creature or a creature's camp that the player's march or hero finished off.
void countMonsterKilled(Kingdom& kingdom, int userId);
/// A hunt that reached its creature, slain or not: kept beside the counts, and never shown.
void countMonsterHunted(Kingdom& kingdom, int userId);
/// A building that the player began on a free plot, by the city's Build: kept beside the counts, and never shown.
void countBuildingBuilt(Kingdom& kingdom, int userId);
/// The last player whose raid left this city's wall burning, who is counted as its destroyer if it burns down.
void noteRaider(Kingdom& kingdom, int ownerId, int raiderId);
/// A city whose wall burnt down: the owner's loss, and its last raider's count of cities destroyed.
void countCityDestroyed(Kingdom& kingdom, int ownerId);
/// One donation to the alliance's research, counted apart for the territory research, with the amount given.
void countDonation(Kingdom& kingdom, int userId, bool territory, double amount);
/// What the player's caravans brought to other members, counted by the resource's internal name.
void countTraded(Kingdom& kingdom, int userId, const std::string& internalName, double amount);

} // namespace veldrane::sandbox::ProfileStats
