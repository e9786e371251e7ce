#pragma once

#include "sandbox/game/Rules.h"

namespace veldrane::sandbox {

/// Whether the unit is one of the player's beasts. A march carries a beast among its troops, by its unit id.
bool isBeastUnit(const Player& owner, int unitId);
/// Refuses a beast that is out already or has no health left; one of each beast goes at most.
void requireBeastAtHome(const Call& call, int unitId, double count);
/// The march's beasts leave the city with it, taking the health they regained at home.
void sendBeastsWith(Player& owner, const Value& march, double now);
/// The beasts that went with the army are at home again, regaining health from `since` (the last time the march was
/// saved, never later than now).
void bringBeastsHome(Player& owner, int armyId, double since);

} // namespace veldrane::sandbox
