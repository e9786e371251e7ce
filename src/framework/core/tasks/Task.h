#pragma once

#include "base/Signal.h"
#include "base/Value.h"
#include "platform/app/Fiber.h"

#include <functional>
#include <source_location>
#include <string>
#include <type_traits>

namespace veldrane {

enum class TaskStatus { None = 0, Complete = 1, Canceled = 2, Failed = 3 };

inline constexpr TaskStatus kTaskStatusNone = TaskStatus::None;
inline constexpr TaskStatus kTaskStatusComplete = TaskStatus::Complete;
inline constexpr TaskStatus kTaskStatusCanceled = TaskStatus::Canceled;
inline constexpr TaskStatus kTaskStatusFailed = TaskStatus::Failed;

/// What a task runs, made from any function without arguments that returns nothing or what a Value can hold.
/// It notes the place where it was written, for failure and crash reports.
struct TaskFunction {
    template <class F>
        requires std::is_invocable_v<F&>
    TaskFunction(F function, std::source_location where = std::source_location::current()) : origin(where) {
        if constexpr (std::is_void_v<std::invoke_result_t<F&>>)
            call = [function = std::move(function)]() mutable { return function(), Value(); };
        else
            call = std::move(function);
    }

    std::function<Value()> call;
    std::source_location origin;
};

/// A function that the TaskScheduler runs, and that may wait at any depth of its calls.
class Task final : public Object {
public:
    using Observer = std::function<void(Task&)>;

    /// Due now, but idle until it is given to the scheduler or to a TaskQueue. An empty tag means "Universal".
    explicit Task(TaskFunction function, std::string tag = {});

    std::uint64_t getID() const { return _id; }
    const std::string& tag() const { return _tag; }
    TaskStatus status() const { return _status; }
    /// The system time at which it is due.
    double time() const { return _time; }
    const Value& getResult() const { return _result; }
    /// The message of a failed task.
    const std::string& error() const { return _error; }
    /// Where it was made.
    const std::string& traceback() const { return _traceback; }
    /// Whether the calling code runs inside this task.
    bool isRunning() const { return _fiber.isRunning(); }

    /// The task is never resumed again. Its stack unwinds, and its observers hear of it, when it next falls due.
    void cancel() { _status = TaskStatus::Canceled; }

    /// The observer is called once, when the scheduler finishes the task.
    Connection addObserver(Observer observer) { return _observers.connect(std::move(observer)); }
    void removeObserver(Connection& observer) { observer.disconnect(); }
    void removeAllObservers() { _observers.clear(); }

private:
    friend class TaskQueue;
    friend class TaskScheduler;

    void _finish();
    /// Ends the task without a word to its observers.
    void drop();

    std::uint64_t _id;
    std::string _tag;
    std::string _traceback;
    TaskStatus _status = TaskStatus::None;
    double _time;
    bool _scheduled = false;
    Value _result;
    std::string _error;
    Signal<Task&> _observers;
    /// Fires however the task leaves the scheduler, which the observers do not.
    Signal<> _onLeft;
    platform::Fiber _fiber;
};

/// Cancels its task when it is destroyed or given another, so that the task may capture its owner's `this`.
class ScopedTask {
public:
    ScopedTask() = default;
    ScopedTask(Ref<Task> task) : _task(std::move(task)) {}
    ScopedTask(ScopedTask&&) noexcept = default;
    ScopedTask& operator=(ScopedTask&& other) noexcept;
    ~ScopedTask() { cancel(); }

    bool isActive() const { return _task && _task->status() == TaskStatus::None; }
    void cancel();
    const Ref<Task>& get() const { return _task; }

private:
    Ref<Task> _task;
};

} // namespace veldrane
