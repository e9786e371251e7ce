#pragma once

#include "game/rules/flows/RequirementFlow.h"

namespace veldrane {

class SourceContext;

/// Leads the player to a research, or to its category's tree, and to the academy first when there is none.
namespace RequirementFlow {

/// The context may be null; the flow keeps its own copy of what it needs.
void RequireResearchCategory(const SourceContext* context, std::string_view uid, Callbacks callbacks = {},
                             bool showBuildingArrow = false);
void RequireResearch(const SourceContext* context, std::string_view uid, Callbacks callbacks = {},
                     bool showBuildingArrow = false);

} // namespace RequirementFlow

} // namespace veldrane
