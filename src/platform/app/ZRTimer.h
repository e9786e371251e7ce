#pragma once

#include "base/Ref.h"

#include <cstdint>
#include <functional>
#include <typeinfo>

namespace veldrane::platform {

/// Calls back after an interval, once or repeatedly: `make<ZRTimer>(1.0, true, callback)`.
///
/// A timer lives until it is done or cancelled, whether or not its `Ref` is kept; `ScopedTimer` ties it to an owner.
/// Timers fire in the timer phase in order of fire time, at most once a frame and never in the phase that armed them.
/// A repeating timer keeps its beat and does not make up for ticks that it missed.
class ZRTimer final : public Object {
public:
    using Callback = std::function<void()>;

    explicit ZRTimer(Callback callback) : ZRTimer(0, false, std::move(callback)) {}
    ZRTimer(double interval, Callback callback) : ZRTimer(interval, false, std::move(callback)) {}
    template <std::same_as<bool> Bool>
    ZRTimer(Bool repeats, Callback callback) : ZRTimer(0, repeats, std::move(callback)) {}
    ZRTimer(double interval, bool repeats, Callback callback);

    /// Fires once at that system time.
    static Ref<ZRTimer> At(double systemTime, Callback callback);

    /// Whether it is going to fire. A one-shot timer is no longer active when its callback runs.
    bool isActive() const { return _ticket != 0; }
    /// Whether `cancel` or `stop` was called since it was last armed.
    bool isCancelled() const { return _cancelled; }
    /// The system time of the next fire, or of the last one that was planned.
    double getFireTime() const { return _fireTime; }
    /// The type of the callback it was made with, which names the function that armed it, also once it is released.
    const std::type_info& getCallbackType() const { return *_callbackType; }

    /// Ends the timer for good and releases its callback. Safe from inside that callback, and safe to repeat.
    void cancel();
    /// Drops the pending fire but keeps the callback for `rearm`.
    void stop();
    /// Fires after `delay` in place of any pending fire; a repeating timer then goes on at its interval.
    void rearm(double delay);

private:
    friend class TimerQueue;

    void init() override { rearm(_interval); }
    void arm(double fireTime);
    void fire(double now);

    double _interval;
    bool _repeats;
    bool _cancelled = false;
    bool _released = false;
    double _fireTime = 0;
    /// Orders timers of equal fire time; 0 while the timer is not queued.
    std::uint64_t _ticket = 0;
    Callback _callback;
    const std::type_info* _callbackType;
};

/// Cancels its timer when it is destroyed or given another: `_refresh = make<ZRTimer>(1.0, true, [this] { ... })`.
class ScopedTimer {
public:
    ScopedTimer() = default;
    ScopedTimer(Ref<ZRTimer> timer) : _timer(std::move(timer)) {}
    ScopedTimer(ScopedTimer&&) noexcept = default;
    ScopedTimer& operator=(ScopedTimer&& other) noexcept;
    ~ScopedTimer() { cancel(); }

    bool isActive() const { return _timer && _timer->isActive(); }
    void cancel();
    const Ref<ZRTimer>& get() const { return _timer; }

private:
    Ref<ZRTimer> _timer;
};

} // namespace veldrane::platform

namespace veldrane {
using platform::ScopedTimer;
using platform::ZRTimer;
} // namespace veldrane
