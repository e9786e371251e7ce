#pragma once

#include "base/math/Color.h"
#include "framework/core/containers/PoolFactory.h"
#include "framework/render/camera/CameraRoles.h"
#include "framework/render/tree/BasicRenderable.h"
#include "game/progression/nodepage/NodeTopicView.h"

#include <functional>
#include <memory>

namespace veldrane {

class CompositeSpriteRenderable;
class NodeProgressBar;
class NodeViewModel;
class Renderer;
class SpriteRenderable;
class SpriteSceneNodeRenderable;
class TextNodeRenderable;

class NodeTopicComposite;

/// What a sprite-drawn node is made and reset with. A placeholder and the composite it borrows share one record.
struct NodeTopicProps {
    /// The node's box: the middles of its top and left edges.
    Vector3f world_top;
    Vector3f world_left;
    /// None until the node group hands one over.
    Ref<NodeViewModel> view_model;
    std::function<void()> on_frame_click;
    bool on_frame_click_enabled = false;
    std::string automation_id;
    /// For pooled use: runs with the borrowed composite whenever the node is found in view.
    std::function<void(NodeTopicComposite&)> trigger_in_camera;
};
using SharedNodeTopicProps = std::shared_ptr<NodeTopicProps>;

/// The per-deployment look of sprite-drawn nodes.
namespace NodeTopicCompositeVariant {
inline constexpr double text_frame_height = 0.4;
/// Unset here: the name takes the text node's own colour.
inline constexpr std::optional<ColorB> name_text_color = std::nullopt;
inline constexpr double progress_bar_height_factor = 0.53;
inline constexpr ColorB progress_tint{49, 117, 144, 255};
inline constexpr ColorB progress_bg_tint{12, 22, 28, 255};
inline constexpr ColorB progress_max_tint{230, 142, 0, 255};
} // namespace NodeTopicCompositeVariant

/// A node drawn with sprites: name, frame, a cover and a lock for a node that cannot be progressed, its image, a
/// level bar and the loading template beneath. Its parts are built once, for the box of the first node it serves, so
/// every node of a page must have the one template's size.
class NodeTopicComposite : public BasicRenderableProxy, public NodeTopicView {
public:
    explicit NodeTopicComposite(SharedNodeTopicProps props = std::make_shared<NodeTopicProps>());

    /// What the pool calls on every lending.
    void reset(const SharedNodeTopicProps& props);
    void setupOnReset(const SharedNodeTopicProps& props);
    /// Builds the parts, once.
    void setupOnce();
    void updateViewModel(const Ref<NodeViewModel>& view_model) override;
    void update() override;
    virtual void formatNode(const NodeViewModel& view_model);
    virtual void formatFeatureLock(const NodeViewModel& view_model);
    void cleanup() override;

    bool setup = false;
    double width = 0;
    double height = 0;
    Ref<TextNodeRenderable> requirement_text;
    Ref<TextNodeRenderable> name_text;
    Ref<SpriteRenderable> lock_display;
    Ref<SpriteRenderable> frame_display;
    Ref<SpriteRenderable> cover_display;
    Ref<SpriteRenderable> image_display;
    Ref<NodeProgressBar> progress_bar;
    Ref<CompositeSpriteRenderable> loading_state_display;
    /// Holds all the parts, at the node's centre.
    Ref<SpriteSceneNodeRenderable> grouping;

protected:
    SharedNodeTopicProps _props;
};

/// What a node group hands to the pool's placeholder maker.
struct NodeTopicPlaceholderData {
    std::string uid;
    Weak<Renderer> renderer;
    Vector3f world_top;
    Vector3f world_left;
    std::string automation_id;
};

class PooledNodeTopicComposite;
using NodeTopicCompositePool = PoolFactory<NodeTopicComposite, Ref<PooledNodeTopicComposite>, NodeTopicPlaceholderData>;

/// Stands at a node's place and borrows a composite from the pool only while the node is in the camera's view, so that
/// a page of many nodes holds about as many composites as fit on the screen.
class PooledNodeTopicComposite final : public NodeTopicComposite, public CameraPoolable {
public:
    /// A pool whose placeholders are of this kind. The controllers make one for each page.
    static Ref<NodeTopicCompositePool> MakePool(std::function<void(NodeTopicComposite&)> trigger_in_camera = {});

    PooledNodeTopicComposite(const NodeTopicPlaceholderData& data, Ref<NodeTopicCompositePool> factory,
                             std::function<void(NodeTopicComposite&)> trigger_in_camera = {});

    void updateViewModel(const Ref<NodeViewModel>& view_model) override;
    /// The composite takes it at its next lending.
    void setupOnCursorPress(std::function<void()> func);
    void update() override;
    void unload() override { returnObj(); }
    void cleanup() override;

    void borrowObj() override;
    void returnObj() override;
    void inCamera() override;

    const Ref<NodeTopicComposite>& getInstance() const { return _instance; }

private:
    Weak<Renderer> _renderer;
    Ref<NodeTopicCompositePool> _factory;
    Ref<NodeTopicComposite> _instance;
};

} // namespace veldrane
