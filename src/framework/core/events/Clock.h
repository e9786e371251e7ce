#pragma once

#include "base/Runtime.h"
#include "framework/data/Watcher.h"
#include "platform/app/ZRTimer.h"

namespace veldrane {

/// An observable table whose field `now` is the server time, refreshed once a second for as long as anyone listens.
/// To read the time, ask `platform::Clock`.
class Clock final : public Watcher, public Singleton<Clock> {
private:
    void init() override;
    void setTicking(bool ticking);
    void tick();

    ScopedTimer _timer;
};

} // namespace veldrane
