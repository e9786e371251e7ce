#pragma once

#include "game/rules/requirements/Requirements.h"

namespace veldrane {

class Research;
class SourceContext;

/// Whether the player, or the alliance, can research a level.
namespace Requirements {

struct ResearchCheckOptions {
    bool withoutqueue = false;
    bool withoutresource = false;
    bool withoutitem = false;
    bool nonZeroRequirements = false;
};
/// An unknown research or level fails without a row.
RequirementResult checkResearchRequirements(const SourceContext& context, std::string_view uid, int level,
                                            ResearchCheckOptions options = {});
bool IsResearchQueueFull(CheckType type, int researchType);
/// All research that the level asks for, if any research stands in its way.
std::optional<CountMap> GetResearchDependency(const SourceContext& context, const Research* research, int level);
bool IsResearchLocked(const SourceContext& context, std::string_view researchUid, int level);

} // namespace Requirements

} // namespace veldrane
