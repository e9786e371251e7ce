#pragma once

#include "framework/data/Watcher.h"

namespace veldrane {

/// The rows of a list view, over an observable list. It changes first and reports afterwards, whether the change is
/// made here or on the list itself. Rows count from 0.
class WatcherModel : public Object {
public:
    /// Follows a Watcher, or starts with the items of a plain list.
    explicit WatcherModel(const Value& rows = {}) { adopt(rows); }

    std::size_t count() const { return _rows->size(); }
    Value getItem(std::size_t index) const { return _rows->at(index); }
    ItemRange items() const { return _rows->items(); }
    const Ref<Watcher>& rows() const { return _rows; }

    void append(Value row) { _rows->append(std::move(row)); }
    void insert(std::size_t index, Value row) { _rows->insert(index, std::move(row)); }
    void update(std::size_t index, Value row) { _rows->update(index, std::move(row)); }
    Value remove(std::size_t index) { return _rows->remove(index); }

    /// These two report nothing: whoever replaces all rows redraws the view. A list that was followed is left as it is.
    void setData(const Value& rows) { adopt(rows); }
    void clear() { adopt({}); }

    Connection addTableListener(Listener<const Watcher::Change&> listener);

    /// A view has nothing to tell this model after a change.
    bool modelUpdatesFirst() const { return true; }
    /// While an insertion or a removal is being reported, the count before it.
    std::size_t countBeforeInsert() const { return _countBeforeChange.value_or(count()); }
    std::size_t countBeforeRemove() const { return _countBeforeChange.value_or(count()); }

    Value getField(Key key) const override { return _rows->getField(key); }

private:
    void adopt(const Value& rows);
    void report(const Watcher::Change& change);

    Ref<Watcher> _rows;
    Connection _following;
    Signal<const Watcher::Change&> _onChange;
    std::optional<std::size_t> _countBeforeChange;
};

} // namespace veldrane
