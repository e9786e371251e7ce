/*
 * Keeps timers in a map by name, where has() sees an entry in any state and isPending() only one
 * still active.
 */
#include "game/app/utils/OneShotTimers.h"

#include "base/Log.h"

namespace veldrane {

void OneShotTimers::cleanupOneShotTimers() {
    // Empties the member before the first cancel, so nothing that runs meanwhile meets a
    // half-cleared map.
    for (auto& [name, timer] : std::exchange(_timers, {}))
        timer->cancel();
}

bool OneShotTimers::isPending(std::string_view name) const {
    const auto found = _timers.find(name);
    return found != _timers.end() && found->second->isActive();
}

void createOneShotTimer(OneShotTimers& owner, const std::string& name, double seconds, std::function<void()> callback,
                        bool no_recreate) {
    if (owner.has(name)) {
        if (no_recreate)
            return;
        cleanupOneShotTimer(owner, name);
    }
    owner._timers[name] = make<ZRTimer>(seconds, std::move(callback));
}

void cleanupOneShotTimer(OneShotTimers& owner, std::string_view name) {
    const auto found = owner._timers.find(name);
    if (found == owner._timers.end())
        return log::error("Tried to call cleanupOneShotTimer on non-oneshot timer: %s", name);
    // Cancelled explicitly, as dropping this reference need not end a timer that is also held
    // elsewhere.
    found->second->cancel();
    owner._timers.erase(found);
}

} // namespace veldrane
