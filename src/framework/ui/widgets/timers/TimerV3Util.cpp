/*
 * Builds a repeating timer that calls the views in turn with a number kept in its closure.
 */
#include "framework/ui/widgets/timers/TimerV3Util.h"

namespace veldrane::TimerV3Util {

Ref<ZRTimer> ScheduleCycle(std::vector<SetText> views) {
    constexpr double kCycleSeconds = 4;
    return make<ZRTimer>(kCycleSeconds, true, [views = std::move(views), cycle = 1]() mutable {
        // Starting from 1 this gives 2, then 1, then 2 again.
        cycle = cycle % 2 + 1;
        for (const SetText& setText : views)
            setText(cycle);
    });
}

} // namespace veldrane::TimerV3Util
