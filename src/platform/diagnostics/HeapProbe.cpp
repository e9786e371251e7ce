/*
 * Reports how many bytes the allocator has handed out and keeps weak references to objects that
 * are expected to go away. Documents and tracked objects share one list, and the queries skip
 * entries whose object has expired. At the end of the frame, step() removes such entries within a
 * time budget, and _cursor carries an unfinished pass over to the next frame.
 */
#include "platform/diagnostics/HeapProbe.h"

#include "platform/app/Application.h"
#include "platform/app/Clock.h"
#include "platform/app/SystemTime.h"

#include <malloc.h>

namespace veldrane::platform {

namespace {

constexpr double kCyclePause = 1;
/// Even a frame without leftover time sweeps this many entries.
constexpr int kLeastSwept = 64;

} // namespace

// Defined only where a sanitizer has replaced the allocator.
extern "C" [[gnu::weak]] std::size_t __sanitizer_get_current_allocated_bytes();

HeapProbe::HeapProbe()
    : _lastCycleEnd(systemTime()),
      _frame(Application::GetInstance().onPhase(FramePhase::EndOfFrame, [this] { step(); })) {}

double HeapProbe::getAllocatedKilobytes() const {
    // This tests the symbol's address: an undefined weak function is null, so calling it unchecked
    // would crash.
    if (__sanitizer_get_current_allocated_bytes)
        return static_cast<double>(__sanitizer_get_current_allocated_bytes()) / 1024;
    const auto heap = mallinfo2();
    // uordblks leaves out blocks that were mapped on their own; hblkhd counts those.
    return static_cast<double>(heap.uordblks + heap.hblkhd) / 1024;
}

void HeapProbe::noteUnloadedDocument(std::string name, const Object& document) {
    _entries.push_back({std::move(name), &document, true});
}

int HeapProbe::track(std::string name, const Object& object) {
    _entries.push_back({std::move(name), &object});
    return ++_lastTrackerId;
}

std::vector<std::string> HeapProbe::survivors(bool documents) const {
    std::vector<std::string> names;
    for (const Entry& entry : _entries) {
        if (entry.isDocument == documents && !entry.object.expired())
            names.push_back(entry.name);
    }
    return names;
}

std::vector<HeapProbe::TrackedObject> HeapProbe::getTrackedObjects() const {
    std::vector<TrackedObject> objects;
    for (const Entry& entry : _entries) {
        if (Ref<const Object> object = entry.object.lock(); object && !entry.isDocument)
            objects.push_back({entry.name, std::move(object)});
    }
    return objects;
}

void HeapProbe::step() {
    _finishedCycle = false;
    const Clock& clock = Clock::GetInstance();
    const double start = clock.getSystemTime();
    // With timeModifier at 0.25 the pause is 0.75 s; at 1 the next cycle may start on the
    // following frame.
    if (!collecting || start - _lastCycleEnd < kCyclePause * (1 - timeModifier))
        return;

    // Negative when the frame has overrun, which leaves just the kLeastSwept entries.
    const double leftover = Application::GetInstance().getUpdateInterval() - clock.getFrameElapsedTime();
    for (int swept = 0; _cursor < _entries.size(); ++swept) {
        if (swept >= kLeastSwept && clock.getSystemTime() > start + leftover * timeScale)
            return;
        if (_entries[_cursor].object.expired()) {
            // Removal without shifting the rest, so order is not kept. The cursor stays, because
            // the entry swapped in has not been looked at yet.
            std::swap(_entries[_cursor], _entries.back());
            _entries.pop_back();
        } else {
            ++_cursor;
        }
    }
    _cursor = 0;
    _lastCycleEnd = start;
    _finishedCycle = true;
}

} // namespace veldrane::platform
