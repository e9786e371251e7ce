/*
 * Manages the two pieces that the loyalty chat adds to the alliance tab, an overlay document and a
 * placeholder in the chat input, and answers whether the daily action can still be used.
 * AttachToAllianceTab creates both and leaves a listener on the root document that removes them on
 * unload. The placeholder and the overlay's flag are held in Runtime, so the free functions share
 * them between calls.
 */
#include "game/social/chat/AllianceLoyaltyChatUtils.h"

#include "base/Log.h"
#include "base/Runtime.h"
#include "framework/data/GameFeatureProvince.h"
#include "framework/ui/views/MVCView.h"
#include "framework/ui/views/PageView.h"
#include "game/alliance/AllianceController.h"
#include "game/city/empire/ActionCount.h"
#include "game/social/chat/screens/ChatScene.h"
#include "game/social/chat/screens/LoyaltyChatViews.h"
#include "platform/rml/Document.h"
#include "platform/rml/Element.h"

namespace veldrane::AllianceLoyaltyChatUtils {

namespace {

// About 27.8 hours, so longer than any time left within one day.
constexpr double kNoActionTimeTillReset = 100000;

/// The one placeholder that the chat input holds at a time, and the model of its view.
struct Placeholder {
    Ref<rml::Element> element;
    Ref<ViewModel> view;
};

Placeholder& placeholder() {
    return Runtime::get<Placeholder>();
}

/// Whether the overlay shows over the alliance room.
struct Overlay {
    bool shown = false;
};

void setOverlayShown(bool shown) {
    // Set before KeepRoomClear runs, because that function reads the flag; it is also kept when
    // there is no chat scene.
    Runtime::get<Overlay>().shown = shown;
    if (const Ref<ChatScene> scene = ChatScene::GetChatScene())
        KeepRoomClear(scene->getRootDocument().get());
}

} // namespace

void AttachToAllianceTab() {
    const Ref<ChatScene> scene = ChatScene::GetChatScene();
    if (!scene)
        return;
    CreatePlaceholder();
    const Ref<rml::Document> overlay = scene->loadFloatingDocument("v_loyalty_chat_overlay.rml");
    if (overlay) {
        const Ref<ViewModel> model = MVCView::Instance(LoyaltyChatOverlay::kViewName);
        PageView::Bind(overlay, model, overlay->guard([shown = overlay.get()] {
            setOverlayShown(false);
            shown->Close();
        }),
                       overlay->GetElementsByIds(model->childIds()));
        setOverlayShown(true);
    }
    const Ref<rml::Document> root = scene->getRootDocument();
    if (!root)
        return;
    scene->updateNavScene(root);
    // The overlay may already have been closed by its own button, hence the weak reference. The
    // flag is written directly, since the room it would restyle is going away too.
    root->AddUnloadListener([weak = Weak<rml::Document>(overlay)] {
            ClearPlaceholder();
            Runtime::get<Overlay>().shown = false;
            if (const Ref<rml::Document> shown = weak.lock())
                shown->Close();
        })
        .keep();
}

// Also takes the class off again once the flag is false; a null room is ignored.
void KeepRoomClear(rml::Document* room) {
    if (const Ref<rml::Element> body = room ? room->GetElementById("chat_room") : nullptr)
        body->SetClass("beside_overlay", Runtime::get<Overlay>().shown);
}

// Each early return leaves nothing held, because the pair is stored only after the fragment exists
// and the view is bound to it.
Ref<ViewModel> CreatePlaceholder() {
    if (placeholder().element || placeholder().view) {
        // The new one replaces it.
        log::warning("already have element and view model for placeholder");
        ClearPlaceholder();
    }
    const Ref<ChatScene> scene = ChatScene::GetChatScene();
    const Ref<rml::Element> container =
        scene && scene->chat_input ? scene->chat_input->GetElementById("input_container") : nullptr;
    if (!container)
        return {};
    const Ref<rml::Element> fragment = container->AppendChildFromComponent("input_placeholder");
    if (!fragment)
        return {};
    // Taps go through to the input beneath.
    fragment->SetAttribute("passthrough-clicks", "true");
    const Ref<ViewModel> view = MVCView::Instance(InputPlaceholder::kViewName);
    view->bind(fragment);
    if (const Ref<InputPlaceholder> behaviour = view->view<InputPlaceholder>())
        behaviour->attachInput(container->GetElementById("input"));
    placeholder() = {fragment, view};
    return view;
}

Ref<ViewModel> GetPlaceholderView() {
    return placeholder().view;
}

// Unbinds the view while its element is still in the document, then removes the element. With
// nothing held it does nothing, so it may be called repeatedly.
void ClearPlaceholder() {
    Placeholder& held = placeholder();
    if (held.view)
        held.view->unbind();
    if (held.element)
        held.element->RemoveFromParent();
    held = {};
}

// Needs the feature to be active, an alliance and the action's definition. A player without a
// count record has not used the action yet, so the answer is true.
bool CanIncreaseLoyaltyChatStash() {
    if (!GameFeatureProvince::isActive(kFeature) || !AllianceController::GetInstance().hasAlliance())
        return false;
    constexpr std::string_view uid = AllianceController::ALLIANCE_INCREASE_LOYALTY_CHAT_ACTION;
    if (!ActionCount::GetByUID(uid)) {
        log::warning("no action count, missing ActionCount data with uid %s", uid);
        return false;
    }
    const Ref<EmpireActionCount> done = EmpireActionCount::GetByActionUID(uid);
    return !done || done->canUse();
}

// Callers get a large number instead of an error when the action's definition is missing.
double GetTimeTillReset() {
    const ActionCount* action = ActionCount::GetByUID(AllianceController::ALLIANCE_INCREASE_LOYALTY_CHAT_ACTION);
    if (!action) {
        log::warning("Attempting to get time till reset when there is no action");
        return kNoActionTimeTillReset;
    }
    return action->getRemainingDuration();
}

} // namespace veldrane::AllianceLoyaltyChatUtils
