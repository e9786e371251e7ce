#pragma once

#include "base/Runtime.h"
#include "base/Signal.h"

#include <cstdint>
#include <optional>

namespace veldrane::platform {

/// Every time that the client reads, in seconds. Nothing else asks the operating system for the time.
class Clock final : public Singleton<Clock> {
public:
    /// Time since the process started. Never goes back; use it for durations and deadlines.
    double getSystemTime() const;
    /// The device's idea of the Unix time. The user can change it.
    double getWallTime() const;
    /// Processor time that the process has used.
    double getProcessorTime() const;

    /// The server's Unix time, which is the wall time until `setServerTime` has been called.
    double getServerTime() const;
    /// From here on the server time runs with the system time, whatever is done to the device's clock.
    void setServerTime(double now);
    bool hasServerTime() const { return _serverOffset.has_value(); }
    /// Told after `setServerTime` has moved the server time.
    Signal<> serverTimeMoved;

    /// Counts from 1; it is 0 before the first frame.
    std::uint64_t getFrameNumber() const { return _frameNumber; }
    /// The system time at which this frame began.
    double getFrameTime() const { return _frameTime; }
    /// Time from the beginning of the last frame to the beginning of this one.
    double getFrameDelta() const { return _frameDelta; }
    /// Time spent in this frame so far.
    double getFrameElapsedTime() const { return getSystemTime() - _frameTime; }
    void beginFrame();

    /// Stops all clocks at the given readings; only `advance` moves them from then on.
    void useManualTime(double wallTime, double systemTime = 0);
    bool isManual() const { return _manual.has_value(); }
    /// Moves a manual clock on. Called inside a frame, it stands for work that took that long.
    void advance(double seconds);
    /// Lets a manual clock read the processor time that the process really used, so that work budgeted on it is
    /// spread over frames as on a device, while the other clocks stay where `advance` puts them.
    void useRealProcessorTime() { _realProcessorTime = true; }

private:
    struct ManualTime {
        double system;
        double wallOffset;
    };

    std::optional<ManualTime> _manual;
    bool _realProcessorTime = false;
    std::optional<double> _serverOffset;
    std::uint64_t _frameNumber = 0;
    double _frameTime = getSystemTime();
    double _frameDelta = 0;
};

} // namespace veldrane::platform
