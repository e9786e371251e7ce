/*
 * Turns a budget into a deadline in processor time and decides before each call of a run whether
 * it may still be made.
 */
#include "framework/core/tasks/BatchUpdater.h"

#include "platform/app/Application.h"
#include "platform/app/Clock.h"

namespace veldrane {

BatchUpdaterBase::BatchUpdaterBase(std::optional<double> batchDuration, int minUpdate)
    : _batchDuration(
          batchDuration.value_or(platform::Application::GetInstance().getUpdateInterval() * FRAME_PERCENTAGE)),
      _minUpdate(minUpdate) {}

double BatchUpdaterBase::deadline(std::optional<double> budget) const {
    return platform::Clock::GetInstance().getProcessorTime() + budget.value_or(_batchDuration);
}

bool BatchUpdaterBase::mayContinue(double deadline, int callsMade) const {
    // The minimum goes before the clock: with `_minUpdate` at 2, two calls may be made even past
    // the deadline.
    return callsMade < _minUpdate || platform::Clock::GetInstance().getProcessorTime() < deadline;
}

} // namespace veldrane
