/*
 * Keeps an observable table: writes change `_table` first and then go through notify(), so a
 * listener already reads the new state. Subscriptions pass through listen(), which ties a
 * ListenerCount to the callback's lifetime, and so countListener() can report the first listener
 * coming and the last one going. A listener may drop the last reference to the watcher, which is
 * why longer operations hold a Ref to it.
 */
#include "framework/data/Watcher.h"

#include "base/Numbers.h"

#include <algorithm>
#include <memory>

namespace veldrane {

/// Travels with a listener's callback, which is the only way to learn that its Connection has ended.
class Watcher::ListenerCount {
public:
    explicit ListenerCount(Watcher& watcher) : _watcher(&watcher) { watcher.countListener(+1); }
    ListenerCount(const ListenerCount&) = delete;
    ~ListenerCount() {
        if (const Ref<Watcher> watcher = _watcher.lock())
            watcher->countListener(-1);
    }

private:
    // Weak, because the watcher owns the signal that owns the callback that owns this; a Ref would
    // keep the watcher alive for as long as the listener stays connected.
    Weak<Watcher> _watcher;
};

Watcher::Watcher(const Value& initial) : _table(initial.isList() ? Table::Shape::List : Table::Shape::Map) {
    if (!initial.isTable())
        return;
    _table.merge(*initial.table());
    for (const Value& item : initial.items())
        _table.push(item);
}

void Watcher::set(Key key, Value value) {
    const Value old = _table.get(key);
    if (old == value)
        return;
    // The caller's text may be the very key that this write removes.
    const std::string name(key.text());
    _table.set(key, value);
    // The change holds references to locals, so a listener must copy what it wants to keep.
    notify({.value = value, .old = old, .watcher = *this, .key = name});
}

void Watcher::insert(std::size_t index, Value item) {
    // With 3 items, index 9 becomes 3, and listeners are told 3.
    index = std::min(index, size());
    _table.insertAt(index, item);
    notify({.value = item, .old = {}, .watcher = *this, .operation = OperationInsert, .index = index});
}

void Watcher::setAt(std::size_t index, Value item) {
    if (index >= size() || at(index) != item)
        update(index, std::move(item));
}

void Watcher::update(std::size_t index, Value item) {
    if (index >= size()) {
        append(std::move(item));
        return;
    }
    const Value old = at(index);
    _table.setAt(index, item);
    notify({.value = item, .old = old, .watcher = *this, .operation = OperationUpdate, .index = index});
}

Value Watcher::remove(std::size_t index) {
    if (index >= size())
        return {};
    Value old = _table.removeAt(index);
    notify({.value = {}, .old = old, .watcher = *this, .operation = OperationRemove, .index = index});
    return old;
}

void Watcher::UpdateWithTableN(const std::vector<Value>& wanted) {
    const Ref<Watcher> alive(this);
    for (std::size_t i = 0; i < wanted.size(); ++i)
        setAt(i, wanted[i]);
    // Surplus items go from the end, so no remaining item shifts: [a, b, c] to [a, x] gives an
    // update at 1, then a removal at 2.
    for (std::size_t i = size(); i > wanted.size(); --i)
        remove(i - 1);
}

void Watcher::clear() {
    const Ref<Watcher> alive(this);
    UpdateWithTableN({});
    for (const auto& [key, value] : _table.copy()->fields())
        set(key, {});
}

Connection Watcher::addListener(Listener<const Change&> listener) {
    return listen(_onChange, std::move(listener.call));
}

Connection Watcher::addListener(Key key, Listener<const Change&> listener) {
    return listen(_onKeyChange[std::string(key.text())], std::move(listener.call));
}

Connection Watcher::addItemListener(std::size_t index, Listener<const Change&> listener) {
    return addListener([index, call = std::move(listener.call)](const Change& change) {
        // For position 2, an insertion or removal at 0, 1 or 2 calls back and one at 3 does not,
        // while an update has to be at 2 itself.
        const bool shifts = change.operation == OperationInsert || change.operation == OperationRemove;
        if (shifts ? change.index <= index : change.operation == OperationUpdate && change.index == index)
            call(change);
    });
}

Connection Watcher::UpdateWithFn(Key key, std::function<void(const Value&)> callback) {
    const Ref<Watcher> alive(this);
    const auto called = std::make_shared<bool>(false);
    Connection connection = addListener(key, [callback, called](const Change& change) {
        *called = true;
        callback(change.value);
    });
    // Gaining a first listener may have refreshed the field, and so made the first call already.
    if (!*called)
        callback(get(key));
    return connection;
}

void Watcher::removeAllListeners() {
    const Ref<Watcher> alive(this);
    _onChange.clear();
    // Emptied before the callbacks die, since their counts may run the listen-state callback,
    // which can add listeners again. `dropped` goes before `alive`, so the counts still reach a
    // live watcher.
    const auto dropped = std::exchange(_onKeyChange, {});
}

Value Watcher::getField(Key key) const {
    const auto index = itemNamedBy(key);
    return index ? at(*index) : get(key);
}

bool Watcher::setField(Key key, const Value& value) {
    // With 2 items, key "2" replaces the second, but "3" becomes a field of that name and does not
    // append.
    if (const auto index = itemNamedBy(key))
        setAt(*index, value);
    else
        set(key, value);
    return true;
}

Connection Watcher::listen(ChangeSignal& signal, ChangeSignal::Callback callback) {
    // Counted only once connected, so that the listener hears what the listen-state callback writes.
    const auto count = std::make_shared<std::optional<ListenerCount>>();
    // Copies of the callback share one count through the pointer, and it goes down when the last
    // copy is destroyed.
    Connection connection =
        signal.connect([count, callback = std::move(callback)](const Change& change) { callback(change); });
    count->emplace(*this);
    return connection;
}

void Watcher::countListener(int step) {
    // Only a crossing between none and some is reported; going from 1 listener to 2 is silent.
    const bool wasListened = _listeners > 0;
    _listeners += step;
    if (_onListenState && wasListened != (_listeners > 0))
        _onListenState(!wasListened);
}

void Watcher::notify(const Change& change) {
    const Ref<Watcher> alive(this);
    // Listeners of the field itself hear before the general ones; item operations carry no key and
    // skip them.
    if (change.operation == OperationSet) {
        if (const auto keyed = _onKeyChange.find(change.key); keyed != _onKeyChange.end())
            keyed->second.emit(change);
    }
    _onChange.emit(change);
}

std::optional<std::size_t> Watcher::itemNamedBy(Key key) const {
    if (size() == 0)
        return std::nullopt;
    // Text that is no number turns to 0 and names no item, and "1.5" fails the comparison with a
    // whole position. With 2 items, "2" gives index 1.
    const double number = parseNumber(key.text()).value_or(0);
    const auto position = static_cast<std::size_t>(std::max(toInt(number), 0));
    if (position == 0 || position > size() || static_cast<double>(position) != number)
        return std::nullopt;
    return position - 1;
}

} // namespace veldrane
