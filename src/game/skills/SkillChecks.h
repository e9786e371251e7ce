#pragma once

#include "game/rules/requirements/RequirementResult.h"

/// Whether the player can learn a level of a hero's, a beast's or the player's own skill.
namespace veldrane::Requirements {

RequirementResult checkSkillRequirements(std::string_view skillUid, int level);
RequirementResult checkHeroSkillRequirements(std::string_view skillUid, int level, int heroId = 0);
RequirementResult checkPlayerSkillRequirements(std::string_view skillUid, int level);

} // namespace veldrane::Requirements
