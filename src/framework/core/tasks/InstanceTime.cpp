/*
 * Keeps timers sorted by their due time on a clock that is moved by hand.
 */
#include "framework/core/tasks/InstanceTime.h"

#include <vector>

namespace veldrane {

void InstanceTime::scheduleTimer(SceneTimer timer) {
    _timers.emplace(_now + timer.seconds, std::move(timer.function));
}

void InstanceTime::advanceSceneTime(double seconds) {
    _now += seconds;
    // Collected before any runs, because the functions may add timers. `_now` has already moved,
    // so those count from the new time.
    std::vector<std::function<void()>> due;
    while (!_timers.empty() && _timers.begin()->first <= _now)
        due.push_back(std::move(_timers.extract(_timers.begin()).mapped()));
    for (const auto& function : due)
        function();
}

} // namespace veldrane
