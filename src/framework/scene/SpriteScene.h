#pragma once

#include "framework/scene/SceneBase.h"
#include "platform/scenegraph/graph/Layer.h"

namespace veldrane {

/// Adds sprite layers and lights to a kind of scene. Layers count from 0.
template <class Scene> class WithSpriteLayers : public Scene {
public:
    explicit WithSpriteLayers(std::string name) : Scene(std::move(name)) {}

    /// For an `onDraw` that draws between the layers. Both ends are included.
    virtual void onDrawLayers(const scenegraph::Camera& camera, int first, int last) {
        this->getZRObj()->drawLayers(camera, first, last);
    }

    int getNumLayers() const { return this->getZRObj()->getNumLayers(); }
    Ref<scenegraph::Layer> getLayer(int index) const { return this->getZRObj()->getLayer(index); }
    Ref<scenegraph::Layer> getLayerByName(std::string_view name) const {
        return this->getZRObj()->getLayerByName(name);
    }
    void addLayer(Ref<scenegraph::Layer> layer) { this->getZRObj()->addLayer(std::move(layer)); }
    void removeLayer(Ref<scenegraph::Layer> layer) { this->getZRObj()->removeLayer(std::move(layer)); }
    void removeAllLayers() { this->getZRObj()->removeAllLayers(); }
    void addLight(Ref<scenegraph::Light> light, int slot) { this->getZRObj()->addLight(std::move(light), slot); }
};

class SpriteScene : public WithSpriteLayers<SceneBase> {
public:
    using WithSpriteLayers::WithSpriteLayers;
};

} // namespace veldrane
