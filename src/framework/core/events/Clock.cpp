/*
 * Publishes the server time as `now` on init and whenever listening starts, then from a repeating
 * one-second timer that is cancelled when listening stops.
 */
#include "framework/core/events/Clock.h"

#include "platform/app/Clock.h"
#include "platform/app/ServerTime.h"

namespace veldrane {

void Clock::init() {
    tick();
    setListenStateCallback(guard([this](bool listened) { setTicking(listened); }));
}

void Clock::setTicking(bool ticking) {
    if (!ticking) {
        _timer.cancel();
        return;
    }
    _timer = make<ZRTimer>(1.0, true, [this] { tick(); });
    tick();
}

void Clock::tick() {
    set("now"_k, serverTime());
}

} // namespace veldrane
