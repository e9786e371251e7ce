#pragma once

#include "sandbox/game/Rules.h"
#include "sandbox/rules/WorldLayout.h"

#include <optional>
#include <string>

namespace veldrane::sandbox {

/// What a resource expansion's tile offers a gathering army: the resource that it generates and how much it holds.
struct ExpansionStock {
    std::string currency;
    double amount = 0;
};

/// What an army may gather now from the resource expansion on that tile: absent when the tile holds none, while its
/// building is under way, or while it holds less than its level's threshold.
std::optional<ExpansionStock> gatherableExpansion(const Call& call, const Value& tile);
/// Leaves that much on the resource expansion's tile, which fills up again at its level's rate from now on.
void refillExpansion(Call& call, const WorldLayout::Place& place, double left);

/// Lays on the player's city tile the march debuffs of the player's garrisons that guard it: those whose level spreads
/// a tile buff over cities and whose radius takes the city in. Marches that come to the city are slowed by them, and
/// the map shows it; without such a garrison the tile carries none.
void guardCity(Call& call);

/// Moves the running work of one of the player's expansions that many seconds earlier, finishing it when it is due.
void speedUpExpansion(Call& call, int expansionId, double seconds);

} // namespace veldrane::sandbox
