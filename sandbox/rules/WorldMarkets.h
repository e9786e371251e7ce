#pragma once

#include "sandbox/rules/Marches.h"

#include <optional>

/// The black markets of the world map: one in each province, guarded by a creature, open while the kingdom's market
/// event runs. A player's hero beats the guardian and goes inside, and buys there for market credits while it stays.
/// The march rules hand a market's hero march over to these.
namespace veldrane::sandbox::WorldMarkets {

bool isMarket(const Value& tile);
/// The market event that runs now: its id, as the players' "gameevents" know it, and when it started and ends.
struct Event {
    int id = 0;
    double start = 0;
    double end = 0;
};
std::optional<Event> runningEvent(Kingdom& kingdom, double now);
/// Moves on the hero's march to a market, or out of one when the event ends; false for any other march.
bool settle(Call& call, Player& owner, const Value& march);
/// Before the hero's march goes home from inside a market: the player is outside again. Nothing for any other march.
void leave(Call& call, const Value& march);

} // namespace veldrane::sandbox::WorldMarkets
