/*
 * Rescales percentages of the whole bar to its last 30 percent and posts them as notifications.
 * NextPhase ends any running creep, then either reports the new phase's end or starts a creep,
 * whose repeating timer calls step until the end is reached. The one AutoProgress in Runtime
 * carries label, position and timer from tick to tick.
 */
#include "framework/startup/splash/LoadingBarManager.h"

#include "framework/startup/StartupNotifications.h"
#include "platform/app/ZRNotificationCenter.h"
#include "platform/app/ZRTimer.h"

namespace veldrane::LoadingBarManager {
namespace {

constexpr double kStartSegmentBegin = 0.70;
constexpr bool kRenderLaunchProgressUpdates = true;

struct AutoProgress {
    std::string label;
    int current = 0;
    int end = 0;
    ScopedTimer timer;
};

void step() {
    AutoProgress& progress = Runtime::get<AutoProgress>();
    UpdateProgress(progress.label, progress.current);
    if (progress.current < progress.end)
        ++progress.current;
    else
        CancelAutoProgress();
}

} // namespace

void NextPhase(const Phase& next) {
    CancelAutoProgress();
    if (!next.duration)
        return UpdateProgress(next.name, next.end);
    Runtime::get<AutoProgress>().label = next.name;
    StartAutoProgress(next.start, next.end, *next.duration);
}

void UpdateProgress(std::string_view name, double percent, std::optional<double> duration) {
    // With the segment beginning at 0.70, 70 percent is posted as 0, 79 as 0.3 and 100 as 1;
    // anything under 70 comes out negative.
    ZRNotificationCenter::GetInstance().post(
        kStartGameProgressNotification, {{"label", name},
                                         {"progress", (percent / 100 - kStartSegmentBegin) / (1 - kStartSegmentBegin)},
                                         {"duration", duration},
                                         {"render", kRenderLaunchProgressUpdates}});
}

void StartAutoProgress(int start, int end, double seconds) {
    AutoProgress& progress = Runtime::get<AutoProgress>();
    if (progress.timer.isActive())
        return;
    progress.current = start;
    progress.end = end;
    // Both ends are reported, hence the added 1: 70 to 79 in 5 seconds makes ten reports, 0.5
    // seconds apart, the first from the direct call to step.
    if (start < end)
        progress.timer = make<ZRTimer>(seconds / (end - start + 1), true, step);
    step();
}

void CancelAutoProgress() {
    Runtime::get<AutoProgress>() = {};
}

} // namespace veldrane::LoadingBarManager
