#include "framework/core/tasks/TimedYielder.h"

#include "framework/core/tasks/TaskScheduler.h"
#include "platform/app/Clock.h"

namespace veldrane {

TimedYielder::TimedYielder(double interval)
    : _interval(interval), _time(platform::Clock::GetInstance().getServerTime()) {}

void TimedYielder::yield(bool async) {
    if (!async)
        return;
    const double now = platform::Clock::GetInstance().getServerTime();
    if (now < _time + _interval)
        return;
    TaskScheduler::GetInstance().yield();
    _time = now;
}

} // namespace veldrane
