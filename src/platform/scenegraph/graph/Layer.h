#pragma once

#include "platform/scenegraph/graph/Node.h"
#include "platform/scenegraph/graph/RenderQueue.h"

namespace veldrane::scenegraph {

struct LayerOptions {
    std::string name = {};
    SortMode sortMode = SortMode::BackToFront;
    /// A scene keeps its layers by this number, and those with the same one in the order they were added.
    int order = 0;
    gfx::Blend blend = {};
};

/// The root of a tree of nodes that are sorted and blended together.
class Layer final : public Node {
public:
    explicit Layer(LayerOptions options = {});

    int getOrder() const { return _order; }
    void setSortMode(SortMode mode) { _sortMode = mode; }
    void setBlend(gfx::Blend blend) { _blend = blend; }

    Ref<Scene> getScene() const override { return _scene.lock(); }
    /// Draws on the current `DrawTarget`.
    void draw(const Camera& camera);

private:
    friend class Scene;

    SortMode _sortMode;
    int _order;
    gfx::Blend _blend;
    Weak<Scene> _scene;
    RenderQueue _queue;
};

} // namespace veldrane::scenegraph
