#include "base/Value.h"

#include <algorithm>
#include <bit>

namespace veldrane {

namespace {

Key keyOf(const detail::SharedText& stored) {
    return Key::Prehashed(stored.view(), stored.hash);
}

void addToIndex(std::vector<std::uint32_t>& index, std::uint32_t hash, std::size_t position) {
    const std::size_t mask = index.size() - 1;
    std::size_t bucket = hash & mask;
    while (index[bucket] != 0)
        bucket = (bucket + 1) & mask;
    index[bucket] = static_cast<std::uint32_t>(position + 1);
}

} // namespace

/// What the typical table, a small record, does without.
struct Table::Extras {
    std::vector<Value> items;
    /// Open addressing, at most half full. A bucket holds an entry's position plus one, or zero.
    std::vector<std::uint32_t> index;
};

Table::Table(Shape shape) : _shape(shape) {}

Table::~Table() {
    for (const Entry& entry : _entries) {
        if (entry.key)
            entry.key->release();
    }
    delete _extras;
}

void Table::clear() {
    const Ref<Table> dropped = make<Table>();
    std::swap(_entries, dropped->_entries);
    std::swap(_extras, dropped->_extras);
    _fieldCount = 0;
}

void Table::set(Key key, Value value) {
    Entry* entry = findEntry(key);
    if (entry && value.isAbsent())
        remove(*entry);
    else if (entry)
        entry->value = std::move(value);
    else if (value.isPresent())
        append(detail::SharedText::Create(key), std::move(value));
}

void Table::setShared(detail::SharedText& key, Value value) {
    if (value.isAbsent() || findEntry(keyOf(key))) {
        set(keyOf(key), std::move(value));
        return;
    }
    ++key.count;
    append(&key, std::move(value));
}

bool Table::setField(Key key, const Value& value) {
    set(key, value);
    return true;
}

void Table::reserveFields(std::size_t count) {
    _entries.reserve(count);
}

void Table::merge(const Table& other) {
    if (_entries.empty())
        reserveFields(other._fieldCount);
    for (const Entry& entry : other._entries) {
        if (entry.key)
            setShared(*entry.key, entry.value);
    }
}

FieldRange Table::fields() const {
    return FieldRange(this);
}

std::size_t Table::size() const {
    return _extras ? _extras->items.size() : 0;
}

Value Table::at(std::size_t index) const {
    return index < size() ? _extras->items[index] : Value();
}

void Table::push(Value item) {
    list().push_back(std::move(item));
}

void Table::setAt(std::size_t index, Value item) {
    if (index >= size())
        list().resize(index + 1);
    list()[index] = std::move(item);
}

void Table::insertAt(std::size_t index, Value item) {
    std::vector<Value>& items = list();
    items.insert(items.begin() + static_cast<std::ptrdiff_t>(std::min(index, items.size())), std::move(item));
}

Value Table::removeAt(std::size_t index) {
    if (index >= size())
        return {};
    std::vector<Value>& items = list();
    Value removed = std::move(items[index]);
    items.erase(items.begin() + static_cast<std::ptrdiff_t>(index));
    return removed;
}

std::optional<std::size_t> Table::indexOf(const Value& item) const {
    for (std::size_t i = 0; i < size(); ++i) {
        if (_extras->items[i] == item)
            return i;
    }
    return std::nullopt;
}

std::vector<Value>& Table::list() {
    return extras().items;
}

ItemRange Table::items() const {
    return ItemRange(this);
}

Ref<Table> Table::copy() const {
    Ref<Table> result = make<Table>(_shape);
    if (size() > 0)
        result->list() = _extras->items;
    // The keys are known to differ, so the entries are taken as they stand rather than set one lookup at a time:
    // each update of a synced record copies the record's table.
    std::vector<Entry>& entries = result->_entries;
    entries.reserve(_fieldCount);
    for (const Entry& entry : _entries) {
        if (!entry.key)
            continue;
        ++entry.key->count;
        entries.push_back({entry.key, entry.value});
    }
    result->_fieldCount = _fieldCount;
    if (entries.size() <= kScanLimit)
        return result;
    if (entries.size() == _entries.size() && _extras && !_extras->index.empty())
        result->extras().index = _extras->index;
    else
        result->rebuildIndex();
    return result;
}

Table::Entry* Table::findIndexed(Key key) const {
    const std::vector<std::uint32_t>& index = _extras->index;
    const std::size_t mask = index.size() - 1;
    for (std::size_t bucket = key.hash() & mask; index[bucket] != 0; bucket = (bucket + 1) & mask) {
        if (const Entry& entry = _entries[index[bucket] - 1]; entry.is(key))
            return const_cast<Entry*>(&entry);
    }
    return nullptr;
}

void Table::append(detail::SharedText* key, Value value) {
    const bool compact = _walkers == 0 && _entries.size() > 2 * std::size_t{_fieldCount};
    if (compact)
        std::erase_if(_entries, [](const Entry& entry) { return !entry.key; });
    _entries.push_back({key, std::move(value)});
    ++_fieldCount;

    if (_entries.size() <= kScanLimit)
        return;
    if (compact || _entries.size() == kScanLimit + 1 || _entries.size() * 2 > _extras->index.size())
        rebuildIndex();
    else
        addToIndex(_extras->index, key->hash, _entries.size() - 1);
}

void Table::remove(Entry& entry) {
    std::exchange(entry.key, nullptr)->release();
    --_fieldCount;
    entry.value = {};
}

void Table::rebuildIndex() {
    std::vector<std::uint32_t>& index = extras().index;
    index.assign(std::bit_ceil(_entries.size() * 3), 0);
    for (std::size_t i = 0; i < _entries.size(); ++i) {
        if (_entries[i].key)
            addToIndex(index, _entries[i].key->hash, i);
    }
}

Table::Extras& Table::extras() {
    if (!_extras)
        _extras = new Extras;
    return *_extras;
}

FieldRange::FieldRange(const Table* table) : _table(table) {
    if (table)
        ++table->_walkers;
}

FieldRange::~FieldRange() {
    if (_table)
        --_table->_walkers;
}

FieldRange::Iterator FieldRange::begin() const {
    Iterator first{_table.get(), 0};
    if (first != End() && !_table->_entries.front().key)
        ++first;
    return first;
}

void FieldRange::Iterator::operator++() {
    do
        ++index;
    while (index < table->_entries.size() && !table->_entries[index].key);
}

bool FieldRange::Iterator::operator==(End) const {
    return !table || index >= table->_entries.size();
}

Key FieldRange::Iterator::key() const {
    return keyOf(*table->_entries[index].key);
}

const Value& FieldRange::Iterator::value() const {
    return table->_entries[index].value;
}

} // namespace veldrane
