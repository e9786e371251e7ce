/*
 * Runs a list of steps one at a time, each from a scheduler task that `advanceAfter` spawns.
 * Before the next step is scheduled, the current one is undone through its cleanup callback.
 */
#include "framework/core/tasks/StepRunner.h"

#include "framework/core/tasks/TaskScheduler.h"

namespace veldrane {

StepRunner::StepRunner(std::vector<Step> steps, Callback successCallback, Callback failCallback)
    : _steps(std::move(steps)), _successCallback(std::move(successCallback)), _failCallback(std::move(failCallback)) {}

void StepRunner::cleanupStep() {
    // A step that calls `advance` cancels the task it runs in. That only marks the task, so the
    // step's code goes on after the call.
    _stepTask.cancel();
    // Emptied before the call, so that a callback that comes back here does not run twice.
    if (const Callback undo = std::exchange(_stepCleanup, nullptr))
        undo();
}

void StepRunner::cleanup() {
    const Ref<StepRunner> self = this;
    cleanupStep();
    _stepsTaken = 0;
    // The steps are destroyed with this local, when `_steps` is already empty, and before `self`
    // lets go of the runner.
    const std::vector<Step> dropped = std::exchange(_steps, {});
}

void StepRunner::advanceAfter(double delay) {
    const Ref<StepRunner> self = this;
    cleanupStep();
    _stepTask = TaskScheduler::GetInstance().spawn([self, delay] {
        TaskScheduler::GetInstance().waitIf(delay > 0, delay);
        self->runNextStep();
    });
}

void StepRunner::runNextStep() {
    if (!hasNextStep()) {
        if (_successCallback)
            _successCallback();
        return;
    }
    // A copy, since the step may clean its runner up.
    const Step step = _steps[_stepsTaken++];
    // A failed step still counts as taken, so a later advance goes on to the one after it.
    if (!step() && _failCallback)
        _failCallback();
}

} // namespace veldrane
