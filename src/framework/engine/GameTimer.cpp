/*
 * Turns a server time into a delay for one platform timer, and works that delay out again when the
 * server clock moves while the timer is pending or when it wakes too early.
 */
#include "framework/engine/GameTimer.h"

#include "platform/app/Clock.h"
#include "platform/app/ServerTime.h"

#include <algorithm>

namespace veldrane {

GameTimer::GameTimer() {
    _clockMoved = platform::Clock::GetInstance().serverTimeMoved.connect(_lifetime.guard([this] {
        if (isActive())
            arm();
    }));
}

Ref<GameTimer> GameTimer::scheduleTimer(double serverTime) {
    Ref<GameTimer> timer = make<GameTimer>();
    timer->schedule(serverTime);
    return timer;
}

void GameTimer::schedule(double serverTime) {
    _at = serverTime;
    arm();
}

void GameTimer::cancel() {
    // The platform timer keeps its callback, so that the next schedule arms it again instead of making another.
    if (const Ref<platform::ZRTimer>& timer = _timer.get())
        timer->stop();
}

void GameTimer::arm() {
    // At server time 97, a time of 100 gives a delay of 3; at 105 it gives 0 rather than -5.
    const double delay = std::max(0.0, _at - veldrane::serverTime());
    if (const Ref<platform::ZRTimer>& timer = _timer.get())
        timer->rearm(delay);
    else
        _timer = make<platform::ZRTimer>(delay, _lifetime.guard([this] { fire(); }));
}

void GameTimer::fire() {
    if (veldrane::serverTime() < _at) {
        arm();
        return;
    }
    // A listener may drop the last reference to this timer; this one keeps the object alive until
    // the emit returns.
    const Ref<GameTimer> keep(this);
    onTimer.emit();
}

} // namespace veldrane
