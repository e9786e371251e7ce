#pragma once

#include "base/Numbers.h"
#include "platform/app/ZRTimer.h"

namespace veldrane {

/// The wait of a popup that must not interrupt the player. It doubles with each try and never starts afresh.
class PopupRetry {
public:
    void schedule(ZRTimer::Callback tryAgain) {
        _wait = clamp(2 * _wait, kFirstWait, kLongestWait);
        _timer = make<ZRTimer>(_wait, std::move(tryAgain));
    }
    void cancel() { _timer.cancel(); }

private:
    static constexpr double kFirstWait = 0.5;
    static constexpr double kLongestWait = 10;

    double _wait = 0;
    ScopedTimer _timer;
};

} // namespace veldrane
