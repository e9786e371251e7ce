#pragma once

#include "sandbox/game/Rules.h"
#include "sandbox/rules/MarchKinds.h"
#include "sandbox/rules/WorldLayout.h"

#include <string>

// What the alliance war rules share between their files: declaring, joining and leading wars in
// AllianceWarRules.cpp, the rally's march and battle in AllianceWarBattleRules.cpp, reinforcements of allied cities in
// AllianceReinforceRules.cpp.

namespace veldrane::sandbox {

class DueIndex;

inline constexpr int kStateRally = 0;
inline constexpr int kStateMarch = 2;
inline constexpr int kStateFinished = 5;
inline constexpr int kTypeCity = 1;
inline constexpr int kTypeWonder = 2;
inline constexpr int kTypeCreature = 4;
inline constexpr int kTypeControlPoint = 10;
inline constexpr int kTypePveCity = 12;
inline constexpr int kSlotReady = 2;

std::string warKeyOf(const Value& war);
/// A war's timer is found when it ends without a walk of every war.
const DueIndex& warsDue();
/// Both sides of the war hear of it, each with its own record of the war.
void announce(Call& call, const Value& war, const std::string& event);
/// A rally member's march, found through its slot.
Value memberMarch(Call& call, const Value& slot);
/// A call on behalf of another player of the kingdom, within the same transaction.
Call callAs(Call& call, Player& player);
/// The war ends: members not yet on their way go home, and both sides hear of it.
void endWar(Call& call, const Value& war, int state = kStateFinished);

// The rally's march and battle.

/// The rally sets out with every member's troops that stand ready.
void march(Call& call, Value war);
/// A rally marches when its gathering ends, and ends once it has marched.
void advanceDueWars(Kingdom& kingdom, ContentServer& content, const Rules& rules, double now);

// Reinforcements.

/// Troops sent to an ally's city, or a lineup's troops stationed at once.
Value reinforce(Call& call, bool lineup);
/// What stands in a city as its allies' reinforcements.
Value tileReinforcementTroops(Call& call);

} // namespace veldrane::sandbox
