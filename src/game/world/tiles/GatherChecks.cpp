/*
 * Tests the player against the requirement tables of one gather level; the lock and visibility
 * checks share a helper that reduces the result to yes or no, while the display check returns the
 * whole result.
 */
#include "game/world/tiles/GatherChecks.h"

#include "game/rules/requirements/Checkers.h"
#include "game/world/tiles/ResourceGatherData.h"

namespace veldrane::Requirements {

namespace {

bool meet_resource_gathering_requirements(std::string_view uid, int level, Key requirements) {
    const Fields data = ResourceGatherData::GetLevelData(uid, level);
    // Missing data counts as not met, so an unknown uid or level is both locked and invisible.
    return data.exists() && meetsAll(data.counts(requirements));
}

} // namespace

RequirementResult CheckResourceGatheringDisplayRequirements(std::string_view gatherDataUid, int level) {
    return checkRequirements(ResourceGatherData::GetLevelData(gatherDataUid, level).counts("display_requirements"_k));
}

bool IsResourceGatheringLocked(std::string_view gatherDataUid, int level) {
    return !meet_resource_gathering_requirements(gatherDataUid, level, "requirements"_k);
}

bool IsResourceGatheringVisible(std::string_view gatherDataUid, int level) {
    return meet_resource_gathering_requirements(gatherDataUid, level, "visibility_requirements"_k);
}

} // namespace veldrane::Requirements
