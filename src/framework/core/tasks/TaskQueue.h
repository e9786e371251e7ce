#pragma once

#include "framework/core/tasks/Task.h"

#include <deque>

namespace veldrane {

/// Hands tasks to the scheduler in order, a limited number at a time. Destroying it cancels those handed over.
class TaskQueue {
public:
    static constexpr int kMaxConcurrentTasksDefault = 1;

    explicit TaskQueue(int maxConcurrentTasks = kMaxConcurrentTasksDefault) : _maxConcurrentTasks(maxConcurrentTasks) {}
    TaskQueue(const TaskQueue&) = delete;
    TaskQueue& operator=(const TaskQueue&) = delete;
    ~TaskQueue() { removeAllTasks(); }

    int getMaxConcurrentTasks() const { return _maxConcurrentTasks; }
    /// Neither this nor suspending stops a task that is already active.
    void setMaxConcurrentTasks(int count);
    bool isSuspended() const { return _suspended; }
    void setSuspended(bool suspended);

    int getTotalTaskCount() const { return getActiveTaskCount() + getQueuedTaskCount(); }
    int getActiveTaskCount() const { return static_cast<int>(_active.size()); }
    int getQueuedTaskCount() const { return static_cast<int>(_queue.size()); }

    void addFunction(TaskFunction function);
    void addTask(Ref<Task> task);
    /// Cancels the task if it is active; one that is still queued is only forgotten.
    void removeTask(Ref<Task> task);
    void removeAllTasks();

private:
    struct ActiveTask {
        Ref<Task> task;
        Connection onLeft;
    };

    void _update();
    bool forgetActive(const Task* task);

    int _maxConcurrentTasks;
    bool _suspended = false;
    std::deque<Ref<Task>> _queue;
    std::vector<ActiveTask> _active;
};

} // namespace veldrane
