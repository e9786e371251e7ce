#pragma once

#include "framework/render/documents/AnchoredRenderables.h"
#include "game/progression/nodepage/NodeTopicView.h"

namespace veldrane {

class NodePageViewModel;
class NodeViewModel;

/// A node drawn as a label of the component "research_topic" over the node's box in the page's anchored document.
/// This base shows what every tree shares, the mastered frame effect and the feature lock; each tree derives its own,
/// formats its own elements first and calls `formatTemplate` of this one last.
class AnchoredNodeTopic : public AnchoredRocketRenderable, public NodeTopicView {
public:
    /// The slots of the component, which let presses and drags through to the scene.
    static constexpr std::array<std::string_view, 11> kPassthroughSlots = {
        "research_topic",  "container",   "research_topic_lock_chain", "research_topic_frame",
        "block_icon",      "gift_reward", "research_topic_image",      "skill_topic_image",
        "require_lvl_txt", "progress",    "research_full_topic"};

    explicit AnchoredNodeTopic(const AnchoredProps& anchor, std::string uid = {},
                               Ref<NodePageViewModel> view_model_facade = {}, Children children = {});

    void updateViewModel(const Ref<NodeViewModel>& view_model) override { this->view_model = view_model; }
    Markup getTemplate() const override;
    /// Nothing without a view model.
    void formatTemplate(rml::Element& elem) override;
    virtual void formatFeatureLock(rml::Element& elem, const NodeViewModel& view_model);
    void cleanup() override;

    std::string uid;
    Ref<NodePageViewModel> view_model_facade;
    Ref<NodeViewModel> view_model;
};

} // namespace veldrane
