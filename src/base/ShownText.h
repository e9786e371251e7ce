#pragma once

#include <string>

namespace veldrane {

class Value;

/// What a screen shows of a value: a text as it is, a number as it is written, a flag as "true" or "false", and
/// nothing for an absent value, a table, a function or an object, whose internal form means nothing to a player.
std::string shownText(const Value& value);

} // namespace veldrane
