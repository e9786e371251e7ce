#pragma once

#include "game/rules/requirements/RequirementResult.h"

namespace veldrane {

class CraftRecipe;
class SetGearLevelingBonus;

/// Whether the player can craft a recipe, and can raise a set of gear by some levels.
namespace Requirements {

/// Leaves `requirements` empty.
RequirementResult checkRecipeRequirements(const CraftRecipe& recipe);
RequirementResult CheckGearLevelItemRequirements(const SetGearLevelingBonus& levelBonus, int currentLevel,
                                                 int targetLevel);

} // namespace Requirements

} // namespace veldrane
