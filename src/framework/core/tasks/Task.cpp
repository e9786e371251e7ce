/*
 * Wraps a function in a fiber and handles the end of its life. The fiber records the result and
 * status, `_finish` unwinds the stack before it tells the observers, and `ScopedTask` ties
 * cancelling to an owner.
 */
#include "framework/core/tasks/Task.h"

#include "base/Runtime.h"
#include "platform/app/SystemTime.h"

#include <fmt/core.h>

namespace veldrane {
namespace {

struct TaskIds {
    std::uint64_t next = 0;
};

std::string describe(const std::source_location& origin) {
    return fmt::format("\t{}:{}: in function '{}'", origin.file_name(), origin.line(), origin.function_name());
}

} // namespace

Task::Task(TaskFunction function, std::string tag)
    : _id(Runtime::get<TaskIds>().next++), _tag(tag.empty() ? "Universal" : std::move(tag)),
      _traceback(describe(function.origin)), _time(systemTime()), _fiber([this, call = std::move(function.call)] {
          _result = call();
          // A task cancelled during its own run stays Canceled.
          if (_status == TaskStatus::None)
              _status = TaskStatus::Complete;
      }) {}

void Task::_finish() {
    drop();
    // Moved out, so that an observer added during the emit is not called but cleared below.
    const Signal<Task&> observers = std::move(_observers);
    observers.emit(*this);
    _observers.clear();
}

void Task::drop() {
    _scheduled = false;
    _fiber.unwind();
    _onLeft.emit();
}

ScopedTask& ScopedTask::operator=(ScopedTask&& other) noexcept {
    // Takes over the old task and cancels it on return, when `_task` already holds the new one.
    const ScopedTask previous(std::exchange(_task, std::move(other._task)));
    return *this;
}

void ScopedTask::cancel() {
    // A task that has completed or failed keeps its status.
    if (isActive())
        _task->cancel();
    _task.reset();
}

} // namespace veldrane
