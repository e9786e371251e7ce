#pragma once

#include "sandbox/game/Rules.h"
#include "sandbox/rules/WorldLayout.h"

#include <string>

namespace veldrane::sandbox {

/// Whole seconds for a march of that type and those troops (unit id to count), by the client's own rule: the
/// distance in tiles, the slowest unit's speed with the player's march bonuses, and the slow-down inside the wonder
/// area of the province it starts in.
double marchSeconds(Call& call, const WorldLayout::Place& from, const WorldLayout::Place& to, const std::string& type,
                    const Value& troops);

/// How long the battle plays on the map before the attackers turn home.
inline constexpr double kBattleSeconds = 3;

struct Battle {
    /// "total_victory", "victory", "draw", "loss" or "total_loss", for the attacker.
    std::string outcome;
    /// Unit id to count of the attackers left.
    Value survivors;
    /// Currency uid to amount taken, which the attackers carry home.
    Value loot;
};
/// The attack of the call's player's march on the city at that place: power against power, losses on both sides,
/// loot for a win, and a report for both players.
Battle fightCity(Call& call, const Value& march, const WorldLayout::Place& place);
/// What the scouts see of the city at that place, as a report for their owner.
void scoutCity(Call& call, const Value& march, const WorldLayout::Place& place);

/// Keeps a report of a battle or of scouting for the player, as a `battle_report` record of the kingdom keyed
/// "USER.ID". The mail rules' report mailbox is where reports are meant to be read; until it takes them, they wait
/// here.
void fileBattleReport(Call& call, int userId, Value report);

} // namespace veldrane::sandbox
