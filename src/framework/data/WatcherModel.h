#pragma once

#include "framework/data/LazyViewDataProvider.h"

namespace veldrane {

/// The rows of a list view, over an observable list. It changes first and reports afterwards, whether the change is
/// made here or on the list itself. Rows count from 1, although the items of the list count from 0.
class WatcherModel : public LazyViewDataProvider {
public:
    /// Follows a Watcher, or starts with the items of a plain list.
    explicit WatcherModel(const Value& rows = {}) { adopt(rows); }

    int count() const override { return static_cast<int>(_rows->size()); }
    Value getItem(int index) const override { return _rows->at(Offset(index)); }
    ItemRange items() const { return _rows->items(); }
    const Ref<Watcher>& rows() const { return _rows; }

    void append(Value row) { _rows->append(std::move(row)); }
    /// These two append when no row has the index.
    void insert(int index, Value row) { _rows->insert(Offset(index), std::move(row)); }
    void update(int index, Value row) { _rows->update(Offset(index), std::move(row)); }
    Value remove(int index) { return _rows->remove(Offset(index)); }

    /// A list that was followed is left as it is.
    void setData(const Value& rows) override { adopt(rows); }
    void clear() override { adopt({}); }

    bool modelUpdatesFirst() const override { return true; }
    int countBeforeInsert() const override { return _countBeforeChange.value_or(count()); }
    int countBeforeRemove() const override { return _countBeforeChange.value_or(count()); }

    Value getField(Key key) const override { return _rows->getField(key); }

private:
    /// An index below 1 lands past the end.
    static std::size_t Offset(int index) { return static_cast<std::size_t>(index) - 1; }

    void adopt(const Value& rows);
    void report(const Watcher::Change& change);

    Ref<Watcher> _rows;
    Connection _following;
    std::optional<int> _countBeforeChange;
};

} // namespace veldrane
