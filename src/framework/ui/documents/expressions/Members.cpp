/*
 * Defines how expressions reach into containers and how two values are ordered. `read` and `write`
 * both try a numeric key as a position through `itemIndex` first and fall back to a field, so they
 * agree on what a key means.
 */
#include "framework/ui/documents/expressions/Members.h"

#include "base/Printf.h"

namespace veldrane {

namespace {

bool writeItem(Table& table, const Value& key, const Value& value) {
    const std::optional<std::size_t> index = members::itemIndex(key);
    // A list also accepts the position just past its end, which lets it grow. With 3 items, key 4
    // is stored as an item, while key 5 is left to become the field "5".
    if (!index || *index >= table.size() + (table.isList() ? 1 : 0))
        return false;
    table.setAt(*index, value);
    return true;
}

} // namespace

std::optional<std::size_t> members::itemIndex(const Value& key) {
    const int position = key.isNumber() ? key.integer() : 0;
    // Rejects zero, negative numbers, fractions such as 2.5, and keys that are not numbers,
    // numeric text included.
    if (position < 1 || position != key.number())
        return std::nullopt;
    return static_cast<std::size_t>(position - 1);
}

Value members::read(const Value& container, const Value& key) {
    if (key.isText())
        return container[key.view()];
    if (!key.isNumber())
        return {};
    const std::optional<std::size_t> index = itemIndex(key);
    // In a list of 3, key 3 reads the item at index 2, and key 7 reads the field "7".
    return index && *index < container.size() ? container.at(*index) : container[key.text()];
}

void members::write(const Value& container, const Value& key, const Value& value) {
    if (container.isTable() && writeItem(*container.table(), key, value))
        return;
    const std::optional<std::string> name = key.optionalText();
    if (!name || !container.object() || !container.object()->setField(*name, value))
        throw EvaluationError(formatText("cannot set '%s' of %s", key, container));
}

std::partial_ordering compareValues(const Value& a, const Value& b) {
    if (a.isNumber() && b.isNumber())
        return a.number() <=> b.number();
    // Two texts compare by bytes even if both look numeric: "10" comes before "9", yet the number
    // 10 comes after the text "9".
    if (a.isText() && b.isText())
        return a.view() <=> b.view();
    // Sheets and the server often give a number as text.
    if (a.optionalNumber() && b.optionalNumber())
        return a.number() <=> b.number();
    throw EvaluationError(formatText("cannot compare %s with %s", a, b));
}

} // namespace veldrane
