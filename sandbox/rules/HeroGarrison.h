#pragma once

#include "sandbox/game/Rules.h"

#include <vector>

/// The garrison slots of the player's city, where heroes who do not lead are stationed.
namespace veldrane::sandbox::HeroGarrison {

/// One source of city bonuses for each slot that holds a hero: its `benefit` is the slot's benefits at its level
/// with the garrison benefits of the hero's level.
std::vector<Value> boosting(const Call& call);
/// Takes the hero out of the slot that holds it, if any.
void release(Call& call, int heroId);

} // namespace veldrane::sandbox::HeroGarrison
