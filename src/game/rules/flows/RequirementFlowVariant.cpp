/*
 * Makes the runner that leads to constructing a building, and the step lists for going to, using
 * or upgrading an existing one. build_flow asks FlowHooks for a plot and reports through the
 * installed error hook when there is none. The step functions append to the caller's list and
 * build on one another, so a change to gotobuilding_flow_step also reaches the action and upgrade
 * flows.
 */
#include "game/rules/flows/RequirementFlowVariant.h"

#include "base/Runtime.h"
#include "game/rules/flows/FlowActions.h"
#include "game/rules/flows/FlowHooks.h"

namespace veldrane {

using ActionUtils::Location;
using HighlightAction::BuildingStep;
using HighlightAction::ElementStep;

namespace RequirementFlowVariant {

namespace {

// A type of its own, so that the setter and show_error reach the same entry in Runtime.
struct ErrorHook {
    ShowError show;
};

} // namespace

void SetShowError(ShowError show) {
    Runtime::get<ErrorHook>().show = std::move(show);
}

void show_error(std::string_view messageKey) {
    if (const ShowError& show = Runtime::get<ErrorHook>().show)
        show(messageKey);
}

// An empty plot wins over a locked one. Unlocking makes a flow of two steps that ends at the
// unlock button, without going on to the build page.
Ref<StepRunner> build_flow(std::string_view uid, ActionUtils::Callback success, ActionUtils::Callback fail,
                           bool showArrow) {
    const FlowHooks& city = FlowHooks::GetInstance();
    RequirementFlowStepsVariant::Steps steps;
    if (const std::optional<int> slot = city.emptySlotFor(uid)) {
        RequirementFlowStepsVariant::build_flow_steps(uid, steps, *slot, showArrow);
    } else if (const std::optional<int> locked = city.unlockableSlotFor(uid)) {
        steps = {BuildingStep(*locked, showArrow), ElementStep("unlock_btn")};
    } else {
        // Neither callback is called here. The null return tells the caller to run its own copy of
        // `fail`.
        show_error("unlock_slot_no_unlockable_slot");
        return nullptr;
    }
    return ActionUtils::MakeRunner(std::move(steps), std::move(success), std::move(fail));
}

} // namespace RequirementFlowVariant

namespace RequirementFlowStepsVariant {

void build_flow_steps(std::string_view uid, Steps& steps, int slotId, bool showArrow) {
    steps.push_back(BuildingStep(slotId, showArrow));
    steps.push_back(ElementStep(std::string(uid), Location::UINavScene));
}

void upgrade_flow_steps(Steps& steps, int slotId, bool showArrow) {
    gotobuilding_for_action_flow_step(steps, slotId, "upgrade_btn", showArrow);
}

void gotobuilding_flow_step(Steps& steps, int slotId, bool showArrow) {
    steps.push_back(BuildingStep(slotId, showArrow));
}

void gotobuilding_for_action_flow_step(Steps& steps, int slotId, std::string_view rmlId, bool showArrow) {
    gotobuilding_flow_step(steps, slotId, showArrow);
    if (!rmlId.empty())
        steps.push_back(ElementStep(std::string(rmlId), Location::UINavScene));
}

} // namespace RequirementFlowStepsVariant

} // namespace veldrane
