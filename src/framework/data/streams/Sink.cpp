/*
 * Ends a chain by storing what arrives, as a map, a sorted list, a sorted list with keys, or
 * groups of inner sinks. Data come by push, or by a pull that feeds the same `add`. Absent data
 * and data without a needed key are turned away before storage is touched. The sorted sinks share
 * one binary search, and the keyed one also keeps a table from key to element that must change
 * together with the list.
 */
#include "framework/data/streams/Sink.h"

#include "base/Log.h"

namespace veldrane {

namespace {

bool refuseDownstream() {
    log::critical("Sink is the end of a stream. Shouldn't connect to any downstream.");
    return false;
}

bool canAdd(const Value& datum) {
    if (datum.isAbsent())
        log::warning("trying to add nil object");
    return datum.isPresent();
}

bool canRemove(const Value& datum) {
    if (datum.isAbsent())
        log::warning("trying to remove nil object");
    return datum.isPresent();
}

std::optional<std::string> keyOf(const Sink::KeyOf& function, const Value& datum) {
    // Keys become text, so a number and a text that spell the same share an entry.
    const Value key = function ? function(datum) : datum["key"_k];
    return key.isPresent() ? std::optional(key.toString()) : std::nullopt;
}

std::optional<std::string> keyToAdd(const Sink::KeyOf& function, const Value& datum) {
    if (!canAdd(datum))
        return std::nullopt;
    std::optional<std::string> key = keyOf(function, datum);
    if (!key)
        log::warning("no valid key while inserting %s", datum);
    return key;
}

std::optional<std::string> keyToRemove(const Sink::KeyOf& function, const Value& datum) {
    return canRemove(datum) ? keyOf(function, datum) : std::nullopt;
}

// Texts are compared as texts only when both are; any other pair is compared as numbers.
bool ascending(const Value& a, const Value& b) {
    return a.isText() && b.isText() ? a.view() < b.view() : a.number() < b.number();
}

} // namespace

// Nothing is cleared, so a second pull inserts the data again into a list that is not unique.
void Sink::pullAll() {
    pullUpstreams([this](const Value& datum) { add(datum); });
}

bool Sink::link(IPipe&) {
    return refuseDownstream();
}

bool Sink::unlink(IPipe&) {
    return refuseDownstream();
}

void Sink::disconnectAll() {
    refuseDownstream();
}

Value Sink::getField(Key key) const {
    return key == "storage"_k ? Value(_storage) : Value();
}

void KeySink::add(const Value& datum) {
    if (const auto key = keyToAdd(_keyOf, datum))
        getStorage()->set(*key, datum);
}

void KeySink::remove(const Value& datum) {
    if (const auto key = keyToRemove(_keyOf, datum))
        getStorage()->set(*key, {});
}

OrderedSink::OrderedSink(Order order, bool isUnique)
    : _order(order ? std::move(order) : ascending), _isUnique(isUnique) {}

void OrderedSink::add(const Value& datum) {
    if (!canAdd(datum))
        return;
    const auto [index, equivalent] = _binarySearch(datum);
    if (_isUnique && equivalent)
        getStorage()->update(index, datum);
    else
        getStorage()->insert(index, datum);
}

void OrderedSink::remove(const Value& datum) {
    if (!canRemove(datum))
        return;
    const auto [index, equivalent] = _binarySearch(datum);
    // Equivalent elements lie side by side, and each removal moves the next one to the same index.
    // Removing 4 from 2, 4, 4, 6 deletes twice at index 1 and stops at 6.
    while (equivalent && index < getStorage()->size() && !_order(datum, getStorage()->at(index)))
        removeAt(index);
}

OrderedSink::Position OrderedSink::_binarySearch(const Value& datum) const {
    const Watcher& list = *getStorage();
    // Besides answering for the front, this keeps `size() - 1` below from wrapping on an empty
    // list.
    if (list.size() == 0 || _order(datum, list.at(0)))
        return {0, false};
    if (_order(list.at(list.size() - 1), datum))
        return {list.size(), false};

    // The element at `high` never goes before the datum, and the one at `low` does unless `low` is
    // still 0. For 5 in 1, 3, 5, 7 the middle is 2, so `high` becomes 2; then it is 1, so `low`
    // becomes 1, and the result is index 2, equivalent. For 4 the steps are the same, but the
    // result is not equivalent, and 4 is inserted before 5.
    std::size_t low = 0;
    std::size_t high = list.size() - 1;
    while (high - low > 1) {
        const std::size_t middle = (low + high + 1) / 2;
        (_order(list.at(middle), datum) ? low : high) = middle;
    }
    // This holds only at index 0, where the first check has shown that the datum does not go
    // before the element either.
    if (!_order(list.at(low), datum))
        return {0, true};
    return {high, !_order(datum, list.at(high))};
}

void OrderedKeySink::add(const Value& datum) {
    const auto key = keyToAdd(_keyOf, datum);
    if (!key)
        return;
    // Must come before the table is updated, since the position is found through the old element.
    const auto position = positionOf(*key);
    _elementsByKey.set(*key, datum);
    if (position)
        getStorage()->update(*position, datum);
    else
        OrderedSink::add(datum);
}

void OrderedKeySink::remove(const Value& datum) {
    const auto key = keyToRemove(_keyOf, datum);
    if (!key)
        return;
    // Found by its key, since an element that was replaced in place may be where the search does not look.
    if (const auto position = positionOf(*key))
        removeAt(*position);
    OrderedSink::remove(datum);
}

void OrderedKeySink::removeAt(std::size_t index) {
    // The key is read while the index still names this element. The base class removes through
    // this override too, which keeps table and list in step.
    if (const auto key = keyOf(_keyOf, getStorage()->at(index)))
        _elementsByKey.set(*key, {});
    OrderedSink::removeAt(index);
}

std::optional<std::size_t> OrderedKeySink::positionOf(const std::string& key) const {
    const Value* element = _elementsByKey.find(key);
    return element ? getStorage()->indexOf(*element) : std::nullopt;
}

void SinkGroup::add(const Value& datum) {
    const auto group = keyToAdd(_groupOf, datum);
    if (!group)
        return;
    Ref<Sink> sink = _sinkMap->get(*group).as<Sink>();
    if (!sink) {
        sink = _makeSink(datum);
        // The new sink is stored before it gets its first datum, so listeners of the map can meet
        // it empty.
        _sinkMap->set(*group, sink);
    }
    sink->add(datum);
}

void SinkGroup::remove(const Value& datum) {
    const auto group = keyToRemove(_groupOf, datum);
    const Ref<Sink> sink = group ? _sinkMap->get(*group).as<Sink>() : nullptr;
    if (!sink)
        return;
    sink->remove(datum);
    if (sink->isEmpty()) {
        // Listeners on the inner storage are dropped with the group; a later datum of the same
        // group gets a new sink.
        sink->shutdown();
        _sinkMap->set(*group, {});
    }
}

} // namespace veldrane
