#pragma once

#include "sandbox/game/Rules.h"

namespace veldrane::sandbox {

/// The call's player's power from its own records, as the client sums it for the HUD: troops at home and out,
/// buildings, finished research, the heroes' levels, beasts, claimed quests and the research of its alliance.
double empirePower(const Call& call);

/// The shares of a player's power that its profile shows apart.
struct PowerParts {
    double buildings = 0;
    double research = 0;
    double quests = 0;
    double traps = 0;
};
PowerParts powerParts(const Call& call);

/// The power of the player's buildings once the upgrades under way are done: what building has earned so far, counted
/// from the moment each level is begun.
double plannedBuildingsPower(const Call& call);

/// Writes the player's power on its empire record, where the profile, the leaderboards and the alliance lists read it.
void keepPower(Call& call);

/// Keeps every player's power after the other rules' work on each tick.
void addPowerRules(Rules& rules);

} // namespace veldrane::sandbox
