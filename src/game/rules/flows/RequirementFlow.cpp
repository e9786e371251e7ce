/*
 * Turns a requirement into a guided flow that starts at a building's slot, a button or an empty
 * plot. The building functions first settle on a slot; startBuildingFlow then fills steps for it
 * and passes them to start, or goes to startBuildFlow when there is no slot. Both ends wrap the
 * caller's callbacks with ActionUtils::WithCleanup and hand a runner to
 * ActionUtils::ExecuteRunner, with a null runner standing for a flow that could not be made.
 */
#include "game/rules/flows/RequirementFlowStart.h"

#include "framework/engine/Localizator.h"
#include "framework/ui/widgets/CommonPopups.h"
#include "game/rules/flows/FlowActions.h"
#include "game/rules/flows/FlowHooks.h"
#include "game/rules/flows/RequirementFlowVariant.h"
#include "game/rules/requirements/RequirementResult.h"
#include "game/rules/screens/RequirementPopup.h"

namespace veldrane::RequirementFlow {

namespace {

using ActionUtils::Location;
using HighlightAction::ElementStep;
using Steps = std::vector<ActionUtils::Step>;

using FillSteps = std::function<void(Steps& steps, int slotId)>;

/// The flow that those steps make for the building's slot, or the flow to build one when there is none.
void startBuildingFlow(std::optional<int> slot, std::string_view uid, bool showArrow, Callbacks callbacks,
                       const FillSteps& fill) {
    if (!slot)
        return startBuildFlow(uid, showArrow, std::move(callbacks));
    Steps steps;
    fill(steps, *slot);
    start(std::move(steps), std::move(callbacks));
}

// The order of the lookups sets the preference: the tagged building, then the one of the highest
// level, then a slot that is still to become this building. A tag that matches nothing falls
// through to the others.
std::optional<int> findBuilding(std::string_view uid, std::string_view tutorialTag) {
    const FlowHooks& city = FlowHooks::GetInstance();
    if (const std::optional<int> tagged = tutorialTag.empty() ? std::nullopt : city.slotWithTutorialTag(tutorialTag))
        return tagged;
    if (const std::optional<int> highest = city.highestLevelSlot(uid))
        return highest;
    return city.slotThatBecomes(uid);
}

} // namespace

void start(Steps steps, Callbacks callbacks, std::string_view errorKey) {
    // Kept as a named copy because both the empty case and the step failure need it.
    const Callback fail = ActionUtils::WithCleanup(std::move(callbacks.fail));
    if (steps.empty())
        return ActionUtils::ExecuteRunner(nullptr, fail);

    // The closure holds `errorKey` as a view, so its text must live as long as the flow can fail.
    const auto onStepFailed = [fail, errorKey] {
        fail();
        if (!errorKey.empty())
            ShowErrorPopup(errorKey);
    };
    ActionUtils::ExecuteRunner(ActionUtils::MakeRunner(
        std::move(steps), ActionUtils::WithCleanup(std::move(callbacks.success)), onStepFailed));
}

void startBuildFlow(std::string_view uid, bool showArrow, Callbacks callbacks) {
    // Used twice: the runner takes it for a failing step, and ExecuteRunner takes it for the case
    // where build_flow returns null.
    const Callback fail = ActionUtils::WithCleanup(std::move(callbacks.fail));
    ActionUtils::ExecuteRunner(RequirementFlowVariant::build_flow(
                                   uid, ActionUtils::WithCleanup(std::move(callbacks.success)), fail, showArrow),
                               fail);
}

void RequireBuilding(std::string_view uid, int level, std::string_view tutorialTag, Callbacks callbacks,
                     bool showArrow) {
    // Level 1 skips the search, so it leads to building even when the city already has such a
    // building. Level 3 searches, and leads to building only if nothing is found.
    const std::optional<int> slot = level == 1 ? std::nullopt : findBuilding(uid, tutorialTag);
    startBuildingFlow(slot, uid, showArrow, std::move(callbacks), [showArrow](Steps& steps, int slotId) {
        RequirementFlowStepsVariant::upgrade_flow_steps(steps, slotId, showArrow);
    });
}

void GotoBuilding(std::string_view uid, std::string_view tutorialTag, Callbacks callbacks, bool showArrow,
                  Ref<SyncedBuilding> cityBuilding) {
    // A given `cityBuilding` decides the slot alone; `uid` and the tag are not searched then.
    const std::optional<int> slot =
        cityBuilding ? FlowHooks::GetInstance().slotOf(*cityBuilding) : findBuilding(uid, tutorialTag);
    startBuildingFlow(slot, uid, showArrow, std::move(callbacks), [showArrow](Steps& steps, int slotId) {
        RequirementFlowStepsVariant::gotobuilding_flow_step(steps, slotId, showArrow);
    });
}

void GotoBuildingSlotForAction(std::string_view uid, int slotId, std::string_view rmlId, Callbacks callbacks,
                               bool showArrow) {
    // Only whether the slot is occupied counts, not by which building. For an empty slot the build
    // flow picks a plot itself from `uid`, and `slotId` is dropped.
    const bool occupied = FlowHooks::GetInstance().holdsBuilding(slotId);
    startBuildingFlow(occupied ? std::optional(slotId) : std::nullopt, uid, showArrow, std::move(callbacks),
                      [id = std::string(rmlId), showArrow](Steps& steps, int slotId) {
                          RequirementFlowStepsVariant::gotobuilding_for_action_flow_step(steps, slotId, id, showArrow);
                      });
}

void GotoAllianceOption(std::string_view buttonId, Callbacks callbacks) {
    if (!buttonId.empty())
        start({AutoClickAction::ElementStep(std::string(buttonId))}, std::move(callbacks));
}

void RequireRmlButton(std::string_view buttonId, std::string_view direction) {
    ActionUtils::ExecuteRunner(ActionUtils::MakeRunner(
        {ElementStep(std::string(buttonId), Location::Other, nullptr, std::string(direction))}));
}

void ShowRequirement(std::string_view title, std::string_view message, std::string_view icon, ButtonCallbacks buttons,
                     const Value& mesh) {
    RequirementPopup::Show(title, message, icon, std::move(buttons), mesh);
}

void ShowErrorPopup(std::string_view messageKey) {
    CommonPopups::Message({.title = localize("error_title"), .description = messageKey});
}

} // namespace veldrane::RequirementFlow
