#pragma once

#include "framework/core/tasks/Task.h"

#include <functional>
#include <vector>

namespace veldrane {

/// Walks the steps of a guided flow. It never moves on by itself: a step, or what the step set up, calls `advance`.
/// A pending advance keeps the runner alive, so an owner that goes away calls `cleanup`.
class StepRunner final : public Object {
public:
    /// Returns whether the step could be prepared.
    using Step = std::function<bool()>;
    using Callback = std::function<void()>;

    /// Time for documents and scenes to appear.
    static constexpr double kStepDeley = 0.3;

    explicit StepRunner(std::vector<Step> steps, Callback successCallback = {}, Callback failCallback = {});

    /// Cleans the current step up and runs the next, or else the success callback, from a task after `kStepDeley`.
    void advance() { advanceAfter(kStepDeley); }
    /// The same without the delay; still not inside this call.
    void advanceNow() { advanceAfter(0); }
    bool hasNextStep() const { return _stepsTaken < _steps.size(); }

    /// Undoes what the current step set up; runs once.
    void setStepCleanupCallback(Callback callback) { _stepCleanup = std::move(callback); }
    /// Calls off a pending advance and runs the step's cleanup callback.
    void cleanupStep();
    /// `cleanupStep`, and forgets all steps.
    void cleanup();

private:
    void advanceAfter(double delay);
    void runNextStep();

    std::vector<Step> _steps;
    Callback _successCallback;
    Callback _failCallback;
    Callback _stepCleanup;
    std::size_t _stepsTaken = 0;
    ScopedTask _stepTask;
};

} // namespace veldrane
