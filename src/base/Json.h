#pragma once

#include "base/Value.h"

#include <optional>
#include <string>
#include <string_view>

namespace veldrane::json {

enum class Style { Compact, Indented };

/// Parses a whole text; `null` reads as absent. An integer written without a fraction or an exponent keeps all of its
/// digits from -2^63 to 2^64 - 1, and one longer than that reads as the nearest double. On failure, `error` gets the
/// reason, which never quotes the text. Lists and maps may nest 200 deep, as encode writes them.
std::optional<Value> decode(std::string_view text, std::string* error = nullptr);

/// Numbers are written as Value::text() gives them. Functions, objects and non-finite numbers are written as `null`,
/// and bytes that are not UTF-8 as U+FFFD. A table with both items and fields becomes a map with its items under "1",
/// "2"… Throws ScriptError on a cycle, or on tables nested more than 200 deep.
std::string encode(const Value& value, Style style = Style::Compact);

/// Whether the value reads back from a JSON object: a table that is no list.
inline bool isObject(const Value& value) {
    return value.isTable() && !value.isList();
}

} // namespace veldrane::json
