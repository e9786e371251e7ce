/*
 * Adjusts, once a frame, how much time the heap probe may take. One mode raises the share slowly
 * until a cycle finishes; the other steers towards a wanted number of frames per cycle. Both keep
 * their state in one `Balancer`.
 */
#include "framework/diagnostics/memory/AppMemGcBalancer.h"

#include "base/Numbers.h"
#include "framework/engine/ZRApplication.h"
#include "platform/diagnostics/HeapProbe.h"

namespace veldrane::AppMemGcBalancer {

using platform::HeapProbe;

namespace {

constexpr double kStartScale = 0.25;
constexpr double kCatchUpScale = 0.75;
constexpr double kLeastScale = 0.1;
constexpr double kScaleDecay = 0.95;

struct Balancer {
    void balance() {
        HeapProbe& probe = HeapProbe::GetInstance();
        // Three unfinished frames in a row raise the modifier from 0 to 0.003; a finished cycle
        // puts it back to 0.
        modifier = probe.didFinishCycle() ? GC_TIME_MODIFIER_MIN : modifier + GC_TIME_MODIFIER_ADJUST;
        probe.timeModifier = modifier = clamp(modifier, GC_TIME_MODIFIER_MIN, GC_TIME_MODIFIER_MAX);
    }

    void aimAtLatency(int target, int most) {
        HeapProbe& probe = HeapProbe::GetInstance();
        if (probe.didFinishCycle()) {
            // Finishing early means too much time was given, so the scale shrinks by a twentieth,
            // as from 0.25 to 0.2375.
            if (std::exchange(latency, 0) < target) {
                modifier = GC_TIME_MODIFIER_MIN;
                if (scale > kLeastScale)
                    probe.timeScale = scale *= kScaleDecay;
            }
        } else if (++latency > most) {
            modifier = GC_TIME_MODIFIER_ADJUST;
            probe.timeScale = scale = kCatchUpScale;
            probe.timeModifier = GC_TIME_MODIFIER_MAX;
            // Leaves before the last line, which would overwrite the maximum just set.
            return;
        }
        probe.timeModifier = modifier;
    }

    double modifier = GC_TIME_MODIFIER_MIN;
    double scale = kStartScale;
    int latency = 0;
    Connection frame;
};

} // namespace

void Init() {
    if (HeapProbe::GetInstance().collecting)
        Runtime::get<Balancer>() = {.frame =
                                        ZRApplication::AddUpdateListener([] { Runtime::get<Balancer>().balance(); })};
}

void TargetLatencyMode(int targetLatencyInFrames, int maxLatencyInFrames) {
    // Replacing the whole `Balancer` resets its counters and the connection that `Init` stored.
    Runtime::get<Balancer>() = {.frame = ZRApplication::AddUpdateListener([=] {
                                    Runtime::get<Balancer>().aimAtLatency(targetLatencyInFrames, maxLatencyInFrames);
                                })};
}

} // namespace veldrane::AppMemGcBalancer
