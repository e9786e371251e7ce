#pragma once

#include "game/rules/requirements/RequirementResult.h"

namespace veldrane {

class Unit;

/// Whether the player can train, heal, convert and promote troops. Units go by uid or by id as text; an unknown unit
/// gives nothing.
namespace Requirements {

std::optional<RequirementResult> checkUnitRequirements(std::string_view unit);
/// Nothing, too, for a unit without requirements.
std::optional<RequirementResult> checkUnitResearchAndBuildingRequirements(std::string_view unit);
std::optional<RequirementResult> checkUnitResourcesRequirements(std::string_view unit);
std::optional<RequirementResult> checkHealUnitRequirements(std::string_view unit);
/// These two extend the result that they are given.
RequirementResult ConvertRequirements(const Unit* source, const Unit* target, RequirementResult results = {});
RequirementResult PromotionRequirements(std::string_view recipeUid, RequirementResult results);

} // namespace Requirements

} // namespace veldrane
