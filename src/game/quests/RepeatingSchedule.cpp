/*
 * Derives the windows of a repeating schedule from its start, duration, interval and termination.
 * Zeros have meanings of their own: no duration means it stays open, no interval means a single
 * window, and no termination means no last day. The feature switch is tested first throughout and
 * overrides the numbers.
 */
#include "game/quests/RepeatingSchedule.h"

#include "base/Numbers.h"
#include "framework/data/GameFeatureCohort.h"
#include "platform/app/ServerTime.h"

#include <algorithm>
#include <cmath>

namespace veldrane {
namespace {

bool allEnabled() {
    return GameFeatureCohort::isActive(RepeatingSchedule::QAEnableAllScheduleFG);
}

} // namespace

// With start 1000, duration 100 and interval 500, time 1550 is 50 into its repetition and active,
// while 1600 is 100 into it and not. The window's end is thus exclusive, but the termination time
// itself still counts as inside.
bool RepeatingSchedule::isActiveNow(double t) const {
    if (allEnabled())
        return true;
    if (t < start() || (termination() != 0 && t > termination()))
        return false;
    if (duration() == 0)
        return true;
    if (interval() == 0)
        return t - start() < duration();
    return std::fmod(t - start(), interval()) < duration();
}

int RepeatingSchedule::getRepeatCounter(double t) const {
    if (allEnabled() || interval() == 0)
        return 0;
    return std::max(0, static_cast<int>(std::floor((t - start()) / interval())));
}

double RepeatingSchedule::getStartTimeWithCounter(int counter) const {
    if (allEnabled() || duration() == 0)
        return start();
    return start() + interval() * counter;
}

double RepeatingSchedule::getExpirationTimeWithCounter(int counter) const {
    if (allEnabled() || duration() == 0)
        return 0;
    return start() + interval() * counter + duration();
}

double RepeatingSchedule::getExpirationTime(double t) const {
    if (allEnabled() || duration() == 0)
        return 0;
    if (interval() == 0)
        return start() + duration();
    // Before the start the repetition counts below 0, so this end lies before the start too.
    const double end = std::floor((t - start()) / interval()) * interval() + duration() + start();
    // The repetition's start, not its end, is held against the termination, so a window that
    // opened in time keeps its full end.
    return termination() > 0 && end - duration() > termination() ? 0 : end;
}

double RepeatingSchedule::getExpirationTime() const {
    return getExpirationTime(serverTime());
}

double RepeatingSchedule::getRemainingTime() const {
    if (allEnabled() || duration() == 0)
        return -1;
    // Between windows the end already lies in the past, so the difference is negative and is
    // raised to 0.
    return std::max(0.0, getExpirationTime() - serverTime());
}

bool RepeatingSchedule::isNeverExpire() const {
    return allEnabled() || duration() == 0;
}

double RepeatingSchedule::getTimeLeftToEnd() const {
    if (allEnabled())
        return 0;
    const double now = serverTime();
    return getStartTimeWithCounter(getRepeatCounter(now) + 1) - now;
}

double RepeatingSchedule::getNextStartTime() const {
    if (allEnabled() || duration() == 0 || interval() == 0)
        return 0;
    const double end = getExpirationTime();
    if (end == 0)
        return 0;
    // Taking the duration off the end gives this repetition's start, and one interval more the
    // next: 1600 + 500 - 100 = 2000.
    const double next = end + interval() - duration();
    return termination() > 0 && next > termination() ? 0 : next;
}

RequirementAnswer RepeatingSchedule::meetsRequirement(double requirement) const {
    return {.met = isActiveNow(serverTime()), .value = 1, .requirement = requirement};
}

} // namespace veldrane
