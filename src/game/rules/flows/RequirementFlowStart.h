#pragma once

#include "game/rules/flows/ActionUtils.h"
#include "game/rules/flows/RequirementFlow.h"

// How the flows of each feature start, on the steps that they make.

namespace veldrane::RequirementFlow {

/// No steps means that no flow could be made, which is a failure. `errorKey` is shown when a step fails.
void start(std::vector<ActionUtils::Step> steps, Callbacks callbacks, std::string_view errorKey = {});
/// The flow to build it, which reports by itself that there is no plot for it.
void startBuildFlow(std::string_view uid, bool showArrow, Callbacks callbacks);

} // namespace veldrane::RequirementFlow
