#pragma once

#include "sandbox/game/Rules.h"
#include "sandbox/rules/WorldLayout.h"

namespace veldrane::sandbox {

/// What the hero's blows on the creature or camp at that place gave, now that they have landed: experience for the
/// hero and event points for each blow, the foe's spoils for the blow that slew it, and a report of it all in the
/// player's reports mailbox. `before` is the tile as it stood before the blows.
void rewardHeroBlows(Call& call, const WorldLayout::Place& place, const Value& before, int attacks);
/// The same for a foe that the kingdom's tiles do not hold, given as it stood before and after the blows.
void rewardHeroBlows(Call& call, const WorldLayout::Place& place, const Value& before, int attacks, const Value& after);

/// An army's raid on a camp has landed: the march carries home the camp's loot, and the spoils too when the raid
/// razed it, and the player gets a battle report of it. `before` is the tile as it stood before the raid.
void rewardCampRaid(Call& call, Value& march, const WorldLayout::Place& place, const Value& before);
/// The same for a camp that the kingdom's tiles do not hold, given as it stood before and after the raid.
void rewardCampRaid(Call& call, Value& march, const WorldLayout::Place& place, const Value& before, const Value& after);

} // namespace veldrane::sandbox
