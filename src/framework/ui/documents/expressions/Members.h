#pragma once

#include "base/Errors.h"
#include "base/Value.h"

#include <compare>

namespace veldrane {

/// A misuse of a value in an expression, as opposed to an error in a function that the expression calls.
struct EvaluationError : ScriptError {
    using ScriptError::ScriptError;
};

/// How expressions read and write containers. A whole number from 1 is a list's position; any other number is the
/// field with its decimal name.
namespace members {

/// The index from 0 of the item that a key can stand for.
std::optional<std::size_t> itemIndex(const Value& key);

Value read(const Value& container, const Value& key);
/// Throws EvaluationError when the container does not take it.
void write(const Value& container, const Value& key, const Value& value);

} // namespace members

/// Numbers by value and texts by their bytes. Throws EvaluationError for anything else.
std::partial_ordering compareValues(const Value& a, const Value& b);

} // namespace veldrane
