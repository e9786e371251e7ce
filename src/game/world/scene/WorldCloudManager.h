#pragma once

#include "base/Ref.h"

#include <vector>

namespace veldrane {

namespace scenegraph {
class Layer;
class SpriteNode;
} // namespace scenegraph

class WorldSceneBase;

/// Clouds that drift over the zoomed-out map and thin out as the camera comes close.
class WorldCloudManager final : public Object {
public:
    WorldCloudManager(WorldSceneBase& scene, Ref<scenegraph::Layer> layer);

    void createCloud();
    void onUpdate();
    void shutdown();

private:
    Weak<WorldSceneBase> _scene;
    Ref<scenegraph::Layer> _layer;
    std::vector<Ref<scenegraph::SpriteNode>> _clouds;
};

} // namespace veldrane
