/*
 * Implements a 16-byte tagged value. The tag says how to read the payload: a flag, a number or up
 * to 14 characters in place, or a pointer to a counted text or Object, so a payload must be loaded
 * as the type it was stored with. Copying and destroying a counted payload goes through
 * retainShared() and releaseShared(). deepCopy() and deepEqual() recurse through nested tables and
 * carry a record of the tables met, which lets them finish on cycles.
 */
#include "base/Value.h"

#include "base/Errors.h"
#include "base/Numbers.h"
#include "base/TypeName.h"

#include <fmt/core.h>

#include <algorithm>
#include <cmath>
#include <new>
#include <unordered_map>

namespace veldrane {

namespace {

// Puts a callable under the same reference counting as tables. Being final, like Table, it is
// recognised by an exact type match in Value's constructor, and call() relies on that for its
// static_cast.
struct Function final : Object {
    explicit Function(std::function<Value(Arguments)> function) : callable(std::move(function)) {}

    std::function<Value(Arguments)> callable;
};

Value copyTables(const Value& value, std::unordered_map<const Object*, Value>& copies) {
    if (!value.isTable())
        return value;
    if (const auto known = copies.find(value.object()); known != copies.end())
        return known->second;

    const Ref<Table> copy = value.table()->copy();
    // Recorded before the contents are visited, so a table that contains itself finds its copy
    // here instead of recursing for ever. A table held by two fields is also copied once, and both
    // fields of the result share that copy.
    copies.emplace(value.object(), copy);
    for (std::size_t i = 0; i < value.size(); ++i)
        copy->setAt(i, copyTables(value.at(i), copies));
    const FieldRange fields = value.fields();
    for (auto field = fields.begin(); field != fields.end(); ++field)
        copy->set(field.key(), copyTables(field.value(), copies));
    return copy;
}

using TablePair = std::pair<const Object*, const Object*>;

bool sameContent(const Value& a, const Value& b, std::vector<TablePair>& comparing) {
    if (a == b)
        return true;
    if (!a.isTable() || !b.isTable() || a.size() != b.size() || a.table()->fieldCount() != b.table()->fieldCount())
        return false;
    const TablePair pair(a.object(), b.object());
    // This pair is already being compared further up, so taking it as equal leaves the answer to
    // the rest of the contents. With a.self = a and b.self = b, the inner call meets (a, b) again
    // and returns true.
    if (std::ranges::find(comparing, pair) != comparing.end())
        return true;

    comparing.push_back(pair);
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (!sameContent(a.at(i), b.at(i), comparing))
            return false;
    }
    // The keys as the table holds them, neither copied nor hashed again.
    const FieldRange fields = a.fields();
    for (auto field = fields.begin(); field != fields.end(); ++field) {
        // A key that b lacks reads as absent, which no field holds, so it counts as a difference.
        // As the field counts are equal, checking a's keys is enough.
        if (!sameContent(field.value(), b[field.key()], comparing))
            return false;
    }
    comparing.pop_back();
    return true;
}

} // namespace

detail::SharedText* detail::SharedText::Create(Key text) {
    const std::size_t length = text.text().size();
    if (length > UINT32_MAX)
        throw ScriptError("text is too long");
    // One block holds the header and the characters behind it. The count starts at 1, which is the
    // caller's reference.
    auto* shared = new (::operator new(sizeof(SharedText) + length))
        SharedText{1, text.hash(), static_cast<std::uint32_t>(length)};
    text.text().copy(reinterpret_cast<char*>(shared + 1), length);
    return shared;
}

void detail::SharedText::release() {
    if (--count == 0)
        ::operator delete(this);
}

Value::Value(std::string_view text) {
    if (text.size() > sizeof(_data.bytes)) {
        // Reached from 15 bytes up. The hash stays 0 because equality compares the characters; a
        // table key needs its real hash, since lookup compares that first.
        store(Tag::LongText, detail::SharedText::Create(Key::Prehashed(text, 0)));
        return;
    }
    text.copy(_data.bytes, text.size());
    _data.shortLength = static_cast<std::uint8_t>(text.size());
    _data.tag = Tag::ShortText;
}

Value::Value(const Object* object) {
    if (!object)
        return;
    // Addresses are enough, since both classes are defined in this library, and far cheaper than comparing names.
    const std::type_info* type = &typeid(*object);
    store(type == &typeid(Table) ? Tag::Table : type == &typeid(Function) ? Tag::Function : Tag::Object, object);
    object->retain();
}

Value::Value(std::initializer_list<FieldInit> fields) : Value(map()) {
    tablePointer()->reserveFields(fields.size());
    for (const FieldInit& field : fields)
        tablePointer()->set(field.key, field.value);
}

Value Value::map() {
    return make<Table>();
}

Value Value::list(std::initializer_list<Value> items) {
    const Ref<Table> table = make<Table>(Table::Shape::List);
    if (items.size() > 0)
        table->list() = items;
    return table;
}

Value Value::FromCallable(std::function<Value(Arguments)> callable) {
    return make<Function>(std::move(callable));
}

Value::Kind Value::kind() const {
    // Indexed by Tag, so the order must follow that enum: Integer and Unsigned, 3 and 4, both read
    // as Number.
    constexpr Kind kKindOfTag[] = {Kind::Absent, Kind::Bool, Kind::Number, Kind::Number,   Kind::Number,
                                   Kind::Text,   Kind::Text, Kind::Table,  Kind::Function, Kind::Object};
    return kKindOfTag[static_cast<std::size_t>(_data.tag)];
}

bool Value::isList() const {
    return isTable() && tablePointer()->isList();
}

std::optional<int> Value::optionalInteger() const {
    const std::optional<double> value = optionalNumber();
    return value ? std::optional(toInt(*value)) : std::nullopt;
}

int Value::integer(int fallback) const {
    return optionalInteger().value_or(fallback);
}

std::int64_t Value::integer64(std::int64_t fallback) const {
    if (_data.tag == Tag::Integer)
        return load<std::int64_t>();
    if (_data.tag == Tag::Unsigned)
        return INT64_MAX;
    const std::optional<double> value = optionalNumber();
    return value ? toInt64(*value) : fallback;
}

std::optional<std::int64_t> Value::exactInteger64() const {
    if (_data.tag == Tag::Integer)
        return load<std::int64_t>();
    if (_data.tag != Tag::Number)
        return std::nullopt;
    // 2^63 itself is a double, but no int64.
    const double number = load<double>();
    // The range is tested before the cast, which is undefined for values outside it. NaN fails the
    // first comparison, and infinity fails the range.
    const bool fits = number == std::trunc(number) && number >= -0x1p63 && number < 0x1p63;
    return fits ? std::optional(static_cast<std::int64_t>(number)) : std::nullopt;
}

std::optional<std::uint64_t> Value::exactUnsigned64() const {
    if (_data.tag == Tag::Unsigned)
        return load<std::uint64_t>();
    if (_data.tag == Tag::Integer) {
        const auto number = load<std::int64_t>();
        return number >= 0 ? std::optional(static_cast<std::uint64_t>(number)) : std::nullopt;
    }
    if (_data.tag != Tag::Number)
        return std::nullopt;
    const double number = load<double>();
    const bool fits = number == std::trunc(number) && number >= 0 && number < 0x1p64;
    return fits ? std::optional(static_cast<std::uint64_t>(number)) : std::nullopt;
}

double Value::wholeAsDouble() const {
    return _data.tag == Tag::Integer ? static_cast<double>(load<std::int64_t>())
                                     : static_cast<double>(load<std::uint64_t>());
}

std::optional<std::string> Value::optionalText() const {
    return isText() || isNumber() ? std::optional(text()) : std::nullopt;
}

std::string Value::text(std::string_view fallback) const {
    // An integer kept whole must not pass through a double: 2^53 + 1 would come out as
    // 9007199254740992.
    if (_data.tag == Tag::Integer)
        return std::to_string(load<std::int64_t>());
    if (_data.tag == Tag::Unsigned)
        return std::to_string(load<std::uint64_t>());
    return isNumber() ? numberToText(load<double>()) : std::string(isText() ? view() : fallback);
}

std::string_view Value::view() const {
    if (_data.tag == Tag::ShortText)
        return {_data.bytes, _data.shortLength};
    return _data.tag == Tag::LongText ? load<detail::SharedText*>()->view() : std::string_view();
}

std::string Value::toString() const {
    if (isAbsent())
        return "nil";
    if (isBool())
        return truthy() ? "true" : "false";
    const Object* held = object();
    if (!held)
        return text();
    const std::string name = isTable() ? "table" : isFunction() ? "function" : typeName(typeid(*held));
    return fmt::format("{}: {}", name, static_cast<const void*>(held));
}

Ref<Table> Value::table() const {
    return tablePointer();
}

void Value::set(Key key, Value value) {
    // Only this Value receives the new map; copies taken while it was absent stay absent.
    if (isAbsent())
        *this = map();
    if (isTable())
        tablePointer()->set(key, std::move(value));
    else if (!isObject() || !object()->setField(key, value))
        throw ScriptError(fmt::format("attempt to set field '{}' of {}", key.text(), toString()));
}

const Value Value::at(std::size_t index) const {
    return isTable() ? tablePointer()->at(index) : Value();
}

void Value::push(Value item) {
    // Made as a list rather than a map, so without fields it still counts as one after its items
    // are removed.
    if (isAbsent())
        *this = list();
    table()->push(std::move(item));
}

std::size_t Value::size() const {
    return isTable() ? tablePointer()->size() : 0;
}

bool Value::empty() const {
    return !isTable() || tablePointer()->empty();
}

// The range holds its own reference, so the table outlives the loop even if this Value is a
// temporary.
ItemRange Value::items() const {
    return ItemRange(tablePointer());
}

FieldRange Value::fields() const {
    return FieldRange(tablePointer());
}

Value Value::call(Arguments arguments) const {
    if (!isFunction())
        throw ScriptError("attempt to call " + toString());
    // The function may overwrite the Value that holds it.
    const Ref<Function> function = static_cast<Function*>(object());
    return function->callable(arguments);
}

bool Value::operator==(const Value& other) const {
    // Short and long text can't be equal, since the length alone decides between their tags.
    if (_data.tag != other._data.tag) {
        // Only a double can meet an integer that is kept whole, and only an integral one.
        if (!isNumber() || !other.isNumber())
            return false;
        // The double is converted to the integer type and not the other way round, because
        // rounding could make unequal numbers match: 2^53 + 1 as a double is 2^53. The double 1e18
        // does equal the integer 10^18.
        const Value& whole = _data.tag == Tag::Number ? other : *this;
        const Value& plain = _data.tag == Tag::Number ? *this : other;
        return whole._data.tag == Tag::Integer ? plain.exactInteger64() == whole.load<std::int64_t>()
                                               : plain.exactUnsigned64() == whole.load<std::uint64_t>();
    }
    if (_data.tag == Tag::Number)
        return load<double>() == other.load<double>();
    if (isNumber())
        return load<std::uint64_t>() == other.load<std::uint64_t>();
    if (isText())
        return view() == other.view();
    // One test covers the remaining kinds: truthy() settles bools, for which object() is null on
    // both sides, and object() settles identity for the counted kinds.
    return truthy() == other.truthy() && object() == other.object();
}

// Requires isShared(). Tables, functions and other objects are all stored as an Object pointer, so
// one load serves them.
void Value::retainShared() const {
    if (_data.tag == Tag::LongText)
        ++load<detail::SharedText*>()->count;
    else
        load<Object*>()->retain();
}

void Value::releaseShared() const {
    if (_data.tag == Tag::LongText)
        load<detail::SharedText*>()->release();
    else
        load<Object*>()->release();
}

Table* Value::tablePointer() const {
    return isTable() ? static_cast<Table*>(load<Object*>()) : nullptr;
}

std::optional<double> Value::parsedNumber() const {
    return isText() ? parseNumber(view()) : std::nullopt;
}

Value deepCopy(const Value& value) {
    std::unordered_map<const Object*, Value> copies;
    return copyTables(value, copies);
}

bool deepEqual(const Value& a, const Value& b) {
    // Works as a stack of the pairs now being compared, so its linear search grows with the
    // nesting depth and not with the number of tables.
    std::vector<TablePair> comparing;
    return sameContent(a, b, comparing);
}

} // namespace veldrane
