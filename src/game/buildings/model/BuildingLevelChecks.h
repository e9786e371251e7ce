#pragma once

#include "framework/core/math/BigNumber.h"
#include "game/rules/requirements/RequirementResult.h"

namespace veldrane {

class SourceContext;

/// Whether the player can raise a building or a tile expansion, whose kinds are both buildings. `level` is the one to
/// be reached.
namespace Requirements {

RequirementResult checkBuildingRequirements(const SourceContext& context, std::string_view uid, int level,
                                            bool ignoreQueue = false);
/// A quick answer for markers and lists, on the costs before bonuses.
bool checkBuildingUpgradeable(std::string_view uid, int level, bool skipCostCheck = false, bool ignoreQueue = false);
RequirementResult checkExpansionRequirements(const SourceContext& context, std::string_view uid, int level,
                                             bool ignoreQueue = false);
RequirementResult checkExpansionBuildLimitRequirements(const SourceContext& context, std::string_view uid, int level,
                                                       bool ignoreQueue = false);

/// One level of several that are bought at once. Costs and times add up from the first.
struct ExpansionLevelCheck {
    RequirementResult result;
    /// This level's own build time.
    double amount = 0;
    std::vector<std::string> speedupsTiers;
    std::map<std::string, BigNumber> cumulativeTimes;
};
struct ExpansionRangeCheck {
    /// Where the check stopped, which may be a level that fails.
    int lastLevel = 0;
    std::map<int, ExpansionLevelCheck> levels;
};
std::optional<ExpansionRangeCheck> checkExpansionRequirementsFromLevelToLevel(const SourceContext& context,
                                                                              std::string_view uid, int fromLevel,
                                                                              int toLevel);

} // namespace Requirements

} // namespace veldrane
