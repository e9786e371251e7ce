#include "platform/app/ZRTimer.h"

#include "base/Errors.h"
#include "base/Log.h"
#include "platform/app/Clock.h"
#include "platform/app/TimerQueue.h"

#include <cmath>
#include <utility>

namespace veldrane::platform {
namespace {

/// Also turns NaN into 0, which would otherwise break the order of the queue.
double notNegative(double seconds) {
    return seconds > 0 ? seconds : 0;
}

} // namespace

ZRTimer::ZRTimer(double interval, bool repeats, Callback callback)
    : _interval(notNegative(interval)), _repeats(repeats), _callback(std::move(callback)),
      _callbackType(&_callback.target_type()) {
    if (!_callback)
        log::critical("Unexpected arguments to ZRTimer %s %s", "nil", "nil");
}

Ref<ZRTimer> ZRTimer::At(double systemTime, Callback callback) {
    return make<ZRTimer>(systemTime - Clock::GetInstance().getSystemTime(), std::move(callback));
}

void ZRTimer::cancel() {
    stop();
    _released = true;
    // The callback may own the last reference to this timer.
    const Callback released = std::exchange(_callback, nullptr);
}

void ZRTimer::stop() {
    _ticket = 0;
    _cancelled = true;
}

void ZRTimer::rearm(double delay) {
    if (!_released) {
        _cancelled = false;
        arm(Clock::GetInstance().getSystemTime() + notNegative(delay));
    }
}

void ZRTimer::arm(double fireTime) {
    _fireTime = fireTime;
    TimerQueue::GetInstance().add(*this);
}

void ZRTimer::fire(double now) {
    _ticket = 0;
    if (_repeats) {
        const double beats = _interval > 0 ? std::floor((now - _fireTime) / _interval) + 1 : 0;
        arm(_fireTime + beats * _interval);
    }
    // Held here so that cancelling from inside the call does not destroy the running callback.
    Callback callback = std::exchange(_callback, nullptr);
    if (callback)
        protect(callback);
    if (!_released)
        _callback = std::move(callback);
}

ScopedTimer& ScopedTimer::operator=(ScopedTimer&& other) noexcept {
    if (this != &other)
        const ScopedTimer previous(std::exchange(_timer, std::exchange(other._timer, {})));
    return *this;
}

void ScopedTimer::cancel() {
    if (const Ref<ZRTimer> timer = std::exchange(_timer, {}))
        timer->cancel();
}

} // namespace veldrane::platform
