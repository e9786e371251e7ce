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
/// loot for a win, and a report in the reports mailbox of both players.
Battle fightCity(Call& call, const Value& march, const WorldLayout::Place& place);
/// What the scouts see of the city at that place, as a report in their owner's reports mailbox.
void scoutCity(Call& call, const Value& march, const WorldLayout::Place& place);

} // namespace veldrane::sandbox
