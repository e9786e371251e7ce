/*
 * Shows two views that depend on whether today's chat message can still raise the loyalty stash.
 * Both ask AllianceLoyaltyChatUtils and listen to EmpireActionCount, so a change of the count
 * updates the overlay's text and the hint over the input. The overlay works from binding alone,
 * while the hint does nothing until attachInput hands it an input.
 */
#include "game/social/chat/screens/LoyaltyChatViews.h"

#include "framework/core/format/NumberFormatter.h"
#include "framework/ui/views/MVCView.h"
#include "game/city/empire/ActionCount.h"
#include "game/social/chat/AllianceLoyaltyChatUtils.h"
#include "platform/rml/Element.h"

namespace veldrane {

ViewDeclaration LoyaltyChatOverlay::Elements() {
    return {{"loyalty_text", MVC::TEXT}, {"close_button"}};
}

void LoyaltyChatOverlay::onBind() {
    child("close_button").onClick([this] { close(); });
    // The day's message counts once the player's action count says so.
    listen(EmpireActionCount::_addClassListener([this] { refresh(); }));
    refresh();
}

void LoyaltyChatOverlay::refresh() {
    if (AllianceLoyaltyChatUtils::CanIncreaseLoyaltyChatStash()) {
        child("loyalty_text").setText("loyalty_chat_overlay_text");
        return;
    }
    // Read once per refresh, so the shown time changes on binding or when the action count
    // reports, not every second.
    const double left = AllianceLoyaltyChatUtils::GetTimeTillReset();
    child("loyalty_text").setText("loyalty_chat_overlay_done", {{"time", NumberFormatter::formatTimer(left)}});
}

void InputPlaceholder::attachInput(const Ref<rml::Element>& input) {
    if (!input)
        return;
    // Held weakly, so follow and onUnbind must lock it first and do nothing to an input that is
    // gone.
    _input = input;
    // The input's own hint would stand under this one.
    _inputHint = input->GetAttribute("placeholder");
    input->RemoveAttribute("placeholder");
    listen(input->AddEventListener("change", [this](rml::Event&) { follow(); }));
    listen(EmpireActionCount::_addClassListener([this] { follow(); }));
    follow();
}

void InputPlaceholder::follow() {
    const Ref<rml::Element> input = _input.lock();
    const Ref<rml::Element> hint = model().getImpl();
    // Once today's message has counted, the hint has nothing to promise.
    if (input && hint)
        hint->SetClass("hide", !input->GetValue().empty() || !AllianceLoyaltyChatUtils::CanIncreaseLoyaltyChatStash());
}

void InputPlaceholder::onUnbind() {
    // An input that had no hint of its own gets none back.
    if (const Ref<rml::Element> input = _input.lock(); input && !_inputHint.empty())
        input->SetAttribute("placeholder", _inputHint);
    _input = {};
}

void LoyaltyChatViews::Register() {
    MVCView::Register<LoyaltyChatOverlay>(LoyaltyChatOverlay::kViewName);
    MVCView::Register<InputPlaceholder>(InputPlaceholder::kViewName);
}

} // namespace veldrane
