#pragma once

#include "base/FunctionRef.h"
#include "sandbox/game/Rules.h"
#include "sandbox/rules/MarchKinds.h"
#include "sandbox/rules/WorldLayout.h"

#include <string>
#include <string_view>

// The steps of a march that the march rules share between their files: each kind of march (camps, gathering,
// reinforcements, the hero's) in its own, the sending and the arrivals in MarchRules.cpp.

namespace veldrane::sandbox {

inline constexpr double kGatherSeconds = 30;
inline constexpr int kGatherReport = 4;
inline constexpr double kCampSeconds = 60;
/// A creature shows its defence this long before the server says how the fight ended.
inline constexpr double kDefendSeconds = 9;
/// A dead creature lies as a corpse this long, then its tile is empty.
inline constexpr double kCorpseSeconds = 60;
inline constexpr int kMarchLimit = 3;
/// How far from home a bot looks for a city to raid, in tiles.
inline constexpr int kBotReach = 12;
inline constexpr double kDamagePerTroop = 2;
inline constexpr double kHeroEnergy = 100;
inline constexpr double kHeroEnergyPerSecond = 0.05;
/// Each solo attack limit lets so many attacks through, and gives one back after so many seconds.
inline constexpr int kSoloAttacks = 5;
inline constexpr double kSoloAttackRefillSeconds = 600;
inline constexpr std::string_view kMarchUpdated = "EVENT_MARCH_UPDATED";
inline constexpr std::string_view kMarchResult = "EVENT_MARCH_RESULT";
inline constexpr std::string_view kMarchArrived = "EVENT_MARCH_ARRIVED";
/// A march speed-up item without a share of its own halves what is left of the leg.
inline constexpr double kDefaultSpeedupShare = 0.5;

/// The march's fallen reach the owner's hospital, as far as it has beds.
void comeHomeWounded(const Call& call, Player& owner, const Value& march);

// Camps.

/// Open land with nothing on it: the only ground that takes an army's camp.
bool mayCampOn(Kingdom& kingdom, const WorldLayout::Place& place);
/// Another player's camp, which a march that camps on its tile attacks, where the kingdom's policy lets it.
bool isFoesCamp(Call& call, const Value& tile);
/// An army that reaches open land camps there; one that reaches another's camp fights it first.
void pitchCamp(Call& call, Player& owner, Value march, const WorldLayout::Place& place);
/// A camp that breaks up, at its end or by a recall, leaves its tile empty again.
void breakCamp(Kingdom& kingdom, const Value& march, double now);
/// The march fights the army that holds the tile (a camp, gatherers), power against power, and the report goes to
/// both. The holder's army keeps the tile unless it loses, when `clearTile` leaves it and what is left of the army
/// goes home. The attackers go home, or with `holdsWhenWon` stay on the tile that they won.
void fightArmyOnTile(Call& call, Player& owner, Value march, const WorldLayout::Place& place,
                     std::string_view targetType, bool holdsWhenWon, FunctionRef<void(bool won)> clearTile);

// Gathering.

/// The gatherers' hold on the tile ends: it shows no army, and `fields` besides.
void leaveGatheredTile(Kingdom& kingdom, const WorldLayout::Place& place, Value fields = Value::map());
/// A resource tile where another player's army gathers, where the kingdom's policy lets the player act on it.
bool isFoesGatherer(Call& call, const Value& tile);
void fightGatherer(Call& call, Player& owner, const Value& march, const WorldLayout::Place& place);
void scoutGatherer(Call& call, const Value& march, const WorldLayout::Place& place);
void startGathering(Call& call, Player& owner, Value march, const WorldLayout::Place& place);
/// The gatherers of a loot cache leave with that many of its pieces, reported as gathered; the cache keeps the rest,
/// and is gone once it holds none.
void carryOffLoot(Call& call, const Value& march, const WorldLayout::Place& place, const Value& tile, double pieces);
void finishGathering(Call& call, Player& owner, const Value& march, const WorldLayout::Place& place);

// Reinforcements.

void reinforceCity(Call& call, Player& owner, Value march, const WorldLayout::Place& place);

// The hero and its solo attacks.

Value refillAttackLimits(Call& call);
void giveSoloLimits(Call& call);
Value attackCreature(Call& call);
void giveFirstHeroEnergy(Call& call);

// Look-ups of the tile popups.

Value cityPower(Call& call);
Value reinforcementRoom(Call& call);
Value objectFilters(Call& call);
Value closestObjects(Call& call);

} // namespace veldrane::sandbox
