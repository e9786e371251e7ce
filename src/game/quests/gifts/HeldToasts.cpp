/*
 * Queues toast callbacks while held and runs them on release.
 */
#include "game/quests/gifts/HeldToasts.h"

namespace veldrane {

void HeldToasts::show(std::vector<std::function<void()>> toasts) {
    if (_held) {
        for (auto& toast : toasts)
            _waiting.push_back(std::move(toast));
        return;
    }
    for (const auto& toast : toasts)
        toast();
}

void HeldToasts::release() {
    _held = false;
    // The list is emptied before it runs, so a second release repeats nothing.
    for (const auto& toast : std::exchange(_waiting, {}))
        toast();
}

} // namespace veldrane
