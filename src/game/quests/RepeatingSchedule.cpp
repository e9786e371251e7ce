#include "game/quests/RepeatingSchedule.h"

#include "framework/data/GameFeatureCohort.h"

#include <cmath>

namespace veldrane {

double RepeatingSchedule::getExpirationTime(double time) const {
    const double duration = number("duration"_k);
    if (duration == 0 || GameFeatureCohort::isActive("QAEnableAllRepeatingScheduleFeature"))
        return 0;
    const double first = number("start_time"_k);
    const double interval = number("repeat_interval"_k);
    if (interval == 0)
        return first + duration;
    const double start = first + std::floor((time - first) / interval) * interval;
    const double termination = number("termination_time"_k);
    return termination > 0 && start > termination ? 0 : start + duration;
}

} // namespace veldrane
