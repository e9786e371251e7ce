#pragma once

#include "platform/scenegraph/graph/Node.h"
#include "platform/scenegraph/particles/ParticleContext.h"

namespace veldrane::scenegraph {

/// Shows a particle context of its own inside a layer, so that effects can lie between the layers of a scene.
class ParticleNode final : public Node {
public:
    explicit ParticleNode(ParticleSpace space = ParticleSpace::World) : _context(make<ParticleContext>(space)) {}

    const Ref<ParticleContext>& getParticleContext() const { return _context; }

private:
    void collectContent(RenderQueue& queue, const Placement& placement) const override {
        _context->collect(queue, placement);
    }
    Bounds contentBounds() const override { return Bounds::Everything(); }

    Ref<ParticleContext> _context;
};

} // namespace veldrane::scenegraph
