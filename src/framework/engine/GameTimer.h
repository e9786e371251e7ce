#pragma once

#include "base/Signal.h"
#include "platform/app/ZRTimer.h"

namespace veldrane {

/// Fires once when the server's clock reaches a time. The server clock may be corrected after the timer is armed: a
/// timer that wakes early sleeps again for what is left, and one whose time the correction has brought nearer wakes
/// sooner. A time already past fires in the next frame.
class GameTimer final : public Object {
public:
    GameTimer();

    static Ref<GameTimer> scheduleTimer(double serverTime);

    /// Arms the timer again for another time, in place of the pending one; its listeners stay.
    void schedule(double serverTime);
    void cancel();
    bool isActive() const { return _timer.isActive(); }
    double fireTime() const { return _at; }

    Connection addListener(std::function<void()> listener) { return onTimer.connect(std::move(listener)); }

    Signal<> onTimer;

private:
    void arm();
    void fire();

    double _at = 0;
    platform::ScopedTimer _timer;
    Connection _clockMoved;
    Lifetime _lifetime;
};

} // namespace veldrane
