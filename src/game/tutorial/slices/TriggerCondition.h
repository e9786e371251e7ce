#pragma once

#include "base/Value.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

/// The small language in which the server writes a slice's trigger condition. A text is parsed once into a tree and
/// evaluated against the names of one trigger attempt; nothing in it can reach beyond those names.
namespace veldrane::TriggerCondition {

/// What a condition may read: named values, and named conditions that take literal arguments.
struct Environment {
    using Condition = std::function<Value(const std::vector<Value>& arguments)>;
    std::map<std::string, Value, std::less<>> values;
    std::map<std::string, Condition, std::less<>> conditions;

    /// A value of the same name as a condition hides it, as a parameter of the attempt does.
    void setValue(std::string name, Value value);
};

struct Node;

/// A parsed condition; empty when the text did not parse.
using Parsed = std::shared_ptr<const Node>;

/// Deeper nesting than this does not parse, so that no text can exhaust the stack.
inline constexpr int kMaxDepth = 32;

Parsed Parse(std::string_view text);

/// The result, which may be absent; no result when the evaluation failed (an unknown name, a value called, a condition
/// not called, kinds that do not compare, a condition that threw).
std::optional<Value> Evaluate(const Node& condition, const Environment& environment);

/// Neither false nor absent.
inline bool Holds(const Value& result) {
    return result.truthy();
}

} // namespace veldrane::TriggerCondition
