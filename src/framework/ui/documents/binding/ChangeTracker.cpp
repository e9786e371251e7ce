/*
 * Keeps an update in step with the data its expressions read. Listening walks each expression's
 * path and attaches to every watcher or synced record on it. A change at the last step just runs
 * the update, while one further up also makes the tracker walk the paths afresh.
 */
#include "framework/ui/documents/binding/ChangeTracker.h"

#include "framework/data/SyncedData.h"
#include "framework/data/Watcher.h"
#include "framework/ui/documents/expressions/Iteration.h"
#include "framework/ui/documents/expressions/Members.h"

#include <algorithm>

namespace veldrane {

namespace {

/// A record reports all its fields at once, so it needs one listener however many are read.
void noteRecord(std::vector<PathStep>& records, const PathStep& step) {
    const auto known = std::find_if(records.begin(), records.end(),
                                    [&](const PathStep& other) { return other.container == step.container; });
    if (known == records.end())
        records.push_back(step);
    else
        known->isLast = known->isLast && step.isLast;
}

} // namespace

void ChangeTracker::listen() {
    _listeners.clear();
    std::vector<PathStep> records;
    for (const Ref<BindingExpression>& expression : _expressions) {
        for (const PathStep& step : expression->pathSteps(*_scope)) {
            if (const Ref<Watcher> watcher = watcherOf(step.container))
                listenTo(*watcher, step);
            else if (SyncedData::IsSyncedData(step.container))
                noteRecord(records, step);
        }
    }
    // Attached after the walk, when the merged isLast of each record is final.
    for (const PathStep& step : records)
        _listeners += step.container.as<SyncedData>()->_addUpdateListener(callbackFor(step));
    if (_stopped)
        _listeners.clear();
}

void ChangeTracker::stop() {
    _stopped = true;
    _listeners.clear();
}

void ChangeTracker::listenTo(Watcher& watcher, const PathStep& step) {
    _listeners += watcher.addListener(step.key.text(), callbackFor(step));
    if (const std::optional<std::size_t> index = members::itemIndex(step.key))
        _listeners += watcher.addItemListener(*index, callbackFor(step));
}

std::function<void()> ChangeTracker::callbackFor(const PathStep& step) {
    return [this, pathChanged = !step.isLast] {
        // The update may unbind the element and so drop the tracker's other owner; this reference
        // keeps it alive until the end.
        const Ref<ChangeTracker> alive(this);
        if (pathChanged)
            _listeners.clear();
        protect(_update);
        if (pathChanged && !_stopped)
            listen();
    };
}

} // namespace veldrane
