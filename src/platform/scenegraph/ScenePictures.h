#pragma once

#include "platform/rml/Hooks.h"

namespace veldrane::scenegraph {

/// Shows composite sprites, scenes and particle effects inside documents. The director installs it.
class ScenePictures final : public rml::ImageProvider {
public:
    Ref<rml::Picture> createComposite(rml::Element& image, const std::string& file) override;
    Ref<rml::Picture> createSceneView(rml::Element& image, const std::string& sceneName) override;
    Ref<rml::Picture> createParticleEffect(rml::Element& element, const std::string& file) override;
};

} // namespace veldrane::scenegraph
