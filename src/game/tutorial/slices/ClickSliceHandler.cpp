/*
 * Starts a tutorial slice when an element whose id it waits for is clicked. The constructor hooks
 * into the event block checks for "Click", passes the clicked element's id to the trigger and
 * answers false on every path, so the hook itself never holds an event back. Slices lie in a keyed
 * store under the id they wait for.
 */
#include "game/tutorial/slices/ClickSliceHandler.h"

#include "framework/ui/views/InputEventIntercept.h"
#include "framework/ui/views/ViewModel.h"
#include "game/tutorial/TutorialManager.h"
#include "game/tutorial/slices/TutorialSlice.h"
#include "platform/rml/Element.h"

namespace veldrane {

ClickSliceHandler::ClickSliceHandler() {
    _check = InputEventIntercept::GetInstance().addEventBlockCheck(
        "Click", [this](std::string_view eventName, ViewModel& model) {
            if (eventName != "Click")
                return false;
            if (const Ref<rml::Element> element = model.getImpl(); element && !element->GetId().empty())
                tryToTrigger(element->GetId());
            return false;
        });
}

bool ClickSliceHandler::tryToAdd(const Ref<TutorialSlice>& slice) {
    if (slice->isClickTriggered()) {
        tutorial_print("Adding Click slice: %s", slice->name());
        _slices.add(slice->click(), slice);
    }
    return true;
}

std::optional<bool> ClickSliceHandler::tryToTrigger(const std::string& elementId) {
    // KeyedSlices::trigger makes this test too; made first, it also keeps the message below from
    // being printed while a slice runs.
    if (TutorialManager::getInstance().isActive())
        return std::nullopt;
    if (_slices.find(elementId))
        tutorial_print("Click event intercepted on %s. Found tutorial(s) tied to click", elementId);
    Ref<TutorialSlice> started;
    const std::optional<bool> result = _slices.trigger(elementId, &started);
    if (result == true) {
        tutorial_print("Tutorial triggered by button_id %s", elementId);
        tutorial_print("Triggered click slice: %s with button_id: %s, lua: %s", started->name(), elementId,
                       started->lua());
    }
    return result;
}

void ClickSliceHandler::removeSlice(const Ref<TutorialSlice>& slice) {
    if (slice && slice->isClickTriggered())
        _slices.remove(slice->click(), slice);
}

} // namespace veldrane
