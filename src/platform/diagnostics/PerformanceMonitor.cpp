/*
 * Compares frame times, page loads and named stretches with their limits and raises
 * timingThresholdViolated for those that exceed them. The end-of-frame handler counts the frame
 * and then advances the page loads; stretches are judged when they are stopped. All three end in
 * the first judge().
 */
#include "platform/diagnostics/PerformanceMonitor.h"

#include "base/Log.h"
#include "platform/app/Application.h"
#include "platform/app/Clock.h"
#include "platform/app/SystemTime.h"
#include "platform/diagnostics/HeapProbe.h"

namespace veldrane::platform {

namespace {

using Kind = TimingViolation::Kind;

// Both are in seconds. A frame of 0.2 s counts as a stutter and as a hitch.
constexpr double kStutterFrame = 1.0 / 20;
constexpr double kHitchFrame = 1.0 / 8;

} // namespace

PerformanceMonitor::PerformanceMonitor() {
    _frame = Application::GetInstance().onPhase(FramePhase::EndOfFrame, [this] {
        countFrame();
        advancePageLoads();
    });
}

void PerformanceMonitor::writeBenchmarkLog(std::string_view line) {
    log::write(log::Level::Trace, {"Benchmark"}, "%s", line);
}

void PerformanceMonitor::captureProfile(std::string_view name) {
    writeBenchmarkLog(formatText("capture %s - fps=%.1f,heap_kb=%.0f", name,
                                 Application::GetInstance().getFramesPerSecond(),
                                 HeapProbe::GetInstance().getAllocatedKilobytes()));
}

void PerformanceMonitor::setFrameDropLimits(std::string_view tag, double stutterRate, double hitchRate) {
    _tag = tag;
    _stutterLimit = stutterRate;
    _hitchLimit = hitchRate;
    _window = {};
}

void PerformanceMonitor::startUIProfiling(const std::string& tag, double thresholdMs) {
    // Starting a tag that is already running restarts its time.
    _stretches[tag] = {tag, systemTime(), thresholdMs};
}

void PerformanceMonitor::stopUIProfiling(const std::string& tag) {
    // Extracting removes the stretch before handlers run; an unknown tag gives an empty node and
    // nothing is judged.
    if (const auto stretch = _stretches.extract(tag))
        judge(Kind::StartStop, stretch.mapped());
}

void PerformanceMonitor::triggerUILoadProfiling(std::string tag, double thresholdMs, int frames) {
    _pageLoads.push_back({std::move(tag), systemTime(), thresholdMs, frames});
}

void PerformanceMonitor::countFrame() {
    const double delta = Clock::GetInstance().getFrameDelta();
    _window.stutters += delta > kStutterFrame ? 1 : 0;
    _window.hitches += delta >= kHitchFrame ? 1 : 0;
    if (++_window.frames < kWindowFrames)
        return;
    // Reset before judging, so that a handler calling setFrameDropLimits() does not have its new
    // window overwritten. Seven stutters in 100 frames give a rate of 0.07.
    const Window full = std::exchange(_window, {});
    judge({Kind::StutterRate, _tag, double(full.stutters) / full.frames, _stutterLimit});
    judge({Kind::HitchRate, _tag, double(full.hitches) / full.frames, _hitchLimit});
}

void PerformanceMonitor::advancePageLoads() {
    // The list is taken out first, since a handler may trigger another load while this loop runs.
    // A load with frames at 1 is judged at the next end of frame.
    for (Stopwatch& load : std::exchange(_pageLoads, {})) {
        if (--load.framesLeft > 0)
            _pageLoads.push_back(std::move(load));
        else
            judge(Kind::UILoad, load);
    }
}

void PerformanceMonitor::judge(const TimingViolation& measured) const {
    // Strictly greater, so a value equal to its limit passes.
    if (measured.value > measured.threshold)
        timingThresholdViolated(measured);
}

void PerformanceMonitor::judge(Kind kind, const Stopwatch& watch) const {
    judge({kind, watch.tag, (systemTime() - watch.start) * 1000, watch.thresholdMs});
}

} // namespace veldrane::platform
