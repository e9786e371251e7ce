/*
 * Works out the countdown that a timed event shows, from the times its subclass supplies.
 */
#include "game/events/GameEventRecord.h"

#include "framework/engine/Localizator.h"
#include "platform/app/ServerTime.h"

#include <algorithm>

namespace veldrane {

double GameEventRecord::getCountdownTime() const {
    const double now = serverTime();
    // With start 100 and end 160, the result is 10 at time 90, 40 at time 120 and 0 at time 170.
    const double until = getStartTime() > now ? getStartTime() : getEndTime();
    return std::max(0.0, until - now);
}

std::string GameEventRecord::getCountdownText() const {
    return Localizator::Localize(getStartTime() > serverTime() ? "gameeventsoptionpopoup_timer_text_start"
                                                               : "gameeventsoptionpopoup_timer_text_end");
}

} // namespace veldrane
