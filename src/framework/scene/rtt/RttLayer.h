#pragma once

#include "platform/scenegraph/Scene.h"
#include "platform/scenegraph/graph/Layer.h"

namespace veldrane {

/// Adds a layer that blends with premultiplied alpha, as drawing into a transparent texture needs.
inline Ref<scenegraph::Layer> addRttLayer(scenegraph::Scene& scene, std::string name) {
    const auto layer = make<scenegraph::Layer>(scenegraph::LayerOptions{
        .name = std::move(name), .blend = {gfx::BlendFactor::One, gfx::BlendFactor::OneMinusSourceAlpha}});
    scene.addLayer(layer);
    return layer;
}

} // namespace veldrane
