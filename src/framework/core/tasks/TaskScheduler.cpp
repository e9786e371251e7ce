/*
 * Drives cooperative tasks from the application's update event. An update moves the sleepers that
 * fall due within the slice and the next-frame tasks into _due, then pops and resumes tasks until
 * that agenda is empty. A running task suspends itself after leaving its wish in _delay, from
 * which reschedule picks the agenda for its next turn. While a task has its turn it is in no
 * agenda.
 */
#include "framework/core/tasks/TaskScheduler.h"

#include "base/Errors.h"
#include "base/Log.h"
#include "base/Numbers.h"
#include "base/ScopeExit.h"
#include "framework/core/hooks/DiagnosticsHooks.h"
#include "framework/engine/ZRApplication.h"
#include "platform/app/Application.h"
#include "platform/app/Clock.h"

#include <algorithm>
#include <cmath>

namespace veldrane {
namespace {

constexpr std::string_view kCrashDataKey = "TaskSchedulerContext";
constexpr std::string_view kErrorSource = "game_taskscheduler_id";

/// Under a clock that stands still the slice never ends, and a task that polls with yield() would hang the frame.
constexpr int kMaxTurnsAtStandstill = 1000;

// The pause runs inside the new function, hence in the task's own fiber, where it is allowed to
// suspend.
TaskFunction precededBy(std::function<void()> pause, TaskFunction function) {
    function.call = [pause = std::move(pause), call = std::move(function.call)] {
        pause();
        return call();
    };
    return function;
}

} // namespace

void TaskScheduler::Agenda::push(Ref<Task> task) {
    // Braces evaluate from left to right, so the time is read before the task is moved away.
    _heap.push_back({task->time(), _arrivals++, std::move(task)});
    std::push_heap(_heap.begin(), _heap.end());
}

// Must not be called on an empty agenda. pop_heap moves the earliest entry to the back, where it
// can be taken out.
Ref<Task> TaskScheduler::Agenda::pop() {
    std::pop_heap(_heap.begin(), _heap.end());
    Ref<Task> task = std::move(_heap.back().task);
    _heap.pop_back();
    return task;
}

TaskScheduler::TaskScheduler()
    : _clock(platform::Clock::GetInstance()), _updateInterval(platform::Application::GetInstance().getUpdateInterval()),
      _timeslice(_updateInterval * kTimeSlicePercentDefault) {}

TaskScheduler::~TaskScheduler() {
    for (Agenda* agenda : {&_due, &_sleeping, &_nextFrame}) {
        while (!agenda->empty())
            agenda->pop()->_fiber.unwind();
    }
}

void TaskScheduler::init() {
    ZRApplication::updateEvent().addListener(this, &TaskScheduler::_update);
}

void TaskScheduler::shutdown() {
    // A dropped task makes room in its queue, which hands over the next.
    while (dropWaiting(std::nullopt)) {
    }
}

void TaskScheduler::setErrorFunc(ErrorFunc errorFunc) {
    GetInstance()._errorFunc = std::move(errorFunc);
}

Ref<Task> TaskScheduler::spawn(TaskFunction function, std::string tag) {
    return addTask(make<Task>(std::move(function), std::move(tag)));
}

Ref<Task> TaskScheduler::addTask(Ref<Task> task) {
    // The flag lets a task into the agendas only once; adding it again just returns it.
    if (!std::exchange(task->_scheduled, true))
        _insert(task);
    return task;
}

Ref<Task> TaskScheduler::spawnOnNextFrame(TaskFunction function, std::string tag) {
    return spawn(precededBy([this] { yieldForFrame(); }, std::move(function)), std::move(tag));
}

Ref<Task> TaskScheduler::spawnOnNextFrameIfTimeout(TaskFunction function, std::string tag) {
    return spawn(precededBy([this] { yieldOnFrameTimeExceeded(); }, std::move(function)), std::move(tag));
}

void TaskScheduler::cleanUpTasksFor(std::string_view tag) {
    dropWaiting(tag);
}

bool TaskScheduler::dropWaiting(std::optional<std::string_view> tag) {
    std::vector<Ref<Task>> dropped;
    for (Agenda* agenda : {&_due, &_sleeping, &_nextFrame}) {
        // Kept tasks go back in the order they come out, so equal times stay in order although the
        // fresh agenda counts arrivals from 0 again.
        for (Agenda waiting = std::exchange(*agenda, {}); !waiting.empty();) {
            Ref<Task> task = waiting.pop();
            // An empty tag is compared like any other and matches tasks spawned without one; only
            // nullopt takes them all.
            if (tag && task->tag() != *tag) {
                agenda->push(std::move(task));
                continue;
            }
            task->cancel();
            dropped.push_back(std::move(task));
        }
    }
    // Only now, because the destructors that unwinding runs may call the scheduler.
    for (const Ref<Task>& task : dropped)
        task->drop();
    return !dropped.empty();
}

void TaskScheduler::wait(double seconds) {
    // NaN compares false with every time and would break the heap's order, so it counts as no
    // delay.
    suspendRunning(std::isnan(seconds) ? 0 : seconds);
}

void TaskScheduler::waitIf(bool condition, double seconds) {
    if (condition)
        wait(seconds);
}

void TaskScheduler::yieldOnTimeout() {
    // Past the end of the slice even a delay of 0 falls due after _endTime, so the task sleeps
    // until a later update.
    yieldIf(_clock.getSystemTime() > _endTime);
}

void TaskScheduler::yieldForFrame() {
    suspendRunning(std::nullopt);
}

void TaskScheduler::yieldOnFrameTimeExceeded(std::optional<double> expectedRunTime) {
    // With an interval of 0.02 and a slice of 0.003, a task at 0.018 into the frame would reach
    // 0.021 and waits; at 0.016 it would reach 0.019 and goes on.
    if (_clock.getFrameElapsedTime() + expectedRunTime.value_or(_timeslice) > _updateInterval)
        yieldForFrame();
}

void TaskScheduler::suspendRunning(std::optional<double> delay) {
    if (!_running)
        throw ScriptError("only a task can wait or yield");
    // Set before suspending, because reschedule reads it as soon as the fiber gives control back.
    // One field is enough, since one task runs at a time.
    _delay = delay;
    _running->_fiber.suspend();
}

void TaskScheduler::setTimeSlicePercent(double fraction) {
    _timeslice = _updateInterval * clamp(fraction, 0.01, 0.99);
}

void TaskScheduler::_update() {
    // An update started from within a task returns at once. The scope exit clears the flag even
    // when a failure is thrown out of the loop; tasks still in _due then wait for the next update.
    if (std::exchange(_updating, true))
        return;
    const ScopeExit done([this] { _updating = false; });
    beginSlice();
    while (!_due.empty())
        _run(_due.pop());
}

bool TaskScheduler::hasTaskDueBy(double systemTime) const {
    // The heap keeps the earliest sleeper in front, so looking at that one is enough.
    return !_due.empty() || !_nextFrame.empty() || (!_sleeping.empty() && _sleeping.first().time() <= systemTime);
}

void TaskScheduler::beginSlice() {
    _endTime = _clock.getSystemTime() + _timeslice;
    _turnsAtStandstill = 0;
    while (!_sleeping.empty() && _sleeping.first().time() <= _endTime)
        _due.push(_sleeping.pop());
    while (!_nextFrame.empty())
        _due.push(_nextFrame.pop());
}

void TaskScheduler::_run(Ref<Task> task) {
    // A task that was given a status while it waited is finished without resuming its function.
    if (task->status() != TaskStatus::None) {
        task->_finish();
        return;
    }

    DiagnosticsHooks& diagnostics = DiagnosticsHooks::GetInstance();
    diagnostics.setCrashData(kCrashDataKey, task->traceback());
    std::optional<std::string> failure;
    try {
        _running = task.get();
        // Cleared on a throw as well, so the error function runs with no running task and cannot
        // wait or yield.
        const ScopeExit stopped([this] { _running = nullptr; });
        task->_fiber.resume();
    } catch (const std::exception& error) {
        failure = error.what();
    }

    if (failure)
        fail(*task, *failure);
    else if (task->_fiber.isFinished())
        task->_finish();
    else
        reschedule(std::move(task));
    diagnostics.setCrashData(kCrashDataKey, "");
}

void TaskScheduler::_insert(Ref<Task> task) {
    // Outside an update everything goes to _sleeping, even what is already due; beginSlice
    // collects it in the next update.
    Agenda& agenda = _updating && task->time() <= _endTime ? _due : _sleeping;
    agenda.push(std::move(task));
}

void TaskScheduler::reschedule(Ref<Task> task) {
    const double now = _clock.getSystemTime();
    // If the slice ends at 10.0 and the time is 9.9, a wait of 0.05 gives 9.95 and another turn in
    // this frame, while a wait of 0.5 gives 10.4 and goes to the sleepers.
    task->_time = _delay ? now + *_delay : _endTime;
    // Counts suspensions in a row, of whatever task, that read the same time; any other reading
    // starts again at 0. Beyond the limit, tasks still due in this slice are put off to the next
    // frame, which lets _due run empty.
    _turnsAtStandstill = std::exchange(_lastTurnTime, now) == now ? _turnsAtStandstill + 1 : 0;
    if (!_delay || (task->time() <= _endTime && _turnsAtStandstill > kMaxTurnsAtStandstill))
        _nextFrame.push(std::move(task));
    else
        _insert(std::move(task));
}

void TaskScheduler::fail(Task& task, const std::string& message) {
    const std::string report = message + '\n' + task.traceback();
    log::error("%s", report);
    try {
        // Thrown inside the try block, so that a missing error function and one that throws both
        // drop the task before the exception leaves the update.
        if (!_errorFunc)
            throw ScriptError(report);
        _errorFunc(report, kErrorSource);
    } catch (...) {
        task.drop();
        throw;
    }
    task._status = TaskStatus::Failed;
    task._error = message;
    task._finish();
}

} // namespace veldrane
