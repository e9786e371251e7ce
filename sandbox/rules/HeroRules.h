#pragma once

#include "sandbox/game/Rules.h"

namespace veldrane::sandbox {

/// Adds experience to one of the player's heroes: it rises level by level, stops at a gated level with the rest held
/// back as carry-over, and stops at the last level.
void giveHeroExperience(Call& call, int heroId, double amount);
/// Uses experience items on the hero that the call names by `hero_id`, or else on the active one.
Value useHeroExperienceItem(Call& call, const Value& item, double count);

} // namespace veldrane::sandbox
