#pragma once

#include "framework/render/documents/DocumentRenderable.h"
#include "framework/render/documents/RocketRenderable.h"
#include "framework/render/tree/SceneRenderer.h"

namespace veldrane {

/// A scene renderer that can also make elements, in the document that was initialised last.
class MixedRenderer final : public SceneRenderer {
public:
    using SceneRenderer::SceneRenderer;

    void cleanup() override {
        _documentRenderable.reset();
        SceneRenderer::cleanup();
    }

    void setupRocketRenderer(DocumentRenderable& document_renderable) { _documentRenderable = &document_renderable; }

    Ref<rml::Element> createRocketElement(const RocketRenderable& rocket_renderable) const {
        return _documentRenderable->getDocument()->CreateFragmentFromRML(rocket_renderable.getTemplate());
    }

private:
    Ref<DocumentRenderable> _documentRenderable;
};

} // namespace veldrane
