#include "game/rules/flows/RequirementFlowStart.h"

#include "framework/engine/Localizator.h"
#include "framework/ui/widgets/CommonPopups.h"
#include "game/buildings/model/SyncedBuilding.h"
#include "game/city/City.h"
#include "game/rules/flows/FlowActions.h"
#include "game/rules/flows/RequirementFlowVariant.h"
#include "game/rules/requirements/RequirementResult.h"
#include "game/rules/screens/RequirementPopup.h"

namespace veldrane::RequirementFlow {

namespace {

using ActionUtils::Location;
using HighlightAction::ElementStep;
using Steps = std::vector<ActionUtils::Step>;

using FillSteps = std::function<void(Steps& steps, int slotId)>;

/// The flow that those steps make for the building, or the flow to build one when there is none.
void startBuildingFlow(const Ref<SyncedBuilding>& building, std::string_view uid, bool showArrow, Callbacks callbacks,
                       const FillSteps& fill) {
    if (!building)
        return startBuildFlow(uid, showArrow, std::move(callbacks));
    Steps steps;
    fill(steps, building->slot());
    start(std::move(steps), std::move(callbacks));
}

Ref<SyncedBuilding> findBuilding(std::string_view uid, std::string_view tutorialTag) {
    const Ref<City> city = City::current();
    if (Ref<SyncedBuilding> tagged = tutorialTag.empty() ? nullptr : city->getBuildingWithTutorialTag(tutorialTag))
        return tagged;
    if (Ref<SyncedBuilding> highest = city->getHighestLevelBuildingWithUID(uid).building)
        return highest;
    return city->getBuildingThatBecomesUID(uid);
}

} // namespace

void start(Steps steps, Callbacks callbacks, std::string_view errorKey) {
    const Callback fail = ActionUtils::WithCleanup(std::move(callbacks.fail));
    if (steps.empty())
        return ActionUtils::ExecuteRunner(nullptr, fail);

    const auto onStepFailed = [fail, errorKey] {
        fail();
        if (!errorKey.empty())
            ShowErrorPopup(errorKey);
    };
    ActionUtils::ExecuteRunner(ActionUtils::MakeRunner(
        std::move(steps), ActionUtils::WithCleanup(std::move(callbacks.success)), onStepFailed));
}

void startBuildFlow(std::string_view uid, bool showArrow, Callbacks callbacks) {
    const Callback fail = ActionUtils::WithCleanup(std::move(callbacks.fail));
    ActionUtils::ExecuteRunner(RequirementFlowVariant::build_flow(
                                   uid, ActionUtils::WithCleanup(std::move(callbacks.success)), fail, showArrow),
                               fail);
}

void RequireBuilding(std::string_view uid, int level, std::string_view tutorialTag, Callbacks callbacks,
                     bool showArrow) {
    const Ref<SyncedBuilding> building = level == 1 ? nullptr : findBuilding(uid, tutorialTag);
    startBuildingFlow(building, uid, showArrow, std::move(callbacks), [showArrow](Steps& steps, int slotId) {
        RequirementFlowStepsVariant::upgrade_flow_steps(steps, slotId, showArrow);
    });
}

void GotoBuilding(std::string_view uid, std::string_view tutorialTag, Callbacks callbacks, bool showArrow,
                  Ref<SyncedBuilding> cityBuilding) {
    const Ref<SyncedBuilding> building = cityBuilding ? cityBuilding : findBuilding(uid, tutorialTag);
    startBuildingFlow(building, uid, showArrow, std::move(callbacks), [showArrow](Steps& steps, int slotId) {
        RequirementFlowStepsVariant::gotobuilding_flow_step(steps, slotId, showArrow);
    });
}

void GotoBuildingSlotForAction(std::string_view uid, int slotId, std::string_view rmlId, Callbacks callbacks,
                               bool showArrow) {
    const Ref<SyncedBuilding> building = City::current()->getBuildingAtSlot(slotId);
    const bool occupied = building && !building->uid().empty();
    startBuildingFlow(occupied ? building : nullptr, uid, showArrow, std::move(callbacks),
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
