#pragma once

namespace veldrane {

/// Lets a long loop yield now and then, in code that runs both inside and outside tasks.
class TimedYielder {
public:
    static constexpr double kDefaultYieldInterval = 0.7;

    explicit TimedYielder(double interval = kDefaultYieldInterval);

    /// Yields if the interval has passed since the last time. `async` says whether the caller runs in a task.
    void yield(bool async);

private:
    double _interval;
    double _time;
};

} // namespace veldrane
