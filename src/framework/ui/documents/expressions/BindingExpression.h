#pragma once

#include "framework/ui/documents/expressions/Scope.h"

#include <memory>

namespace veldrane {

struct Syntax;

/// One step of a path such as `city.slots[index].level`: a container that it passes through and the key read there.
struct PathStep {
    Value container;
    Value key;
    /// Whether this step reads the path's value. A change at any other step leads the path through other containers.
    bool isLast = false;
};

/// An expression of the binding language; docs/bindings.md has the grammar.
///
/// A field of something that has none is absent. Any other misuse, such as calling a number, is logged with the
/// expression's text and makes the whole expression absent.
class BindingExpression final : public Object {
public:
    /// Empty when the text is malformed or nested too deeply.
    static Ref<BindingExpression> Parse(std::string_view text);

    explicit BindingExpression(std::unique_ptr<Syntax> syntax);
    ~BindingExpression() override;

    Value evaluate(const Scope& scope) const;

    /// Whether this is a name followed by field and key accesses, which can be assigned to.
    bool isTargetPath() const;
    /// Logs and returns false when there is nowhere to store the value.
    bool assign(const Scope& scope, const Value& value) const;

    /// The steps of all the expression's paths, with the containers as they are now.
    std::vector<PathStep> pathSteps(const Scope& scope) const;

private:
    std::unique_ptr<Syntax> _syntax;
};

/// Assignments and calls, separated by semicolons.
class BindingActions final : public Object {
public:
    static Ref<BindingActions> Parse(std::string_view text);

    explicit BindingActions(std::unique_ptr<Syntax> syntax);
    ~BindingActions() override;

    /// A misuse is logged and ends the run.
    void run(const Scope& scope) const;

private:
    std::unique_ptr<Syntax> _syntax;
};

/// An expression together with its scope. Without an expression it gives absent.
struct Evaluator {
    Value operator()() const { return expression ? expression->evaluate(*scope) : Value(); }

    Ref<BindingExpression> expression;
    Ref<Scope> scope;
};

} // namespace veldrane
