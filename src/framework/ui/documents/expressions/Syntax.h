#pragma once

#include "base/Value.h"

#include <memory>

namespace veldrane {

/// The parsed form of an expression or an action list.
struct Syntax {
    enum class Kind : std::uint8_t {
        Literal,
        Name,
        Group,
        Map,
        Entry,
        Field,
        Index,
        Call,
        MethodCall,
        Not,
        Negate,
        Or,
        And,
        Equal,
        NotEqual,
        Concat,
        Add,
        Subtract,
        Multiply,
        Divide,
        Remainder,
        Assign,
    };

    using Index = int;
    static constexpr Index kNone = -1;

    struct Node {
        Key name() const { return Key::Prehashed(value.view(), nameHash); }

        Kind kind;
        /// The only operand, the left one, or what is accessed or called.
        Index left = kNone;
        /// The right operand, a key, or the first of the arguments or entries.
        Index right = kNone;
        /// The argument, entry or statement that follows this one.
        Index next = kNone;
        int height = 1;
        std::uint32_t nameHash = 0;
        /// A literal, or the name of a variable, field, method or entry.
        Value value;
    };

    /// Both give null for a malformed text, and for a tree so deep that walking it could exhaust the stack.
    static std::unique_ptr<Syntax> ParseExpression(std::string_view text);
    static std::unique_ptr<Syntax> ParseActions(std::string_view text);

    const Node& operator[](Index index) const { return nodes[static_cast<std::size_t>(index)]; }
    /// Whether the node is a name followed by at least one field or key access.
    bool isPath(Index index) const;

    std::string text;
    std::vector<Node> nodes;
    /// The expression, or the first statement.
    Index root = kNone;
};

} // namespace veldrane
