/*
 * Evaluates parsed expressions and action lists by walking their syntax trees against a scope.
 * `Interpreter` computes values and carries out assignments, and throws `EvaluationError` on a
 * misuse; `attempt` catches that at the outer edge, logs it with the source text and reports
 * failure. `PathFinder` walks the same kind of tree but gathers the containers and keys that its
 * paths read, which lets a caller watch them for changes. A run does not alter the tree, so one
 * parsed object can be used with many scopes.
 */
#include "framework/ui/documents/expressions/BindingExpression.h"

#include "base/Log.h"
#include "framework/ui/documents/expressions/Members.h"
#include "framework/ui/documents/expressions/Syntax.h"

#include <cmath>

namespace veldrane {

namespace {

using Kind = Syntax::Kind;
using Index = Syntax::Index;
using Node = Syntax::Node;
constexpr Index kNone = Syntax::kNone;

// Holds only references, so the syntax and the scope must outlive it.
class Interpreter {
public:
    Interpreter(const Syntax& syntax, const Scope& scope) : _syntax(syntax), _scope(scope) {}

    Value evaluate(Index index) const {
        const Node& node = _syntax[index];
        switch (node.kind) {
        case Kind::Literal: return node.value;
        case Kind::Name: return _scope.getField(node.name());
        case Kind::Group:
        case Kind::Entry: return evaluate(node.left);
        case Kind::Map: return buildMap(node);
        case Kind::Field: return evaluate(node.left)[node.name()];
        case Kind::Call:
        case Kind::MethodCall: return call(node);
        case Kind::Not: return !evaluate(node.left);
        // Subtracting from 0 keeps a zero positive, where a unary minus on a double would give -0.
        case Kind::Negate: return 0 - Number(evaluate(node.left));
        case Kind::Or:
        case Kind::And: return choose(node);
        case Kind::Assign: assign(node.left, [&] { return evaluate(node.right); }); return {};
        // The left side gets a statement of its own because C++ does not fix the order in which a
        // call's arguments are evaluated, and either side may call functions that have effects.
        default: const Value left = evaluate(node.left); return Combine(node.kind, left, evaluate(node.right));
        }
    }

    // Evaluates the container, then the key, then the value, which comes as a callback so that it
    // can run last. In `a[f()] = g()`, `f` is called before `g`.
    void assign(Index target, FunctionRef<Value()> value) const {
        const Value container = evaluate(_syntax[target].left);
        const Value key = keyOf(_syntax[target]);
        members::write(container, key, value());
    }

    // A field's key is the name stored in the node, while a bracket key has to be computed, which
    // may call functions or throw.
    Value keyOf(const Node& access) const { return access.kind == Kind::Field ? access.value : evaluate(access.right); }

private:
    Value buildMap(const Node& node) const {
        Value map = Value::map();
        for (Index entry = node.right; entry != kNone; entry = _syntax[entry].next)
            map.set(_syntax[entry].name(), evaluate(entry));
        return map;
    }

    Value call(const Node& node) const {
        Value callee = evaluate(node.left);
        std::vector<Value> arguments;
        // For `a.b(c)` the receiver `a` is evaluated once, becomes the first argument and is then
        // replaced as callee by its field `b`, so the function gets `a` and `c`.
        if (node.kind == Kind::MethodCall) {
            arguments.push_back(callee);
            callee = callee[node.name()];
        }
        for (Index argument = node.right; argument != kNone; argument = _syntax[argument].next)
            arguments.push_back(evaluate(argument));
        // This check follows the arguments, so their effects have taken place even when the call
        // is refused.
        if (!callee.isFunction())
            throw EvaluationError(formatText("cannot call %s", callee));
        return callee.call(arguments);
    }

    Value choose(const Node& node) const {
        const Value left = evaluate(node.left);
        // The result is one of the operands, not a boolean, and the right side is skipped when the
        // left one decides. With false on the left, `And` returns it at once (false == false),
        // while `Or` goes on to the right side (false == true fails).
        return left.truthy() == (node.kind == Kind::Or) ? left : evaluate(node.right);
    }

    static Value Combine(Kind kind, const Value& left, const Value& right) {
        switch (kind) {
        case Kind::Index: return members::read(left, right);
        case Kind::Equal: return left == right;
        case Kind::NotEqual: return left != right;
        case Kind::Concat: return Text(left) + Text(right);
        default: return Calculate(kind, Number(left), Number(right));
        }
    }

    static double Calculate(Kind kind, double a, double b) {
        switch (kind) {
        case Kind::Add: return a + b;
        case Kind::Subtract: return a - b;
        case Kind::Multiply: return a * b;
        case Kind::Divide: return a / b;
        // The remainder takes the sign of the divisor: for -1 and 3 the quotient is floored to -1,
        // which gives -1 + 3 = 2. A divisor of 0 throws nothing and gives NaN.
        default: return a - b * std::floor(a / b);
        }
    }

    static double Number(const Value& value) {
        if (const std::optional<double> number = value.optionalNumber())
            return *number;
        throw EvaluationError(formatText("cannot calculate with %s", value));
    }

    static std::string Text(const Value& value) {
        if (std::optional<std::string> text = value.optionalText())
            return std::move(*text);
        throw EvaluationError(formatText("cannot join %s", value));
    }

    const Syntax& _syntax;
    const Scope& _scope;
};

// Lists path steps from the inside out. For `a[b.c].d` they are `b` with "c", then `a` with the
// value of `b.c`, then the container found there with "d"; only this last one gets `isLast`,
// because the path in the brackets merely selects a container. An instance serves one search,
// since `find` moves the steps out.
class PathFinder {
public:
    PathFinder(const Syntax& syntax, const Scope& scope) : _syntax(syntax), _interpreter(syntax, scope) {}

    std::vector<PathStep> find() && {
        collect(_syntax.root, true);
        return std::move(_steps);
    }

private:
    /// A path inside a bracket key is not `outermost`: what it reads steers the path around it.
    void collect(Index first, bool outermost) {
        for (Index index = first; index != kNone; index = _syntax[index].next) {
            if (_syntax.isPath(index)) {
                addPath(index, outermost);
                continue;
            }
            // Both sides are searched whatever the operator, so the paths of an operand that a
            // choice skips at present are found too.
            collect(_syntax[index].left, outermost);
            collect(_syntax[index].right, outermost);
        }
    }

    void addPath(Index path, bool outermost) {
        const std::size_t start = _steps.size();
        if (follow(path))
            _steps.back().isLast = outermost;
        else
            _steps.resize(start);
    }

    /// The value at the path, or nothing when one of its keys has none.
    std::optional<Value> follow(Index index) {
        const Node& node = _syntax[index];
        if (node.kind == Kind::Name)
            return _interpreter.evaluate(index);
        const std::optional<Value> container = follow(node.left);
        // This tests for a missing key, not for an absent value. If `a.b` is absent, `a.b.c` still
        // yields the step that reads "b" from `a`, followed by one with an absent container.
        if (!container)
            return std::nullopt;
        collect(node.right, false);
        const Value key = keyOf(node);
        if (!key)
            return std::nullopt;
        _steps.push_back({*container, key});
        return members::read(*container, key);
    }

    Value keyOf(const Node& access) const {
        try {
            // Calls inside the brackets run here, so looking for paths can have effects of its
            // own.
            return _interpreter.keyOf(access);
        } catch (const EvaluationError&) {
            // Evaluating the expression reports it.
            return {};
        }
    }

    const Syntax& _syntax;
    Interpreter _interpreter;
    std::vector<PathStep> _steps;
};

bool attempt(const Syntax& syntax, const Scope& scope, FunctionRef<void(const Interpreter&)> work) {
    // A function called by the expression may drop the last other reference to the scope while the
    // interpreter still reads it.
    const Ref<const Scope> alive(&scope);
    // Only `EvaluationError` is caught; any other exception passes through to the caller.
    try {
        work(Interpreter(syntax, scope));
        return true;
    } catch (const EvaluationError& error) {
        log::error("Cannot evaluate %s: %s", syntax.text, error.what());
        return false;
    }
}

} // namespace

Ref<BindingExpression> BindingExpression::Parse(std::string_view text) {
    std::unique_ptr<Syntax> syntax = Syntax::ParseExpression(text);
    return syntax ? make<BindingExpression>(std::move(syntax)) : nullptr;
}

BindingExpression::BindingExpression(std::unique_ptr<Syntax> syntax) : _syntax(std::move(syntax)) {}

// Defined here because the header only declares `Syntax`, and `unique_ptr` needs the complete type
// to delete it.
BindingExpression::~BindingExpression() = default;

Value BindingExpression::evaluate(const Scope& scope) const {
    // Keeps the syntax tree alive if a called function releases this expression during the run.
    const Ref<const BindingExpression> alive(this);
    Value result;
    // `result` is set only when the evaluation completes, so a misuse leaves it absent.
    attempt(*_syntax, scope, [&](const Interpreter& interpreter) { result = interpreter.evaluate(_syntax->root); });
    return result;
}

bool BindingExpression::isTargetPath() const {
    return _syntax->isPath(_syntax->root);
}

bool BindingExpression::assign(const Scope& scope, const Value& value) const {
    const Ref<const BindingExpression> alive(this);
    return attempt(*_syntax, scope, [&](const Interpreter& interpreter) {
        // The check sits inside `attempt` so that a refusal is logged with the expression's text
        // and returned as false.
        if (!isTargetPath())
            throw EvaluationError("it cannot be assigned to");
        interpreter.assign(_syntax->root, [&] { return value; });
    });
}

std::vector<PathStep> BindingExpression::pathSteps(const Scope& scope) const {
    return PathFinder(*_syntax, scope).find();
}

Ref<BindingActions> BindingActions::Parse(std::string_view text) {
    std::unique_ptr<Syntax> syntax = Syntax::ParseActions(text);
    return syntax ? make<BindingActions>(std::move(syntax)) : nullptr;
}

BindingActions::BindingActions(std::unique_ptr<Syntax> syntax) : _syntax(std::move(syntax)) {}

BindingActions::~BindingActions() = default;

void BindingActions::run(const Scope& scope) const {
    const Ref<const BindingActions> alive(this);
    attempt(*_syntax, scope, [&](const Interpreter& interpreter) {
        // Statements are chained through `next` and their values dropped. If the second of three
        // fails, the effects of the first remain and the third does not run.
        for (Index statement = _syntax->root; statement != kNone; statement = (*_syntax)[statement].next)
            interpreter.evaluate(statement);
    });
}

} // namespace veldrane
