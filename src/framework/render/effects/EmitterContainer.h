#pragma once

#include "platform/scenegraph/particles/ParticleContext.h"

namespace veldrane {

/// The emitters of one object of a scene, at most one of each effect.
class EmitterContainer final {
public:
    explicit EmitterContainer(Ref<scenegraph::ParticleContext> particleContext)
        : _context(std::move(particleContext)) {}

    /// Kills the emitters; nothing has any effect afterwards.
    void unload();
    const Ref<scenegraph::ParticleContext>& getParticleContext() const { return _context; }
    /// Another context than before kills the emitters.
    void setParticleContext(Ref<scenegraph::ParticleContext> particleContext);

    void createEmitterForEffect(const std::string& effect, const Vector3f& pos, bool isometric = false);
    /// Lets the particles live out their time.
    void stopAllFX();
    void killAllFX();

private:
    Ref<scenegraph::ParticleContext> _context;
    std::map<std::string, int> _fx;
};

} // namespace veldrane
