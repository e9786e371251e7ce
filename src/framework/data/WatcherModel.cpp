/*
 * Follows a Watcher, a shared one or one made from a plain table, and passes its item changes on
 * as model events with rows counted from 1.
 */
#include "framework/data/WatcherModel.h"

#include "base/ScopeExit.h"

namespace veldrane {

void WatcherModel::adopt(const Value& rows) {
    _rows = Watcher::IsWatcher(rows) ? rows.as<Watcher>() : make<Watcher>(rows);
    _following = _rows->addListener([this](const Watcher::Change& change) { report(change); });
}

void WatcherModel::report(const Watcher::Change& change) {
    if (change.operation == Watcher::OperationSet)
        return;
    // The watcher has changed already: 3 rows after an insertion mean 2 before it, and 3 after a
    // removal mean 4.
    int before = count();
    if (change.operation == Watcher::OperationInsert && before > 0)
        --before;
    else if (change.operation == Watcher::OperationRemove)
        ++before;

    const Ref<WatcherModel> alive(this);
    // A handler may change rows again, and the outer event then gets its own count back.
    const ScopeExit restore([this, outer = std::exchange(_countBeforeChange, before)] { _countBeforeChange = outer; });
    _fireEvent({change.value, change.old, change.operation, static_cast<int>(change.index) + 1});
}

} // namespace veldrane
