/*
 * Splits a condition text into tokens, builds a tree of immutable nodes from them, and computes
 * that tree against the names of an Environment. Parse covers the first two stages and returns
 * null when either refuses the text, so one tree can be kept and evaluated many times. Evaluate
 * resolves the names of the whole tree before it computes anything. An empty optional means
 * failure and travels up from the node where it arose, while an absent Value is an ordinary result
 * (nil); the two must not be confused.
 */
#include "game/tutorial/slices/TriggerCondition.h"

#include "base/Errors.h"
#include "base/Printf.h"

#include <cctype>
#include <charconv>
#include <variant>

namespace veldrane::TriggerCondition {

// And and Or may skip their right side, Eq and Ne accept operands of different kinds, and the
// other four need two numbers or two texts.
enum class Op { Eq, Ne, Lt, Le, Gt, Ge, And, Or };

// The kind decides which fields count: Literal uses literal, Name uses name, Call uses name and
// arguments, Not and Negate keep their operand in left, and Binary uses op, left and right. The
// fields a kind does not use keep their defaults, so a null child simply means there is none.
struct Node {
    enum class Kind { Literal, Name, Call, Not, Negate, Binary };
    Kind kind = Kind::Literal;
    Value literal;
    std::string name;
    std::vector<Value> arguments;
    Op op = Op::Eq;
    std::shared_ptr<const Node> left;
    std::shared_ptr<const Node> right;
};

void Environment::setValue(std::string name, Value value) {
    // The erase has to come first, because the next line moves name away. Afterwards a call of
    // that name fails too, since calls are looked up in conditions alone.
    conditions.erase(name);
    values[std::move(name)] = std::move(value);
}

namespace {

// A Text token holds what stood between the quotes, and number counts for the Number kind only. A
// default-constructed token is the End marker.
struct Token {
    enum class Kind { End, Number, Text, Name, Symbol } kind = Kind::End;
    std::string text;
    double number = 0;
};

bool isNameStart(char c) {
    return std::isalpha(static_cast<unsigned char>(c)) || c == '_';
}

bool isNamePart(char c) {
    return isNameStart(c) || std::isdigit(static_cast<unsigned char>(c));
}

/// Empty when the text holds something that is no token.
std::optional<std::vector<Token>> tokenize(std::string_view text) {
    std::vector<Token> tokens;
    std::size_t at = 0;
    while (at < text.size()) {
        const char c = text[at];
        if (std::isspace(static_cast<unsigned char>(c))) {
            ++at;
        } else if (std::isdigit(static_cast<unsigned char>(c))) {
            // Digits with an optional fraction, and no sign or exponent: "-3" becomes a symbol and
            // a number, and "1e5" becomes the number 1 and the name e5, which the parser then
            // refuses.
            std::size_t end = at;
            while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end])))
                ++end;
            if (end < text.size() && text[end] == '.') {
                ++end;
                while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end])))
                    ++end;
            }
            // A number too large or too small for a double is no token, whatever the locale's decimal point.
            double number = 0;
            const auto [stop, error] = std::from_chars(text.data() + at, text.data() + end, number);
            if (error != std::errc() || stop != text.data() + end)
                return std::nullopt;
            tokens.push_back({Token::Kind::Number, {}, number});
            at = end;
        } else if (c == '\'' || c == '"') {
            // The text runs to the next quote of the same sort. There are no escapes, so a
            // backslash is kept as it is, and a text holding one sort of quote must be written in
            // the other.
            const std::size_t end = text.find(c, at + 1);
            if (end == std::string_view::npos)
                return std::nullopt;
            const std::string_view inside = text.substr(at + 1, end - at - 1);
            if (inside.find('\n') != std::string_view::npos)
                return std::nullopt;
            tokens.push_back({Token::Kind::Text, std::string(inside)});
            at = end + 1;
        } else if (isNameStart(c)) {
            std::size_t end = at;
            while (end < text.size() && isNamePart(text[end]))
                ++end;
            tokens.push_back({Token::Kind::Name, std::string(text.substr(at, end - at))});
            at = end;
        } else {
            // A pair wins over its first character, so "<=" is one token and not "<" followed by a
            // stray "=". A lone "=" or "~" is in neither list and fails the whole text.
            static constexpr std::string_view kPairs[] = {"==", "~=", "<=", ">="};
            std::string symbol(1, c);
            for (const std::string_view pair : kPairs) {
                if (text.substr(at, 2) == pair)
                    symbol = pair;
            }
            if (symbol.size() == 1 && std::string_view("()<>,-").find(c) == std::string_view::npos)
                return std::nullopt;
            tokens.push_back({Token::Kind::Symbol, symbol});
            at += symbol.size();
        }
    }
    // The End token lets peek() read without a bounds check, since next() refuses to step past it.
    tokens.push_back({});
    return tokens;
}

// Recursive descent with one method for each binding strength, loosest first: or, and, comparison,
// prefix, primary. "a or b and c" therefore becomes Or(a, And(b, c)). A null tree means refusal
// and is handed up unchanged. The position and the operator count are not reset, so a parser
// serves one text.
class Parser {
public:
    explicit Parser(std::vector<Token> tokens) : _tokens(std::move(tokens)) {}

    Parsed parseAll() {
        Parsed tree = parseOr(0);
        // Tokens left over fail the text, so "a b" is refused and not read as "a".
        if (!tree || peek().kind != Token::Kind::End)
            return nullptr;
        return tree;
    }

private:
    const Token& peek() const { return _tokens[_at]; }
    bool isSymbol(std::string_view symbol) const { return peek().kind == Token::Kind::Symbol && peek().text == symbol; }
    bool isWord(std::string_view word) const { return peek().kind == Token::Kind::Name && peek().text == word; }
    void next() {
        if (peek().kind != Token::Kind::End)
            ++_at;
    }

    /// Chains of operators grow the tree as deep as they are long, so they count against the nesting too.
    Parsed binary(Op op, Parsed left, Parsed right) {
        // A side that failed to parse is caught here, so the loops that call this need not check
        // their right operand. The count runs over the whole text, not over one chain: the 256th
        // operator passes and the 257th fails.
        if (!left || !right || ++_operators > kMaxOperators)
            return nullptr;
        auto node = std::make_shared<Node>();
        node->kind = Node::Kind::Binary;
        node->op = op;
        node->left = std::move(left);
        node->right = std::move(right);
        return node;
    }

    Parsed parseOr(int depth) {
        // Parentheses and prefix operators share this depth. 32 nested parentheses reach depth 32
        // and parse; one more reaches 33 and does not.
        if (depth > kMaxDepth)
            return nullptr;
        Parsed left = parseAnd(depth);
        while (left && isWord("or")) {
            next();
            left = binary(Op::Or, left, parseAnd(depth));
        }
        return left;
    }

    Parsed parseAnd(int depth) {
        Parsed left = parseComparison(depth);
        while (left && isWord("and")) {
            next();
            left = binary(Op::And, left, parseComparison(depth));
        }
        return left;
    }

    std::optional<Op> comparison() const {
        static constexpr std::pair<std::string_view, Op> kOps[] = {{"==", Op::Eq}, {"~=", Op::Ne}, {"<", Op::Lt},
                                                                   {"<=", Op::Le}, {">", Op::Gt},  {">=", Op::Ge}};
        for (const auto& [symbol, op] : kOps) {
            if (isSymbol(symbol))
                return op;
        }
        return std::nullopt;
    }

    Parsed parseComparison(int depth) {
        Parsed left = parseUnary(depth);
        while (left) {
            const std::optional<Op> op = comparison();
            if (!op)
                break;
            next();
            // Comparisons fold to the left like the other operators, so "1 < 2 == true" is read as
            // "(1 < 2) == true" and holds.
            left = binary(*op, left, parseUnary(depth));
        }
        return left;
    }

    Parsed parseUnary(int depth) {
        if (depth > kMaxDepth)
            return nullptr;
        // A prefix operator takes only the operand right after it, so "not a == b" means "(not a)
        // == b". Prefixes may be stacked, and each one costs a level of depth because it recurses
        // without a parenthesis.
        const bool negation = isWord("not");
        if (negation || isSymbol("-")) {
            next();
            Parsed operand = parseUnary(depth + 1);
            if (!operand)
                return nullptr;
            auto node = std::make_shared<Node>();
            node->kind = negation ? Node::Kind::Not : Node::Kind::Negate;
            node->left = std::move(operand);
            return node;
        }
        return parsePrimary(depth);
    }

    // Consumes the token only if it is a literal, so the caller can go on to try it as a name. For
    // nil the optional is filled with an absent Value, which is why the callers test the optional
    // and not the value.
    std::optional<Value> literal() {
        const Token& token = peek();
        std::optional<Value> value;
        if (token.kind == Token::Kind::Number)
            value = Value(token.number);
        else if (token.kind == Token::Kind::Text)
            value = Value(token.text);
        else if (isWord("true"))
            value = Value(true);
        else if (isWord("false"))
            value = Value(false);
        else if (isWord("nil"))
            value = Value();
        if (value)
            next();
        return value;
    }

    Parsed parsePrimary(int depth) {
        if (isSymbol("(")) {
            next();
            Parsed inner = parseOr(depth + 1);
            if (!inner || !isSymbol(")"))
                return nullptr;
            next();
            // Parentheses leave no node behind; they only shape the tree.
            return inner;
        }
        auto node = std::make_shared<Node>();
        // Literals are tried before names, so true, false and nil can never name a value or a
        // condition.
        if (std::optional<Value> value = literal()) {
            node->literal = std::move(*value);
            return node;
        }
        if (peek().kind != Token::Kind::Name || isWord("and") || isWord("or") || isWord("not"))
            return nullptr;
        node->kind = Node::Kind::Name;
        node->name = peek().text;
        next();
        if (!isSymbol("("))
            return node;
        next();
        node->kind = Node::Kind::Call;
        // Arguments are literals only, which lets evaluation pass them on as stored. A minus sign
        // is folded into the number, so f(-2) stores -2, and before any other kind it is refused.
        // "f()" gives an empty list, while "f(1,)" fails because a literal must follow the comma.
        // A missing ")" ends at the End token, which is no literal either.
        while (!isSymbol(")")) {
            if (!node->arguments.empty()) {
                if (!isSymbol(","))
                    return nullptr;
                next();
            }
            bool negative = false;
            if (isSymbol("-")) {
                negative = true;
                next();
            }
            std::optional<Value> argument = literal();
            if (!argument || (negative && !argument->isNumber()))
                return nullptr;
            node->arguments.push_back(negative ? Value(-argument->number()) : *argument);
        }
        next();
        return node;
    }

    // Evaluation recurses once for each operator of a left-folded chain, which kMaxDepth does not
    // see; this limit bounds that recursion.
    static constexpr int kMaxOperators = 256;

    std::vector<Token> _tokens;
    std::size_t _at = 0;
    int _operators = 0;
};

// Unlike order, this always has an answer: different kinds are unequal and nothing is converted,
// so 1 == "1" is false. An absent value equals only another absent one, so a comparison with nil
// tests for presence.
bool sameKindAndValue(const Value& left, const Value& right) {
    if (left.isAbsent() || right.isAbsent())
        return left.isAbsent() && right.isAbsent();
    if (left.isNumber() != right.isNumber() || left.isText() != right.isText() || left.isBool() != right.isBool())
        return false;
    if (left.isNumber())
        return left.number() == right.number();
    if (left.isText())
        return left.view() == right.view();
    if (left.isBool())
        return left.truthy() == right.truthy();
    return left == right;
}

// Mixed kinds give no result, which fails the condition instead of counting as false. Texts
// compare character by character, so "10" comes before "9".
std::optional<bool> order(Op op, const Value& left, const Value& right) {
    int sign = 0;
    if (left.isNumber() && right.isNumber())
        sign = left.number() < right.number() ? -1 : (left.number() > right.number() ? 1 : 0);
    else if (left.isText() && right.isText())
        sign = left.view().compare(right.view()) < 0 ? -1 : (left.view() == right.view() ? 0 : 1);
    else
        return std::nullopt;
    switch (op) {
    case Op::Lt: return sign < 0;
    case Op::Le: return sign <= 0;
    case Op::Gt: return sign > 0;
    // Stands for Ge, as evaluate handles the equality and logical operators itself.
    default: return sign >= 0;
    }
}

} // namespace

// An empty text is refused as well, since the End token starts no expression; a caller that takes
// a missing condition as met must check for that first.
Parsed Parse(std::string_view text) {
    std::optional<std::vector<Token>> tokens = tokenize(text);
    if (!tokens)
        return nullptr;
    return Parser(std::move(*tokens)).parseAll();
}

namespace {

/// Every name is looked up before anything is evaluated, so a misspelt name fails whatever the other side says.
bool namesResolve(const Node& node, const Environment& environment) {
    // Values and conditions live in separate maps, so a condition named without parentheses fails
    // here, and so does a value that is called.
    if (node.kind == Node::Kind::Name)
        return environment.values.contains(node.name);
    if (node.kind == Node::Kind::Call)
        return environment.conditions.contains(node.name);
    return (!node.left || namesResolve(*node.left, environment)) &&
           (!node.right || namesResolve(*node.right, environment));
}

std::optional<Value> evaluate(const Node& node, const Environment& environment) {
    switch (node.kind) {
    case Node::Kind::Literal: return node.literal;
    case Node::Kind::Name: {
        const auto found = environment.values.find(node.name);
        if (found == environment.values.end())
            return std::nullopt;
        return found->second;
    }
    case Node::Kind::Call: {
        const auto found = environment.conditions.find(node.name);
        if (found == environment.conditions.end())
            return std::nullopt;
        // Conditions are outside callables, so whatever standard exception they throw becomes a
        // missing result here and does not leave Evaluate.
        try {
            return found->second(node.arguments);
        } catch (const ScriptError& error) {
            // The condition fails, and the fault behind it is reported as the program's own.
            reportScriptError(formatText("trigger condition %s: %s", node.name, error.what()));
            return std::nullopt;
        } catch (const std::exception&) {
            // Arguments that the condition refuses, as the server wrote them.
            return std::nullopt;
        }
    }
    case Node::Kind::Not: {
        const std::optional<Value> operand = evaluate(*node.left, environment);
        if (!operand)
            return std::nullopt;
        return Value(!Holds(*operand));
    }
    case Node::Kind::Negate: {
        const std::optional<Value> operand = evaluate(*node.left, environment);
        if (!operand || !operand->isNumber())
            return std::nullopt;
        return Value(-operand->number());
    }
    case Node::Kind::Binary: break;
    }
    const std::optional<Value> left = evaluate(*node.left, environment);
    if (!left)
        return std::nullopt;
    // And and Or return the deciding operand itself, not a bool: "nil or 5" gives 5. A right side
    // that is skipped is not run, so in "false and f(1)" the condition f is not called, though its
    // name must still exist.
    if (node.op == Op::And && !Holds(*left))
        return left;
    if (node.op == Op::Or && Holds(*left))
        return left;
    const std::optional<Value> right = evaluate(*node.right, environment);
    if (!right)
        return std::nullopt;
    switch (node.op) {
    case Op::And:
    case Op::Or: return right;
    case Op::Eq: return Value(sameKindAndValue(*left, *right));
    case Op::Ne: return Value(!sameKindAndValue(*left, *right));
    default: {
        const std::optional<bool> result = order(node.op, *left, *right);
        if (!result)
            return std::nullopt;
        return Value(*result);
    }
    }
}

} // namespace

std::optional<Value> Evaluate(const Node& condition, const Environment& environment) {
    // Without this walk "true or typo" would hold, because evaluate never reaches the right side.
    if (!namesResolve(condition, environment))
        return std::nullopt;
    return evaluate(condition, environment);
}

} // namespace veldrane::TriggerCondition
