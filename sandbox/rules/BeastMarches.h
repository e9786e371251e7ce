#pragma once

#include "sandbox/game/Rules.h"

namespace veldrane::sandbox {

/// Whether the unit is one of the player's beasts. A march carries a beast among its troops, by its unit id.
bool isBeastUnit(const Player& owner, int unitId);
/// The beast leaves the city for a march, taking the health it regained at home. Refuses a beast that is out
/// already or has no health left; one of each beast goes at most.
void takeBeast(Call& call, int unitId, double count);
/// The beasts taken for the march go with it.
void sendBeastsWith(Player& owner, const Value& march);
/// The beasts that went with the army are at home again, regaining health from `since` (the last time the march was
/// saved, never later than now).
void bringBeastsHome(Player& owner, int armyId, double since);

} // namespace veldrane::sandbox
