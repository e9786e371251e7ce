#pragma once

#include "framework/render/camera/CameraRoles.h"
#include "framework/render/tree/BasicRenderable.h"
#include "game/progression/model/NodePageViewModel.h"
#include "game/progression/nodepage/NodeTopicComposite.h"

namespace veldrane {

struct NodeGroupProps {
    std::string uid;
    /// Supplies the node's view model and tells of its changes.
    Ref<NodePageViewModel> view_model_facade;
    std::optional<Vector3f> world_top = {};
    std::optional<Vector3f> world_left = {};
    /// A ready topic, such as an anchored label; without one the group asks `topic_factory` for a placeholder.
    Ref<BasicRenderable> topic = {};
    Ref<NodeTopicCompositePool> topic_factory = {};
    Weak<Renderer> renderer = {};
    /// What takes the player's press; the topic when none is given.
    Ref<BasicRenderable> press_target = {};
    std::string automation_id = {};
};

/// Ties one node's drawn topic to the page view model: it draws the node's view model into the topic whenever the
/// node changes, keeps the node's box for scrolling and occlusion, and hands the player's press to the tree.
class NodeGroup final : public BasicRenderableProxy, public Anchorable {
public:
    explicit NodeGroup(NodeGroupProps group);

    void updateViewModelFacade(const Ref<NodePageViewModel>& view_model_facade);
    void setDeferred(bool is_deferred) override;
    /// Draws the node's current view model into the topic.
    void update() override;
    /// A label gets the handler as its click, and the node's uid as the id of its element, for tutorial steps.
    void setupOnCursorPress(std::function<void()> func);
    void cleanup() override;

    void forceLayout() override {}
    void setLayoutService(CameraLayoutService& /*service*/) override {}
    Ref<BasicRenderable> getContainer() const override { return {}; }
    void onAnchorLayout(const AnchorLayout& /*event*/) override {}

    const Ref<BasicRenderable>& topic() const { return node_topic; }

    Ref<BasicRenderable> node_topic;
    std::string uid;
    Ref<NodePageViewModel> view_model_facade;
    std::optional<Vector3f> world_top;
    std::optional<Vector3f> world_left;
    Ref<BasicRenderable> press_target;

protected:
    void init() override;

private:
    NodeUpdateCallback _updateCallback;
};

} // namespace veldrane
