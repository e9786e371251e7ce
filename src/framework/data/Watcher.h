#pragma once

#include "base/Signal.h"
#include "base/Value.h"
#include "framework/data/Listener.h"

#include <map>
#include <string_view>
#include <unordered_map>

namespace veldrane {

/// An observable table: named fields, a list of items, or both. Listeners run before the write returns, and writing
/// what is already there notifies nobody. Items count from 0; only a binding, through getField(), counts from 1.
class Watcher : public Object {
public:
    enum Operation { OperationSet, OperationInsert, OperationUpdate, OperationRemove };

    struct Change {
        /// Absent when something was removed.
        const Value& value;
        const Value& old;
        Watcher& watcher;
        Operation operation = OperationSet;
        /// The field, for `OperationSet`.
        std::string_view key = {};
        /// The position, for the other operations.
        std::size_t index = 0;
    };

    Watcher() = default;
    /// Starts with the fields and items of a table, which is copied.
    explicit Watcher(const Value& initial);

    static bool IsWatcher(const Value& value) { return bool(value.as<Watcher>()); }

    Value get(Key key) const { return _table.get(key); }
    bool has(Key key) const { return _table.has(key); }
    /// Absent removes the field.
    void set(Key key, Value value);
    FieldRange fields() const { return _table.fields(); }

    /// The number of items.
    std::size_t size() const { return _table.size(); }
    Value at(std::size_t index) const { return _table.at(index); }
    ItemRange items() const { return _table.items(); }
    std::optional<std::size_t> indexOf(const Value& item) const { return _table.indexOf(item); }
    void append(Value item) { insert(size(), std::move(item)); }
    /// An index past the end appends.
    void insert(std::size_t index, Value item);
    /// An index past the end appends.
    void setAt(std::size_t index, Value item);
    /// setAt() that also notifies when the item is the one already there, for items that changed inside.
    void update(std::size_t index, Value item);
    /// Returns the item; absent when there is none.
    Value remove(std::size_t index);
    void insertSilent(std::size_t index, Value item) { _table.insertAt(index, std::move(item)); }
    Value removeSilent(std::size_t index) { return _table.removeAt(index); }
    /// Rewrites the items in place, notifying for each position that differs.
    void UpdateWithTableN(const std::vector<Value>& wanted);

    /// Fields and items together.
    std::size_t count() const { return _table.fieldCount() + size(); }
    bool empty() const { return _table.empty(); }
    /// Removes the items, last first, and then the fields, notifying for each.
    void clear();
    /// A plain copy.
    Value toTable() const { return _table.copy(); }

    /// Hears of every field and item.
    Connection addListener(Listener<const Change&> listener);
    Connection addListener(Key key, Listener<const Change&> listener);
    /// Hears when the item at that position is replaced, or moved by an insertion or removal.
    Connection addItemListener(std::size_t index, Listener<const Change&> listener);
    /// Calls back with the field's value now and after each change.
    Connection UpdateWithFn(Key key, std::function<void(const Value&)> callback);
    void removeAllListeners();
    /// Told `true` when the first listener comes and `false` when the last one goes.
    void setListenStateCallback(std::function<void(bool)> callback) { _onListenState = std::move(callback); }

    Value getField(Key key) const override;
    bool setField(Key key, const Value& value) override;

private:
    class ListenerCount;
    using ChangeSignal = Signal<const Change&>;

    Connection listen(ChangeSignal& signal, ChangeSignal::Callback callback);
    void countListener(int step);
    void notify(const Change& change);
    std::optional<std::size_t> itemNamedBy(Key key) const;

    Table _table;
    ChangeSignal _onChange;
    /// Looks a field up by its text without copying it.
    struct KeyHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>()(text); }
    };

    std::unordered_map<std::string, ChangeSignal, KeyHash, std::equal_to<>> _onKeyChange;
    std::function<void(bool)> _onListenState;
    int _listeners = 0;
};

} // namespace veldrane
