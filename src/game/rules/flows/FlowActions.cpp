/*
 * Builds the steps of guided flows, in a form that waits for the player and a form that taps by
 * itself. A highlighting step finds its target, marks it, and leaves a listener that advances the
 * runner, with a cleanup that removes both mark and listener. A tapping step advances the runner
 * and then taps. Either returns false when its target is not found, and ComboActionFlow chains
 * them into a whole flow.
 */
#include "game/rules/flows/FlowActions.h"

#include "framework/ui/widgets/effects/AnimationUtils.h"
#include "game/rules/flows/FlowHooks.h"

#include <memory>

namespace veldrane {

using ActionUtils::Location;

/// How this deployment marks an element: by a flicker, without a pointer.
namespace HighlightActionVariant {
namespace {

void AddHighlightToRMLId(const Ref<rml::Document>& document, const std::string& rmlId, std::string_view /*direction*/) {
    flickerOnElement(document, {.rml_id = rmlId});
}

// The cleanup of DoRmlId passes an empty document when the marked one is already gone.
void RemoveHighlightFromRMLId(const Ref<rml::Document>& document, std::string_view rmlId) {
    if (document)
        stopFlickerFromElement(document, rmlId);
}

// Does nothing here, though DoRmlId still calls it in pairs: off before the highlight, on again at
// cleanup.
void SetCityQuestPointer(bool /*on*/) {}

} // namespace
} // namespace HighlightActionVariant

namespace {

ActionUtils::Callback advancing(StepRunner& runner) {
    return runner.guard([&runner] { runner.advance(); });
}

/// Keeps the listener until the step is cleaned up.
void untilStepEnds(StepRunner& runner, Connection listener, ActionUtils::Callback undo) {
    // Copies of the callback share one connection through the pointer, so disconnecting through
    // any copy stops the listener.
    runner.setStepCleanupCallback([held = std::make_shared<Connection>(std::move(listener)), undo = std::move(undo)] {
        held->disconnect();
        undo();
    });
}

} // namespace

bool HighlightAction::DoBuilding(StepRunner& runner, int slotId, bool showArrow,
                                 const ActionUtils::Callback& onScrollComplete) {
    const auto [scene, building] = ActionUtils::GetSceneAndRenderBuilding(slotId);
    // Leaves before anything is marked, so there is nothing to undo.
    if (!building)
        return false;

    FlowHooks& city = FlowHooks::GetInstance();
    city.markBuilding(*scene, *building, slotId, showArrow, onScrollComplete);
    // The scene is held weakly so that a waiting step does not keep it alive; once it is gone,
    // there are no marks to remove.
    untilStepEnds(runner, city.onTouched(*building, advancing(runner)), [marked = Weak<CityScene>(scene)] {
        if (const Ref<CityScene> shown = marked.lock())
            FlowHooks::GetInstance().unmarkBuildings(*shown);
    });
    return true;
}

bool HighlightAction::DoRmlId(StepRunner& runner, std::string_view rmlId, const Ref<DocumentRef>& docRef,
                              Location location, std::string_view direction) {
    // Can pause for a few seconds when the reference has no live document, so it has to run in a
    // task.
    const auto found = ActionUtils::FindElement(rmlId, docRef, location);
    if (!found)
        return false;

    // The cleanup outlives this call, and the view may not, so the id is copied.
    const std::string id(rmlId);
    HighlightActionVariant::SetCityQuestPointer(false);
    HighlightActionVariant::AddHighlightToRMLId(found->document, id, direction);
    // Ahead of the element's own handlers, which may close its document.
    Connection click = found->element->AddEventListener(
        "click", [advance = advancing(runner)](rml::Event&) { advance(); }, rml::Phase::Capture);
    untilStepEnds(runner, std::move(click), [document = Weak<rml::Document>(found->document), id] {
        HighlightActionVariant::RemoveHighlightFromRMLId(document.lock(), id);
        HighlightActionVariant::SetCityQuestPointer(true);
    });
    // Only the last step is tied to its document. An earlier tap may well close the document on
    // the way to the next step, and that must not end the flow.
    if (!runner.hasNextStep())
        ActionUtils::EndWithDocument(runner, *found->document);
    return true;
}

ActionUtils::Step HighlightAction::BuildingStep(int slotId, bool showArrow) {
    // The empty callback fills the place of onScrollComplete.
    return ActionUtils::BindParams(DoBuilding, slotId, showArrow, ActionUtils::Callback());
}

ActionUtils::Step HighlightAction::ElementStep(std::string rmlId, Location location, Ref<DocumentRef> docRef,
                                               std::string direction) {
    // The step stores the id and direction as strings of its own, and DoRmlId gets views of them
    // at each run.
    return ActionUtils::BindParams(DoRmlId, std::move(rmlId), std::move(docRef), location, std::move(direction));
}

// These advance before they tap, so that a flow which the tap starts can still end this one.

bool AutoClickAction::DoBuilding(StepRunner& runner, int slotId) {
    const auto [scene, building] = ActionUtils::GetSceneAndRenderBuilding(slotId);
    if (!building)
        return false;
    runner.advance();
    // The references taken above keep scene and building alive for the tap, whatever the advance
    // has cleaned up.
    FlowHooks::GetInstance().touchBuilding(*scene, building);
    return true;
}

bool AutoClickAction::DoRmlId(StepRunner& runner, std::string_view rmlId, const Ref<DocumentRef>& docRef,
                              Location location) {
    const auto found = ActionUtils::FindElement(rmlId, docRef, location);
    if (!found)
        return false;
    // Here too, the found element and its document are held until the click is done.
    runner.advance();
    found->element->Click();
    return true;
}

ActionUtils::Step AutoClickAction::ElementStep(std::string rmlId, Location location) {
    // With an empty reference, the element is searched for in all open documents.
    return ActionUtils::BindParams(DoRmlId, std::move(rmlId), Ref<DocumentRef>(), location);
}

void ComboActionFlow::openBuildingMenu(int slotId, const std::vector<std::string>& rmlIds,
                                       ActionUtils::Callback success, ActionUtils::Callback fail) const {
    // One step for the building, then one for each id in the order given: two ids make three
    // steps.
    std::vector<ActionUtils::Step> steps = {_autoClick ? ActionUtils::BindParams(AutoClickAction::DoBuilding, slotId)
                                                       : HighlightAction::BuildingStep(slotId)};
    for (const std::string& id : rmlIds) {
        // Each element step first allows about a second for the navigation scene to become active,
        // and then about three for the element to appear, since the step before may still be
        // opening the page.
        steps.push_back(_autoClick ? AutoClickAction::ElementStep(id, Location::UINavScene)
                                   : HighlightAction::ElementStep(id, Location::UINavScene));
    }
    // Ends whatever flow is running, even if this one then fails at its first step.
    ActionUtils::ExecuteRunner(ActionUtils::MakeRunner(std::move(steps), std::move(success), std::move(fail)));
}

} // namespace veldrane
