#pragma once

#include "sandbox/game/Rules.h"
#include "sandbox/rules/WorldLayout.h"

#include <vector>

namespace veldrane::sandbox {

/// What the blows of the player's hero of that id on the creature or camp at that place gave, now that they have
/// landed: experience for the hero and event points for each blow, the foe's spoils for the blow that slew it, and a
/// report of it all in the player's reports mailbox. `before` is the tile as it stood before the blows.
void rewardHeroBlows(Call& call, const WorldLayout::Place& place, const Value& before, int attacks, int heroId);
/// The same for a foe that the kingdom's tiles do not hold, given as it stood before and after the blows.
void rewardHeroBlows(Call& call, const WorldLayout::Place& place, const Value& before, int attacks, int heroId,
                     const Value& after);

/// An army's raid on a camp or hunt of a creature has landed: the hero who led it earns the foe's experience, the
/// march carries home the camp's loot, and the spoils too when the raid razed it, and the player gets a battle report
/// of it. `before` is the tile as it stood before the raid.
void rewardCampRaid(Call& call, Value& march, const WorldLayout::Place& place, const Value& before);
/// The same for a camp that the kingdom's tiles do not hold, given as it stood before and after the raid.
void rewardCampRaid(Call& call, Value& march, const WorldLayout::Place& place, const Value& before, const Value& after);

/// A rally led by the calling player has struck the creature or camp at that place with `troops`: the hero who led it
/// earns the foe's experience, and each of `members` (the leader among them) counts the hunt, and the kill where the
/// rally slew it, and gets the battle report. `before` is the tile as it stood before the blows.
void rewardRallyOnFoe(Call& call, const WorldLayout::Place& place, const Value& before, const Value& troops, int heroId,
                      const std::vector<int>& members);

} // namespace veldrane::sandbox
