/*
 * Passes queued tasks to the scheduler while fewer than the limit are active. Adding or removing a
 * task, or changing the limit or the suspension, runs _update, and so does a handed-over task when
 * it leaves, so the next one follows without polling.
 */
#include "framework/core/tasks/TaskQueue.h"

#include "framework/core/tasks/TaskScheduler.h"

namespace veldrane {

void TaskQueue::setMaxConcurrentTasks(int count) {
    if (std::exchange(_maxConcurrentTasks, count) != count)
        _update();
}

void TaskQueue::setSuspended(bool suspended) {
    if (std::exchange(_suspended, suspended) != suspended)
        _update();
}

void TaskQueue::addFunction(TaskFunction function) {
    addTask(make<Task>(std::move(function)));
}

void TaskQueue::addTask(Ref<Task> task) {
    _queue.push_back(std::move(task));
    _update();
}

void TaskQueue::removeTask(Ref<Task> task) {
    if (forgetActive(task.get()))
        task->cancel();
    else
        std::erase(_queue, task);
    _update();
}

void TaskQueue::removeAllTasks() {
    // Both lists are emptied before the first cancel, so that nothing a cancel sets off finds a
    // queued task to hand over.
    const auto queued = std::exchange(_queue, {});
    for (const ActiveTask& active : std::exchange(_active, {}))
        active.task->cancel();
}

void TaskQueue::_update() {
    while (!_suspended && !_queue.empty() && getActiveTaskCount() < _maxConcurrentTasks) {
        const Ref<Task> task = std::move(_queue.front());
        _queue.pop_front();
        Connection onLeft = task->_onLeft.connect([this, left = task.get()] {
            forgetActive(left);
            _update();
        });
        // Counted as active before the scheduler gets it, so the loop condition already includes
        // it.
        _active.push_back({task, std::move(onLeft)});
        TaskScheduler::GetInstance().addTask(task);
    }
}

bool TaskQueue::forgetActive(const Task* task) {
    return std::erase_if(_active, [task](const ActiveTask& active) { return active.task == task; }) > 0;
}

} // namespace veldrane
