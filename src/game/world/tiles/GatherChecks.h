#pragma once

#include "game/rules/requirements/RequirementResult.h"

/// Whether the player may see and gather a level of a resource tile.
namespace veldrane::Requirements {

RequirementResult CheckResourceGatheringDisplayRequirements(std::string_view gatherDataUid, int level);
bool IsResourceGatheringLocked(std::string_view gatherDataUid, int level);
bool IsResourceGatheringVisible(std::string_view gatherDataUid, int level);

} // namespace veldrane::Requirements
