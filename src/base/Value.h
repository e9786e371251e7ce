#pragma once

#include "base/Key.h"
#include "base/Ref.h"

#include <cstdint>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace veldrane {

class Arguments;
class FieldRange;
class ItemRange;
class Table;
struct FieldInit;

namespace detail {

/// Immutable text shared among values and table keys. Its characters follow it in memory.
struct SharedText {
    std::uint32_t count;
    std::uint32_t hash;
    std::uint32_t length;

    static SharedText* Create(Key text);
    void release();
    std::string_view view() const { return {reinterpret_cast<const char*>(this + 1), length}; }
};

} // namespace detail

/// An open-ended value, for the wire, sheets, configuration and bindings. Copies of a table share it.
///
/// Reading never throws: a field of something that has none is absent, and each accessor has a fallback.
class Value {
public:
    enum class Kind : std::uint8_t { Absent, Bool, Number, Text, Table, Function, Object };

    Value() = default;
    Value(std::nullopt_t) {}
    Value(std::nullptr_t) {}
    template <std::same_as<bool> Bool> Value(Bool flag) { store(Tag::Bool, flag); }
    /// An integer that a double cannot hold exactly keeps all of its digits.
    template <class Number>
        requires(std::is_arithmetic_v<Number> && !std::same_as<Number, bool> && !std::same_as<Number, char>)
    Value(Number number) {
        if constexpr (std::is_floating_point_v<Number>)
            store(Tag::Number, static_cast<double>(number));
        else if constexpr (std::is_signed_v<Number>)
            storeWhole(static_cast<std::int64_t>(number));
        else
            storeWhole(static_cast<std::uint64_t>(number));
    }
    Value(std::string_view text);
    Value(const std::string& text) : Value(std::string_view(text)) {}
    Value(const char* text) : Value(text ? Value(std::string_view(text)) : Value()) {}
    Value(const Object* object);
    template <class T> Value(const Ref<T>& object) : Value(object._owner) {}
    template <class T>
        requires(!std::same_as<T, Value>)
    Value(const std::optional<T>& value) : Value(value ? Value(*value) : Value()) {}
    /// A map: `{{"slot_id", 3}, {"uid", uid}}`. Absent fields are left out.
    Value(std::initializer_list<FieldInit> fields);

    Value(const Value& other) : _data(other._data) {
        if (isShared())
            retainShared();
    }
    Value(Value&& other) noexcept : _data(other._data) { other._data.tag = Tag::Absent; }
    Value& operator=(Value other) noexcept {
        std::swap(_data, other._data);
        return *this;
    }
    ~Value() {
        if (isShared())
            releaseShared();
    }

    static Value map();
    static Value list(std::initializer_list<Value> items = {});
    /// A list of the elements of any container.
    template <class Range> static Value listOf(const Range& range) {
        Value result = list();
        for (const auto& item : range)
            result.push(item);
        return result;
    }
    /// Wraps a callable that takes `Arguments` or nothing, and returns nothing or anything a Value can hold.
    template <class F> static Value function(F callable);

    Kind kind() const;
    bool isAbsent() const { return _data.tag == Tag::Absent; }
    bool isPresent() const { return !isAbsent(); }
    bool isBool() const { return _data.tag == Tag::Bool; }
    bool isNumber() const { return _data.tag >= Tag::Number && _data.tag <= Tag::Unsigned; }
    bool isText() const { return _data.tag == Tag::ShortText || _data.tag == Tag::LongText; }
    bool isTable() const { return _data.tag == Tag::Table; }
    bool isList() const;
    bool isFunction() const { return _data.tag == Tag::Function; }
    bool isObject() const { return _data.tag == Tag::Object; }

    /// Only absent and `false` are falsy: `0` and `""` are true.
    bool truthy() const { return isBool() ? load<bool>() : isPresent(); }
    explicit operator bool() const { return truthy(); }

    /// A number, or text that reads as one. An integer past 2^53 comes out as the nearest double.
    std::optional<double> optionalNumber() const {
        return _data.tag == Tag::Number ? load<double>() : isNumber() ? wholeAsDouble() : parsedNumber();
    }
    double number(double fallback = 0) const {
        return _data.tag == Tag::Number ? load<double>()
               : isNumber()             ? wholeAsDouble()
                                        : parsedNumber().value_or(fallback);
    }
    /// The number through toInt() or toInt64(): truncated, and saturated at the type's limits. An integer that
    /// fits 64 bits comes out exactly.
    std::optional<int> optionalInteger() const;
    int integer(int fallback = 0) const;
    std::int64_t integer64(std::int64_t fallback = 0) const;
    /// The number, when it is a whole one that the type holds exactly; nothing for text.
    std::optional<std::int64_t> exactInteger64() const;
    std::optional<std::uint64_t> exactUnsigned64() const;

    /// Text, or a number as numberToText() writes it; an integer kept whole comes out with all of its digits.
    std::optional<std::string> optionalText() const;
    std::string text(std::string_view fallback = {}) const;
    /// The characters of a text without a copy; empty for every other kind.
    std::string_view view() const [[clang::lifetimebound]];
    /// Any kind as text for display: "nil", "true", "3.5", "table: 0x…".
    std::string toString() const;

    Ref<Table> table() const;
    /// The table, function or object held, if any.
    Object* object() const { return _data.tag >= Tag::Table ? load<Object*>() : nullptr; }
    /// The object held if it is a `T`, otherwise empty.
    template <class T> Ref<T> as() const { return dynamic_cast<T*>(object()); }

    /// A field of a table or object. The result is const because assigning to it would change nothing: use set().
    const Value operator[](Key key) const;
    /// Writes a field of a table or object; absent removes it. An absent Value first becomes a map.
    void set(Key key, Value value);
    /// A list's item, counted from 0; absent when out of range.
    const Value at(std::size_t index) const;
    /// Appends to a list. An absent Value first becomes one.
    void push(Value item);
    /// The number of items of a list.
    std::size_t size() const;
    /// True for anything but a table that has an item or a field.
    bool empty() const;
    /// `for (const Value& item : value.items())`; nothing for other kinds than tables.
    ItemRange items() const;
    /// `for (const auto& [key, value] : value.fields())`, in insertion order; nothing for other kinds than tables.
    FieldRange fields() const;

    /// Calls a function; throws ScriptError for every other kind.
    Value call(Arguments arguments) const;
    template <class... Params> Value operator()(const Params&... params) const;

    /// Tables, functions and objects compare by identity. Numbers compare exactly, however they are held. A number
    /// never equals a text.
    bool operator==(const Value& other) const;

private:
    /// A number is a double, except an integer past 2^53 that was given as one: it is kept as `Integer` while it fits
    /// 64 signed bits and as `Unsigned` past that.
    enum class Tag : std::uint8_t {
        Absent,
        Bool,
        Number,
        Integer,
        Unsigned,
        ShortText,
        LongText,
        Table,
        Function,
        Object
    };
    static constexpr std::int64_t kLargestExactDouble = std::int64_t(1) << 53;

    struct alignas(8) Data {
        char bytes[14] = {};
        std::uint8_t shortLength = 0;
        Tag tag = Tag::Absent;
    };

    template <class T> T load() const {
        T result;
        std::memcpy(&result, _data.bytes, sizeof(T));
        return result;
    }
    template <class T> void store(Tag tag, T payload) {
        std::memcpy(_data.bytes, &payload, sizeof(T));
        _data.tag = tag;
    }

    void storeWhole(std::int64_t number) {
        if (number >= -kLargestExactDouble && number <= kLargestExactDouble)
            store(Tag::Number, static_cast<double>(number));
        else
            store(Tag::Integer, number);
    }
    void storeWhole(std::uint64_t number) {
        if (number <= static_cast<std::uint64_t>(INT64_MAX))
            storeWhole(static_cast<std::int64_t>(number));
        else
            store(Tag::Unsigned, number);
    }
    double wholeAsDouble() const;

    static Value FromCallable(std::function<Value(Arguments)> callable);

    bool isShared() const { return _data.tag >= Tag::LongText; }
    void retainShared() const;
    void releaseShared() const;
    Table* tablePointer() const;
    std::optional<double> parsedNumber() const;

    Data _data;
};

static_assert(sizeof(Value) == 16);

/// One field of a map literal.
struct FieldInit {
    FieldInit(Key name, Value content) : key(name), value(std::move(content)) {}

    Key key;
    Value value;
};

/// The borrowed arguments of a call. Those past the end read as absent.
class Arguments {
public:
    Arguments() = default;
    Arguments(std::span<const Value> values) : _values(values) {}
    Arguments(const std::vector<Value>& values) : _values(values) {}

    Value operator[](std::size_t index) const { return index < _values.size() ? _values[index] : Value(); }
    std::size_t size() const { return _values.size(); }
    const Value* begin() const { return _values.data(); }
    const Value* end() const { return _values.data() + _values.size(); }

private:
    std::span<const Value> _values;
};

/// One field of a table, as iteration yields it.
struct Field {
    std::string key;
    Value value;
};

/// A list of items, named fields in insertion order, or both. Whether it was made as a list or a map decides how it
/// encodes while empty. A field never holds absent.
class Table final : public Object {
public:
    enum class Shape : std::uint8_t { Map, List };

    explicit Table(Shape shape = Shape::Map);
    ~Table() override;

    /// Whether it has no fields, and either has items or was made as a list.
    bool isList() const { return _fieldCount == 0 && (_shape == Shape::List || size() > 0); }
    bool empty() const { return _fieldCount == 0 && size() == 0; }
    void clear();

    /// The field, or null. The pointer lasts until the table changes.
    const Value* find(Key key) const;
    Value get(Key key) const;
    bool has(Key key) const { return find(key) != nullptr; }
    /// Absent removes the field.
    void set(Key key, Value value);
    /// set() with a key whose text other tables share, for code that builds many tables of one shape.
    void setShared(detail::SharedText& key, Value value);
    std::size_t fieldCount() const { return _fieldCount; }
    void reserveFields(std::size_t count);
    /// Copies the other table's fields over this one's.
    void merge(const Table& other);
    /// Fields may be set and removed while this is walked.
    FieldRange fields() const;

    std::size_t size() const;
    Value at(std::size_t index) const;
    void push(Value item);
    /// Pads with absent items when the index lies past the end.
    void setAt(std::size_t index, Value item);
    void insertAt(std::size_t index, Value item);
    /// Returns the item removed; absent when out of range.
    Value removeAt(std::size_t index);
    std::optional<std::size_t> indexOf(const Value& item) const;
    /// The items themselves, for sorting and bulk changes.
    std::vector<Value>& list();
    ItemRange items() const;

    /// A new table with the same items and fields; nested tables stay shared.
    Ref<Table> copy() const;

    Value getField(Key key) const override { return get(key); }
    bool setField(Key key, const Value& value) override;

private:
    friend class FieldRange;

    /// A removed field leaves its entry, without a key, until the next compaction.
    struct Entry {
        bool is(Key name) const {
            return key && key->hash == name.hash() && key->length == name.text().size() &&
                   std::char_traits<char>::compare(key->view().data(), name.text().data(), name.text().size()) == 0;
        }

        detail::SharedText* key;
        Value value;
    };
    struct Extras;

    /// Up to this many fields, a scan is faster than an index and takes no memory.
    static constexpr std::size_t kScanLimit = 12;

    Entry* findEntry(Key key) const;
    Entry* findIndexed(Key key) const;
    void append(detail::SharedText* key, Value value);
    void remove(Entry& entry);
    void rebuildIndex();
    Extras& extras();

    Shape _shape;
    mutable std::uint16_t _walkers = 0;
    std::vector<Entry> _entries;
    Extras* _extras = nullptr;
    std::uint32_t _fieldCount = 0;
};

/// Walks a table's items by position, so the table may change meanwhile.
class ItemRange {
public:
    struct End {};
    struct Iterator {
        Value operator*() const { return table->at(index); }
        void operator++() { ++index; }
        bool operator==(End) const { return !table || index >= table->size(); }

        const Table* table;
        std::size_t index;
    };

    explicit ItemRange(const Table* table) : _table(table) {}
    Iterator begin() const { return {_table.get(), 0}; }
    End end() const { return {}; }

private:
    Ref<const Table> _table;
};

/// Walks a table's fields in insertion order.
class FieldRange {
public:
    struct End {};
    struct Iterator {
        Field operator*() const { return {std::string(key().text()), value()}; }
        void operator++();
        bool operator==(End) const;

        /// The current field without copies; both last until the table changes.
        Key key() const;
        const Value& value() const;

        const Table* table;
        std::size_t index;
    };

    explicit FieldRange(const Table* table);
    FieldRange(const FieldRange&) = delete;
    ~FieldRange();

    Iterator begin() const;
    End end() const { return {}; }

private:
    Ref<const Table> _table;
};

// Reading a field is inline, so that a literal key's hash and length are constants in the comparison.

[[gnu::always_inline]] inline Table::Entry* Table::findEntry(Key key) const {
    if (_entries.size() > kScanLimit)
        return findIndexed(key);
    for (const Entry *entry = _entries.data(), *end = entry + _entries.size(); entry != end; ++entry) {
        if (entry->is(key))
            return const_cast<Entry*>(entry);
    }
    return nullptr;
}

inline const Value* Table::find(Key key) const {
    const Entry* entry = findEntry(key);
    return entry ? &entry->value : nullptr;
}

inline Value Table::get(Key key) const {
    const Entry* entry = findEntry(key);
    return entry ? entry->value : Value();
}

inline const Value Value::operator[](Key key) const {
    if (isTable())
        return static_cast<const Table*>(load<Object*>())->get(key);
    return isObject() ? object()->getField(key) : Value();
}

template <class F> Value Value::function(F callable) {
    return FromCallable([callable = std::move(callable)](Arguments arguments) mutable -> Value {
        const auto invoke = [&]() -> decltype(auto) {
            if constexpr (std::is_invocable_v<F&, Arguments>)
                return callable(arguments);
            else
                return callable();
        };
        if constexpr (std::is_void_v<decltype(invoke())>)
            return invoke(), Value();
        else
            return invoke();
    });
}

template <class... Params> Value Value::operator()(const Params&... params) const {
    const Value values[] = {Value(params)..., Value()};
    return call(std::span(values, sizeof...(Params)));
}

/// A copy that shares no table with the original. Objects and functions stay shared; cycles are kept.
Value deepCopy(const Value& value);
/// Equality that compares tables by content, whatever the order of their fields.
bool deepEqual(const Value& a, const Value& b);

} // namespace veldrane
