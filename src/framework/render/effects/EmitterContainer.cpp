#include "framework/render/effects/EmitterContainer.h"

namespace veldrane {

void EmitterContainer::unload() {
    killAllFX();
    _context.reset();
}

void EmitterContainer::createEmitterForEffect(const std::string& effect, const Vector3f& pos) {
    if (!_context || _fx.contains(effect))
        return;
    if (const int handle = _context->createEmitter(effect, pos); handle >= 0)
        _fx.emplace(effect, handle);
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
