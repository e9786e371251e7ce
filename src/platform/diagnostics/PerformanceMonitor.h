#pragma once

#include "base/Runtime.h"
#include "base/Signal.h"

#include <map>
#include <string>
#include <vector>

namespace veldrane::platform {

struct TimingViolation {
    enum class Kind { HitchRate, StutterRate, UILoad, StartStop };

    Kind kind = Kind::HitchRate;
    std::string tag;
    /// Shares from 0 to 1 for the two rates, otherwise milliseconds.
    double value = 0;
    double threshold = 0;
};

/// Times frames, page loads and marked stretches. Its benchmark log is the trace lines that are tagged "Benchmark".
class PerformanceMonitor final : public Singleton<PerformanceMonitor> {
public:
    /// The rates are judged once for every so many frames.
    static constexpr int kWindowFrames = 100;

    PerformanceMonitor();

    void startMarker(std::string_view name) { writeBenchmarkLog(std::string("start ").append(name)); }
    void stopMarker(std::string_view name) { writeBenchmarkLog(std::string("stop ").append(name)); }
    void writeBenchmarkLog(std::string_view line);
    /// Writes the frame rate and the memory in use to the benchmark log.
    void captureProfile(std::string_view name);

    /// Begins a new window of frames. A limit of 1 is never exceeded.
    void setFrameDropLimits(std::string_view tag, double stutterRate, double hitchRate);
    void startUIProfiling(const std::string& tag, double thresholdMs);
    void stopUIProfiling(const std::string& tag);
    /// Times from now to the end of that many frames.
    void triggerUILoadProfiling(std::string tag, double thresholdMs, int frames);

    Signal<const TimingViolation&> timingThresholdViolated;

private:
    struct Stopwatch {
        std::string tag;
        double start = 0;
        double thresholdMs = 0;
        int framesLeft = 0;
    };
    struct Window {
        int frames = 0;
        int stutters = 0;
        int hitches = 0;
    };

    void countFrame();
    void advancePageLoads();
    void judge(const TimingViolation& measured) const;
    void judge(TimingViolation::Kind kind, const Stopwatch& watch) const;

    std::string _tag;
    double _stutterLimit = 1;
    double _hitchLimit = 1;
    Window _window;
    std::map<std::string, Stopwatch> _stretches;
    std::vector<Stopwatch> _pageLoads;
    Connection _frame;
};

} // namespace veldrane::platform
