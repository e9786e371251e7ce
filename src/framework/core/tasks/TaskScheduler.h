#pragma once

#include "base/Runtime.h"
#include "framework/core/tasks/Task.h"

#include <optional>
#include <string_view>
#include <vector>

namespace veldrane {

namespace platform {
class Clock;
}

/// Runs tasks in each frame's update, earliest first.
///
/// Every task that is due by the end of the frame's time slice gets a turn. One that suspends for less than what is
/// left of the slice is resumed in the same frame.
class TaskScheduler final : public Object, public Singleton<TaskScheduler> {
public:
    using ErrorFunc = std::function<void(const std::string& report, std::string_view sourceId)>;

    static constexpr double kTimeSlicePercentDefault = 0.15;

    TaskScheduler();
    ~TaskScheduler() override;
    void shutdown();

    /// With an error function, a task that throws ends as failed and the others go on. Without one, the failure
    /// ends the frame's update as a script error and the task's observers are not told.
    static void setErrorFunc(ErrorFunc errorFunc);

    /// The function never starts inside this call.
    Ref<Task> spawn(TaskFunction function, std::string tag = {});
    Ref<Task> addTask(Ref<Task> task);
    /// Starts the function one frame after the task's first turn.
    Ref<Task> spawnOnNextFrame(TaskFunction function, std::string tag = {});
    /// The same, but only when the frame has no time left at that turn.
    Ref<Task> spawnOnNextFrameIfTimeout(TaskFunction function, std::string tag = {});
    /// Cancels and drops the waiting tasks of that tag at once, without telling their observers.
    void cleanUpTasksFor(std::string_view tag);

    // These suspend the running task, and throw ScriptError when there is none.
    void wait(double seconds);
    void waitIf(bool condition, double seconds);
    /// Lets the other due tasks run; goes on in this frame while the slice lasts.
    void yield() { wait(0); }
    void yieldIf(bool condition) { waitIf(condition, 0); }
    /// Yields when the slice is used up.
    void yieldOnTimeout();
    /// Goes on in the next frame.
    void yieldForFrame();
    /// Goes on in the next frame if the work ahead, by default one slice, would overrun this one.
    void yieldOnFrameTimeExceeded(std::optional<double> expectedRunTime = {});

    /// Whether a task is to have a turn by that system time, or in the next frame.
    bool hasTaskDueBy(double systemTime) const;

    /// The task that the calling code runs in, or null.
    Task* runningTask() const { return _running; }

    static double getDefaultTimeSlicePercent() { return kTimeSlicePercentDefault; }
    /// A fraction of the update interval, held between 0.01 and 0.99.
    void setTimeSlicePercent(double fraction);
    double timeslice() const { return _timeslice; }

private:
    /// Tasks by due time, and by arrival among equals.
    class Agenda {
    public:
        bool empty() const { return _heap.empty(); }
        const Task& first() const { return *_heap.front().task; }
        void push(Ref<Task> task);
        Ref<Task> pop();

    private:
        struct Entry {
            double time;
            std::uint64_t arrival;
            Ref<Task> task;

            /// Reversed, since the standard heap keeps its greatest entry on top.
            bool operator<(const Entry& other) const {
                return time != other.time ? time > other.time : arrival > other.arrival;
            }
        };

        std::vector<Entry> _heap;
        std::uint64_t _arrivals = 0;
    };

    void init() override;
    void _update();
    void beginSlice();
    void _run(Ref<Task> task);
    void _insert(Ref<Task> task);
    void reschedule(Ref<Task> task);
    void fail(Task& task, const std::string& message);
    void suspendRunning(std::optional<double> delay);
    /// Drops the waiting tasks of that tag, or all of them; returns whether there were any.
    bool dropWaiting(std::optional<std::string_view> tag);

    const platform::Clock& _clock;
    double _updateInterval;
    double _timeslice;
    double _endTime = 0;
    bool _updating = false;
    double _lastTurnTime = 0;
    int _turnsAtStandstill = 0;

    // Apart, so that the cost of a turn does not grow with the number of sleepers.
    Agenda _due;
    Agenda _sleeping;
    Agenda _nextFrame;

    Task* _running = nullptr;
    /// What the task that has just suspended asked for; none stands for the next frame.
    std::optional<double> _delay;
    ErrorFunc _errorFunc;
};

} // namespace veldrane
