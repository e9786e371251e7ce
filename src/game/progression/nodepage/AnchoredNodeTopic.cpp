/*
 * Draws a node's label from its view model: the template opens the component's slots to clicks,
 * and formatTemplate then shows or hides the frame effect and the feature lock through the "hide"
 * class.
 */
#include "game/progression/nodepage/AnchoredNodeTopic.h"

#include "framework/engine/Localizator.h"
#include "game/progression/model/NodePageViewModel.h"
#include "game/progression/model/NodeViewModel.h"

namespace veldrane {

namespace {

// An id that the element tree lacks is skipped.
void hideChild(rml::Element& root, std::string_view id, bool hidden) {
    if (const Ref<rml::Element> element = root.GetElementById(id))
        element->SetClass("hide", hidden);
}

} // namespace

AnchoredNodeTopic::AnchoredNodeTopic(const AnchoredProps& anchor, std::string uid,
                                     Ref<NodePageViewModel> view_model_facade, Children children)
    : AnchoredRocketRenderable(anchor, std::move(children)), uid(std::move(uid)),
      view_model_facade(std::move(view_model_facade)) {}

Markup AnchoredNodeTopic::getTemplate() const {
    Markup slots;
    for (const std::string_view slot : kPassthroughSlots)
        slots = markup("{}<data name='{}' passthrough-clicks='true'/>", slots, slot);
    return markup("<component src='research_topic'>{}</component>", slots);
}

void AnchoredNodeTopic::formatTemplate(rml::Element& elem) {
    if (!view_model)
        return;
    // An unset node state also differs from MAX, so it hides the effect.
    if (elem.GetElementById("frame_effect"))
        hideChild(elem, "frame_effect", view_model->getNodeState() != NodeState::MAX);
    formatFeatureLock(elem, *view_model);
}

void AnchoredNodeTopic::formatFeatureLock(rml::Element& elem, const NodeViewModel& model) {
    // For an unlocked feature only the chain is hidden; the block icon and the level text stay as
    // they are.
    if (model.feature_state != FeatureState::LOCKED) {
        hideChild(elem, "research_topic_lock_chain", true);
        return;
    }
    hideChild(elem, "research_topic_lock_chain", false);
    if (const Ref<rml::Element> text = elem.GetElementById("level_req_text"))
        text->SetInnerText(Localizator::Localize(model.next_level));
    hideChild(elem, "block_icon", true);
    // A next level of 1, the field's default, shows no requirement; with 5 the text stays visible.
    hideChild(elem, "level_req_text", model.next_level == 1);
}

void AnchoredNodeTopic::cleanup() {
    // Without a view model a later formatTemplate returns at once.
    view_model.reset();
    view_model_facade.reset();
    AnchoredRocketRenderable::cleanup();
}

} // namespace veldrane
