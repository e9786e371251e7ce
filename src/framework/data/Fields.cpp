/*
 * Holds the slower half of typed field reading: conversion, and reporting of values that cannot be
 * converted. The checked functions pass a Value conversion to readChecked, which tries it first
 * and judges the kind only if it yields nothing. List readers use the same conversions item by
 * item, but skip what does not convert and report nothing.
 */
#include "framework/data/Fields.h"

#include "base/Printf.h"
#include "base/Runtime.h"
#include "framework/diagnostics/crashes/ErrorHandler.h"

#include <set>

namespace veldrane {

namespace {

std::string_view kindName(Value::Kind kind) {
    using enum Value::Kind;
    switch (kind) {
    case Bool: return "a boolean";
    case Number: return "a number";
    case Text: return "a text";
    case Table: return "a table";
    case Function: return "a function";
    case Object: return "an object";
    case Absent: break;
    }
    return "absent";
}

/// Absent and `false` stand for "none", and an empty text is a blank sheet cell: none of them is a wrong kind.
bool isWrongKind(const Value& value, Value::Kind wanted) {
    using enum Value::Kind;
    switch (value.kind()) {
    case Table:
    case Function:
    case Object: return true;
    // Reached only after conversion has failed: "12" has been read as a number by then, "abc" is
    // reported where a number was wanted, and an empty text passes silently.
    case Text: return wanted == Number && !value.view().empty();
    default: return false;
    }
}

/// A field that is read each frame would otherwise be reported each frame.
struct ReportedWrongKinds {
    std::set<std::string, std::less<>> messages;
};

void reportWrongKind(std::string message) {
    // The insertion succeeds only for a message not seen before. The message names the field and
    // the two kinds but not the table, so the same mistake in many tables is reported once.
    if (Runtime::get<ReportedWrongKinds>().messages.insert(message).second)
        ErrorHandler::ReportNoisyType(message);
}

/// Reads through `read`, and reports a present value that it cannot read.
template <class T>
std::optional<T> readChecked(const Value& value, Key key, Value::Kind wanted, std::optional<T> (Value::*read)() const) {
    std::optional<T> result = (value.*read)();
    if (!result && isWrongKind(value, wanted))
        reportWrongKind(formatText("The field '%s' is %s where %s was expected", key.text(), kindName(value.kind()),
                                   kindName(wanted)));
    return result;
}

// Items that do not convert are left out, so the result can be shorter than the list and its
// positions need not match.
template <class T> std::vector<T> readItems(const Value& list, std::optional<T> (Value::*read)() const) {
    std::vector<T> result;
    for (const Value& item : list.items()) {
        if (std::optional<T> converted = (item.*read)())
            result.push_back(std::move(*converted));
    }
    return result;
}

} // namespace

std::optional<double> Fields::checkedNumber(const Value& value, Key key) {
    return readChecked(value, key, Value::Kind::Number, &Value::optionalNumber);
}

std::optional<int> Fields::checkedInteger(const Value& value, Key key) {
    return readChecked(value, key, Value::Kind::Number, &Value::optionalInteger);
}

std::int64_t Fields::integer64(Key key, std::int64_t fallback) const {
    const Value value = field(key);
    // Called only for its report; the number it returns is dropped, and the conversion below
    // supplies the result or the fallback.
    if (!value.isNumber())
        checkedNumber(value, key);
    return value.integer64(fallback);
}

std::optional<std::string> Fields::checkedOptionalText(const Value& value, Key key) {
    return readChecked(value, key, Value::Kind::Text, &Value::optionalText);
}

std::string Fields::checkedText(const Value& value, Key key, std::string_view fallback) {
    std::optional<std::string> found = checkedOptionalText(value, key);
    return found ? std::move(*found) : std::string(fallback);
}

std::optional<std::string> Fields::nonEmptyText(Key key) const {
    std::optional<std::string> found = optionalText(key);
    // An empty optional is not equal to "", so it takes the second branch and is still returned as
    // nothing.
    return found == "" ? std::nullopt : found;
}

std::vector<std::string> Fields::texts(Key key) const {
    return readItems(field(key), &Value::optionalText);
}

std::vector<double> Fields::numbers(Key key) const {
    return readItems(field(key), &Value::optionalNumber);
}

std::vector<int> Fields::integers(Key key) const {
    return readItems(field(key), &Value::optionalInteger);
}

std::vector<Fields> Fields::rows(Key key) const {
    std::vector<Fields> result;
    for (const Value& item : field(key).items()) {
        // Entries that are not tables are skipped, so each returned row exists.
        if (item.isTable())
            result.emplace_back(item);
    }
    return result;
}

} // namespace veldrane
