/*
 * Keeps at most one emitter for each effect name, made in the current particle context. Handles
 * are held only while there is a context, so the loops that end them never meet an empty one.
 */
#include "framework/render/effects/EmitterContainer.h"

namespace veldrane {

void EmitterContainer::unload() {
    killAllFX();
    _context.reset();
}

void EmitterContainer::setParticleContext(Ref<scenegraph::ParticleContext> particleContext) {
    // The handles belong to the old context, so they must be killed before it is replaced.
    if (particleContext != _context)
        killAllFX();
    _context = std::move(particleContext);
}

void EmitterContainer::createEmitterForEffect(const std::string& effect, const Vector3f& pos, bool isometric) {
    if (!_context || _fx.contains(effect))
        return;
    const int handle = _context->createEmitter(effect, pos);
    // A refused effect is not recorded, so a later call can try again.
    if (handle < 0)
        return;
    _fx.emplace(effect, handle);
    if (isometric)
        _context->setIsometric(handle);
}

void EmitterContainer::stopAllFX() {
    for (const auto& [effect, handle] : std::exchange(_fx, {}))
        _context->releaseEmitter(handle);
}

void EmitterContainer::killAllFX() {
    for (const auto& [effect, handle] : std::exchange(_fx, {}))
        _context->killEmitter(handle);
}

} // namespace veldrane
