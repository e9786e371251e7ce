#pragma once

#include "game/rules/requirements/RequirementResult.h"

namespace veldrane {

class CustomHeroDefinition;

/// Whether the player can unlock a hero, and whether a hero has reached a level.
namespace Requirements {

RequirementResult checkHeroUnlockRequirements(const CustomHeroDefinition& hero);
/// The row of a hero's level; a `heroId` of 0 asks of the current hero.
RequirementRow check_hero_level_requirements(int required, int heroId);

} // namespace Requirements

} // namespace veldrane
