#pragma once

#include "framework/ui/documents/binding/RMLBinding.h"

namespace veldrane {

/// The class behind a `component` element, whose other attributes are its arguments. One is made each time that the
/// element is bound, and lives until it is unbound. Register the class with `RMLBinding::AddComponentClass`.
class RMLComponent : public Object {
public:
    enum Need { ARG_OPTIONAL, ARG_REQUIRED };

    struct Argument {
        std::string name;
        Need need = ARG_OPTIONAL;
    };

    explicit RMLComponent(std::vector<Argument> arguments = {}) : arg_names(std::move(arguments)) {}

    /// Checks and watches the arguments, and runs the hooks. The binding calls this.
    void attach(const BindSite& site);

    /// The values that the arguments have now, by name.
    Value getArgs();
    /// Binds the component's markup, which sees these names and the document's, and not those around the component.
    void bindChildren(const Value& names);

protected:
    /// Runs before the arguments are checked.
    virtual void onBind() {}
    /// Runs once after that, and whenever something changes on the path of an argument.
    virtual void onUpdate() {}
    /// An override calls this too.
    virtual void onUnbind() { arg_funcs.reset(); }

    std::vector<Argument> arg_names;
    Ref<RMLBinding> bind;
    Ref<rml::Element> elem;
    Ref<rml::Element> template_elem;
    /// The scope around the component.
    Ref<Scope> scope;
    /// The element's attributes as they were when it was bound.
    Value attributes;

private:
    bool checkRequiredArguments() const;
    void watchArguments(BindSite site);

    std::optional<std::vector<std::pair<std::string, Evaluator>>> arg_funcs;
};

} // namespace veldrane
