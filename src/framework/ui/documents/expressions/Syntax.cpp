/*
 * Turns a text into an array of nodes that refer to one another by index, in one pass from left to
 * right. The lexer holds a single token, a view into the caller's text, and the parser picks a
 * rule by that token alone. Rules call each other recursively and add a node after its operands,
 * so an operand's index is lower than its parent's. A failure sets a flag and leaves an
 * unacceptable token, and `finish` turns either into null.
 */
#include "framework/ui/documents/expressions/Syntax.h"

#include "base/Numbers.h"
#include "base/ScopeExit.h"

#include <algorithm>

namespace veldrane {

namespace {

using Kind = Syntax::Kind;
using Index = Syntax::Index;
constexpr Index kNone = Syntax::kNone;

// Limits both the nesting of `expression` calls and the height of the tree. Both are needed,
// because a chain such as `a + a + a` is parsed by a loop yet grows one level per operator: 100
// terms give height 100 and pass, 101 terms fail.
constexpr int kMaxDepth = 100;
constexpr std::size_t kUsualNodeCount = 6;

struct Operator {
    std::string_view token;
    Kind kind;
    int level;
};

// A higher level binds tighter, so `a + b * c` multiplies first.
constexpr Operator kOperators[] = {
    {"or", Kind::Or, 1},     {"and", Kind::And, 2},     {"==", Kind::Equal, 3},   {"~=", Kind::NotEqual, 3},
    {"..", Kind::Concat, 4}, {"+", Kind::Add, 5},       {"-", Kind::Subtract, 5}, {"*", Kind::Multiply, 6},
    {"/", Kind::Divide, 6},  {"%", Kind::Remainder, 6},
};
constexpr int kLowestLevel = 1;
// Above every binary level, so a unary operator takes one operand with its accesses: `-a.b * c`
// negates `a.b` and then multiplies.
constexpr int kUnaryLevel = 7;

bool isBlank(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

bool isNamePart(char c) {
    return isDigit(c) || c == '_' || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isReserved(std::string_view word) {
    return word == "and" || word == "or" || word == "not" || word == "true" || word == "false";
}

class Lexer {
public:
    /// Reserved words count as symbols.
    enum class Type { End, Name, Number, Text, Symbol, Invalid };

    explicit Lexer(std::string_view text) : _rest(text) { advance(); }

    Type type() const { return _type; }
    std::string_view token() const { return _token; }
    bool at(std::string_view symbol) const { return _type == Type::Symbol && _token == symbol; }

    // Digits are tested before names, since `isNamePart` accepts them too. A character without a
    // role, such as a lone `~`, becomes a symbol that no rule accepts.
    void advance() {
        _rest.remove_prefix(skip(0, isBlank));
        if (_rest.empty())
            take(Type::End, 0);
        else if (isDigit(_rest[0]))
            takeNumber();
        else if (isNamePart(_rest[0]))
            takeWord();
        else if (_rest[0] == '\'')
            takeText();
        else
            take(Type::Symbol, _rest.starts_with("==") || _rest.starts_with("~=") || _rest.starts_with("..") ? 2 : 1);
    }

    /// Turns the rest of the text into one invalid token, which no rule accepts.
    void abandon() { take(Type::Invalid, _rest.size()); }

private:
    std::size_t skip(std::size_t position, bool (*matches)(char)) const {
        while (position < _rest.size() && matches(_rest[position]))
            ++position;
        return position;
    }

    void take(Type type, std::size_t length) {
        _type = type;
        _token = _rest.substr(0, length);
        _rest.remove_prefix(length);
    }

    void takeNumber() {
        std::size_t end = skip(0, isDigit);
        // The point belongs to the number only if a digit follows, so `1..2` reads as `1`, `..`
        // and `2`.
        if (end + 1 < _rest.size() && _rest[end] == '.' && isDigit(_rest[end + 1]))
            end = skip(end + 1, isDigit);
        // A name character right after the number spoils it: `12ab` is invalid, not `12` and `ab`.
        take(skip(end, isNamePart) == end ? Type::Number : Type::Invalid, end);
    }

    void takeWord() {
        const std::size_t end = skip(0, isNamePart);
        take(isReserved(_rest.substr(0, end)) ? Type::Symbol : Type::Name, end);
    }

    void takeText() {
        const std::size_t close = _rest.find('\'', 1);
        if (close == std::string_view::npos)
            return abandon();
        take(Type::Text, close + 1);
        // Drops the quotes after `take` has consumed them. There are no escapes: for `'abc'`,
        // `close` is 4, five characters are consumed and three remain.
        _token = _token.substr(1, close - 1);
    }

    std::string_view _rest;
    std::string_view _token;
    Type _type = Type::End;
};

/// A failure abandons the lexer, so every loop ends by itself and only the result has to be checked.
class Parser {
public:
    explicit Parser(std::string_view text) : _lexer(text) {
        _syntax->text = text;
        _syntax->nodes.reserve(kUsualNodeCount);
    }

    std::unique_ptr<Syntax> wholeExpression() { return finish(expression()); }

    std::unique_ptr<Syntax> wholeActions() {
        List statements;
        // At least one statement is required, and one `;` may end the list: `a();` parses, an
        // empty text does not.
        do
            append(statements, statement());
        while (accept(";") && _lexer.type() != Lexer::Type::End);
        return finish(statements.first);
    }

private:
    struct List {
        Index first = kNone;
        Index last = kNone;
    };

    std::unique_ptr<Syntax> finish(Index root) {
        _syntax->root = root;
        // A leftover token also means failure, so `a b` gives null. The tree is moved out, so a
        // parser serves for one text.
        return _failed || _lexer.type() != Lexer::Type::End ? nullptr : std::move(_syntax);
    }

    Index statement() {
        const Index target = expression();
        // After a failure `target` is `kNone`, but the abandoned lexer accepts no `=`, so `isPath`
        // never gets that index.
        if (!accept("="))
            return target;
        return _syntax->isPath(target) ? add(Kind::Assign, target, expression()) : fail();
    }

    // Parses an operand and then the operators of at least the given level; a weaker one stays for
    // an outer call. In `a - b - c` the right side is parsed at level 6, which leaves the second
    // `-` to this loop and gives `(a - b) - c`. For `..` the right side keeps level 4, which gives
    // `a .. (b .. c)`.
    Index expression(int level = kLowestLevel) {
        ++_depth;
        const ScopeExit leave([this] { --_depth; });
        if (_depth > kMaxDepth)
            return fail();

        Index left = operand();
        while (const Operator* op = acceptOperator(level)) {
            const bool rightToLeft = op->kind == Kind::Concat;
            left = add(op->kind, left, expression(rightToLeft ? op->level : op->level + 1));
        }
        return left;
    }

    Index operand() {
        // Going through `expression` rather than straight back to `operand` makes a run such as
        // `not not a` count towards the depth limit.
        if (accept("not"))
            return add(Kind::Not, expression(kUnaryLevel));
        if (accept("-"))
            return add(Kind::Negate, expression(kUnaryLevel));
        return accesses(primary());
    }

    Index primary() {
        const std::string_view token = _lexer.token();
        switch (_lexer.type()) {
        case Lexer::Type::Name: return addNamed(Kind::Name, name());
        case Lexer::Type::Number: return numberLiteral(token);
        case Lexer::Type::Text: return literal(token);
        default: break;
        }
        if (_lexer.at("true") || _lexer.at("false"))
            return literal(token == "true");
        if (accept("("))
            return add(Kind::Group, closedBy(")"));
        return accept("{") ? add(Kind::Map, kNone, entries()) : fail();
    }

    // Each access wraps what came before, so `a.b(c)[1]` becomes an index of a call of a field.
    Index accesses(Index base) {
        while (true) {
            if (accept("."))
                base = addNamed(Kind::Field, name(), base);
            else if (accept("["))
                base = add(Kind::Index, base, closedBy("]"));
            else if (accept("("))
                base = add(Kind::Call, base, arguments());
            else if (accept(":"))
                base = methodCall(base);
            else
                return base;
        }
    }

    Index methodCall(Index object) {
        // Read in its own statement, because C++ does not fix the order in which the arguments of
        // a call are evaluated.
        const std::string_view method = name();
        expect("(");
        return addNamed(Kind::MethodCall, method, object, arguments());
    }

    Index closedBy(std::string_view closer) {
        const Index inner = expression();
        expect(closer);
        return inner;
    }

    Index arguments() {
        List list;
        if (!_lexer.at(")")) {
            do
                append(list, expression());
            while (accept(","));
        }
        expect(")");
        return list.first;
    }

    Index entries() {
        List list;
        // Testing for the brace on each round allows an empty map and a trailing comma, as in `{a
        // = 1,}`. `arguments` allows no trailing comma.
        while (!_lexer.at("}")) {
            const std::string_view key = name();
            expect("=");
            append(list, addNamed(Kind::Entry, key, expression()));
            if (!accept(","))
                break;
        }
        expect("}");
        return list.first;
    }

    Index numberLiteral(std::string_view digits) {
        const std::optional<double> number = parseNumber(digits);
        return number ? literal(*number) : fail();
    }

    Index literal(Value value) {
        _lexer.advance();
        return add({.kind = Kind::Literal, .value = std::move(value)});
    }

    // Reserved words arrive as symbols, so `a.not` fails here.
    std::string_view name() {
        const std::string_view token = _lexer.token();
        if (_lexer.type() == Lexer::Type::Name)
            _lexer.advance();
        else
            fail();
        return token;
    }

    const Operator* acceptOperator(int leastLevel) {
        if (_lexer.type() != Lexer::Type::Symbol)
            return nullptr;
        for (const Operator& op : kOperators) {
            if (op.level >= leastLevel && accept(op.token))
                return &op;
        }
        return nullptr;
    }

    bool accept(std::string_view symbol) {
        if (!_lexer.at(symbol))
            return false;
        _lexer.advance();
        return true;
    }

    void expect(std::string_view symbol) {
        if (!accept(symbol))
            fail();
    }

    Index add(Kind kind, Index left, Index right = kNone) { return add({.kind = kind, .left = left, .right = right}); }

    Index addNamed(Kind kind, Key name, Index left = kNone, Index right = kNone) {
        return add({.kind = kind, .left = left, .right = right, .nameHash = name.hash(), .value = name.text()});
    }

    Index add(Syntax::Node node) {
        node.height = 1 + std::max(tallest(node.left), tallest(node.right));
        // Once parsing has failed nothing is stored, so no node is left with a missing operand.
        if (_failed || node.height > kMaxDepth)
            return fail();
        _syntax->nodes.push_back(std::move(node));
        return static_cast<Index>(_syntax->nodes.size() - 1);
    }

    // Takes the tallest of a chain of siblings, so more arguments make a call wider but not
    // taller. `kNone` gives 0, which makes a leaf 1 high.
    int tallest(Index first) const {
        int height = 0;
        for (Index index = first; index != kNone; index = (*_syntax)[index].next)
            height = std::max(height, (*_syntax)[index].height);
        return height;
    }

    // The item is already parsed when this runs. Taking the reference into `nodes` earlier would
    // let a growing vector invalidate it.
    void append(List& list, Index item) {
        (list.last == kNone ? list.first : _syntax->nodes[static_cast<std::size_t>(list.last)].next) = item;
        list.last = item;
    }

    Index fail() {
        _failed = true;
        _lexer.abandon();
        return kNone;
    }

    Lexer _lexer;
    std::unique_ptr<Syntax> _syntax = std::make_unique<Syntax>();
    int _depth = 0;
    bool _failed = false;
};

} // namespace

std::unique_ptr<Syntax> Syntax::ParseExpression(std::string_view text) {
    return Parser(text).wholeExpression();
}

std::unique_ptr<Syntax> Syntax::ParseActions(std::string_view text) {
    return Parser(text).wholeActions();
}

bool Syntax::isPath(Index index) const {
    Index base = index;
    // Steps over fields and keys only, so `a.b[1]` passes, while `a`, `a().b` and `(a).b` do not
    // and cannot be assigned to.
    while ((*this)[base].kind == Kind::Field || (*this)[base].kind == Kind::Index)
        base = (*this)[base].left;
    return base != index && (*this)[base].kind == Kind::Name;
}

} // namespace veldrane
