#pragma once

#include "game/rules/flows/ActionUtils.h"

namespace veldrane {

/// This deployment's flow to build a building, which falls back to unlocking a plot for it.
namespace RequirementFlowVariant {

/// How the flows here report an error. Nothing is shown while it is empty.
using ShowError = std::function<void(std::string_view messageKey)>;
void SetShowError(ShowError show);
void show_error(std::string_view messageKey);

/// Empty, after the error has been shown, when there is no plot to build on or to unlock.
Ref<StepRunner> build_flow(std::string_view uid, ActionUtils::Callback success, ActionUtils::Callback fail,
                           bool showArrow);

} // namespace RequirementFlowVariant

/// The first steps of this deployment's building flows.
namespace RequirementFlowStepsVariant {

using Steps = std::vector<ActionUtils::Step>;

/// To an empty plot, and then to the building's entry in the build page.
void build_flow_steps(std::string_view uid, Steps& steps, int slotId, bool showArrow);
void upgrade_flow_steps(Steps& steps, int slotId, bool showArrow);
void gotobuilding_flow_step(Steps& steps, int slotId, bool showArrow);
/// Without `rmlId`, only to the building.
void gotobuilding_for_action_flow_step(Steps& steps, int slotId, std::string_view rmlId, bool showArrow);

} // namespace RequirementFlowStepsVariant

} // namespace veldrane
