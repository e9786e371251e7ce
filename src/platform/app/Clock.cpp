/*
 * Reads the operating system's clocks, or a manual reading once one has been set, and derives the
 * other times from them. Server time is kept as an offset from system time, so it needs no
 * updating between calls to `setServerTime`. Frame figures change when `beginFrame` runs.
 */
#include "platform/app/Clock.h"

#include <algorithm>
#include <ctime>

namespace veldrane::platform {
namespace {

double read(clockid_t clock) {
    timespec now{};
    clock_gettime(clock, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// The boot clock keeps running while the machine sleeps, as the server's does.
const double kProcessStart = read(CLOCK_BOOTTIME);

} // namespace

double Clock::getSystemTime() const {
    return _manual ? _manual->system : read(CLOCK_BOOTTIME) - kProcessStart;
}

double Clock::getWallTime() const {
    return _manual ? _manual->system + _manual->wallOffset : read(CLOCK_REALTIME);
}

double Clock::getProcessorTime() const {
    return _manual && !_realProcessorTime ? _manual->system : read(CLOCK_PROCESS_CPUTIME_ID);
}

double Clock::getServerTime() const {
    return _serverOffset ? getSystemTime() + *_serverOffset : getWallTime();
}

void Clock::setServerTime(double now) {
    // At system time 50, a server time of 1000 stores 950; ten seconds later `getServerTime` gives
    // 60 + 950 = 1010.
    const double offset = now - getSystemTime();
    if (_serverOffset == offset)
        return;
    _serverOffset = offset;
    serverTimeMoved.emit();
}

void Clock::beginFrame() {
    const double now = getSystemTime();
    _frameDelta = now - _frameTime;
    _frameTime = now;
    ++_frameNumber;
}

void Clock::useManualTime(double wallTime, double systemTime) {
    _manual = ManualTime{.system = systemTime, .wallOffset = wallTime - systemTime};
    // Otherwise the next `beginFrame` would compute its delta across two unrelated clocks.
    _frameTime = systemTime;
}

void Clock::advance(double seconds) {
    // A negative step counts as 0, so manual time cannot run backwards. Without a manual clock the
    // call does nothing.
    if (_manual)
        _manual->system += std::max(seconds, 0.0);
}

} // namespace veldrane::platform
