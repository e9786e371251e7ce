/*
 * Measures server time since the last yield and gives way to the scheduler only once the interval
 * is over.
 */
#include "framework/core/tasks/TimedYielder.h"

#include "framework/core/tasks/TaskScheduler.h"
#include "platform/app/ServerTime.h"

namespace veldrane {

TimedYielder::TimedYielder(double interval) : _interval(interval), _time(serverTime()) {}

void TimedYielder::yield(bool async) {
    if (!async)
        return;
    const double now = serverTime();
    // With an interval of 0.7 and a mark at 10.0, a call at 10.6 returns and one at 10.8 yields.
    if (now < _time + _interval)
        return;
    TaskScheduler::GetInstance().yield();
    _time = now;
}

} // namespace veldrane
