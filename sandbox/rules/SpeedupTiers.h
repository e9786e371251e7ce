#pragma once

#include "sandbox/game/Rules.h"

#include <string>
#include <vector>

namespace veldrane::sandbox {

/// The speed-up tiers that a piece of work takes, as the client reckons them. Only speed-ups of these tiers apply to
/// it; work of no tier takes only the speed-ups that have none.
using SpeedupTiers = std::vector<std::string>;

/// The tiers of a unit's training, or of a march of these troops (unit id to count): the march takes the highest tier
/// among its units.
SpeedupTiers trainingTiers(const Call& call, const Value& unitId);
SpeedupTiers marchTiers(const Call& call, const Value& troops);
/// The tiers of the work on one level of a building, research or expansion: the keys of the level's `speedup_tiers`.
SpeedupTiers levelTiers(const Call& call, const Value& level);

/// Refuses the call when the item's tier is not one that the work takes.
void requireSpeedupOfTier(const Value& item, const SpeedupTiers& tiers);
/// The tier number of a speed-up item, which its time bonuses follow: 1 unless it names a tier of the sheet.
int speedupTierOf(const Call& call, const Value& item);

} // namespace veldrane::sandbox
