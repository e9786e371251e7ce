#pragma once

#include <map>
#include <string>
#include <string_view>

/// Which other buildings a level needs, through the prerequisites of its prerequisites. The server works out the same.
namespace veldrane::InstantUpgradeManager {

/// The level needed, by building uid.
using RequiredLevels = std::map<std::string, int, std::less<>>;
/// By uid and level: what that level and those below it ask for directly.
using RequirementGraph = std::map<std::string, std::map<int, RequiredLevels>, std::less<>>;
/// By GetRequirementsKey(): all that is needed, without the kind itself.
using LinearRequirements = std::map<std::string, RequiredLevels, std::less<>>;

std::string GetRequirementsKey(std::string_view uid, int level);

/// Worked out at the first call, and kept.
const LinearRequirements& GetLinearRequirements();
void SetLinearRequirements();
LinearRequirements CaclulateLinearRequirements();

RequirementGraph CreateAccumulatedRequirementGraph();
RequiredLevels GetAllRequirementsForLevel(const std::string& building_uid, int target_level,
                                          const RequirementGraph& accum_req_map);
/// Raises the uid's entry to at least that level.
void RequireLevel(RequiredLevels& levels, const std::string& uid, int level);

} // namespace veldrane::InstantUpgradeManager
