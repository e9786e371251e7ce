#include "game/social/chat/AllianceLoyaltyChatUtils.h"

#include "base/Log.h"
#include "framework/data/GameFeatureCohort.h"
#include "game/alliance/AllianceController.h"
#include "game/city/empire/ActionCount.h"
#include "game/social/chat/screens/ChatScene.h"
#include "platform/rml/Document.h"
#include "platform/rml/Element.h"

namespace veldrane::AllianceLoyaltyChatUtils {

namespace {

constexpr double kNoActionTimeTillReset = 100000;

/// The one placeholder that the chat input holds at a time.
struct Placeholder {
    Weak<rml::Element> element;
};

Placeholder& placeholder() {
    return Runtime::get<Placeholder>();
}

} // namespace

void AttachToAllianceTab() {
    const Ref<ChatScene> scene = ChatScene::GetChatScene();
    if (!scene)
        return;
    CreatePlaceholder();
    const Ref<rml::Document> overlay = scene->loadFloatingDocument("v_loyalty_chat_overlay.rml");
    if (overlay)
        if (const Ref<rml::Element> close = overlay->GetElementById("close_button"))
            close
                ->AddEventListener("click",
                                   [weak = Weak<rml::Document>(overlay)](rml::Event&) {
                                       if (const Ref<rml::Document> shown = weak.lock())
                                           shown->Close();
                                   })
                .keep();
    const Ref<rml::Document> root = scene->getRootDocument();
    if (!root)
        return;
    scene->updateNavScene(root);
    root->AddUnloadListener([weak = Weak<rml::Document>(overlay)] {
            ClearPlaceholder();
            if (const Ref<rml::Document> shown = weak.lock())
                shown->Close();
        })
        .keep();
}

Ref<rml::Element> CreatePlaceholder() {
    if (placeholder().element.lock())
        log::warning("already have element and view model for placeholder");
    const Ref<ChatScene> scene = ChatScene::GetChatScene();
    const Ref<rml::Element> container =
        scene && scene->chat_input ? scene->chat_input->GetElementById("input_container") : nullptr;
    if (!container)
        return {};
    const Ref<rml::Element> fragment = container->AppendChildFromComponent("input_placeholder");
    if (!fragment)
        return {};
    fragment->SetAttribute("passthrough-clicks", "true");
    placeholder().element = fragment;
    return fragment;
}

Ref<rml::Element> GetPlaceholderView() {
    return placeholder().element.lock();
}

void ClearPlaceholder() {
    if (const Ref<rml::Element> element = placeholder().element.lock())
        element->RemoveFromParent();
    placeholder().element = {};
}

bool CanIncreaseLoyaltyChatStash() {
    if (!GameFeatureCohort::isActive(kFeature) || !AllianceController::GetInstance().hasAlliance())
        return false;
    constexpr std::string_view uid = AllianceController::ALLIANCE_INCREASE_LOYALTY_CHAT_ACTION;
    if (!ActionCount::GetByUID(uid)) {
        log::warning("no action count, missing ActionCount data with uid %s", uid);
        return false;
    }
    const Ref<EmpireActionCount> done = EmpireActionCount::GetByActionUID(uid);
    return !done || done->canUse();
}

double GetTimeTillReset() {
    const ActionCount* action = ActionCount::GetByUID(AllianceController::ALLIANCE_INCREASE_LOYALTY_CHAT_ACTION);
    if (!action) {
        log::warning("Attempting to get time till reset when there is no action");
        return kNoActionTimeTillReset;
    }
    return action->getRemainingDuration();
}

} // namespace veldrane::AllianceLoyaltyChatUtils
