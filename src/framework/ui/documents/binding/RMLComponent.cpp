/*
 * Runs a component from bind to unbind. `attach` takes over the site and the element's attributes,
 * checks the required arguments, then watches the paths in the argument expressions and makes the
 * first update. Each later change calls `onUpdate` again, where a subclass can fetch current
 * values through `getArgs`.
 */
#include "framework/ui/documents/binding/RMLComponent.h"

#include "base/Log.h"
#include "framework/ui/documents/binding/BindingRegistry.h"

namespace veldrane {

void RMLComponent::attach(const BindSite& site) {
    bind = site.binding;
    elem = site.element;
    template_elem = site.templateElement;
    scope = site.scope;
    attributes = Value::map();
    for (const auto& [name, value] : elem->GetAttributes())
        attributes.set(name, value);

    onBind();
    // A component that stops here gets no updates and no `onUnbind` call, although its `onBind`
    // has run.
    if (!checkRequiredArguments())
        return;
    // Ahead of the first update, which may itself lead to the unbind.
    bind->addElementUnbindListener(elem, [self = Ref(this)] { self->onUnbind(); }).keep();
    watchArguments(site);
    onUpdate();
}

Value RMLComponent::getArgs() {
    if (!arg_funcs) {
        arg_funcs.emplace();
        for (const Argument& argument : arg_names) {
            if (const Value text = attributes[argument.name])
                arg_funcs->emplace_back(argument.name, RMLBinding::VarFuncFromName(text.view(), scope));
        }
    }
    // Evaluating may call functions that unbind the element, and `onUnbind` then resets
    // `arg_funcs`, so the loop needs its own copy.
    const auto evaluators = *arg_funcs;
    Value values = Value::map();
    for (const auto& [name, evaluate] : evaluators)
        values.set(name, evaluate());
    return values;
}

void RMLComponent::bindChildren(const Value& names) {
    bind->bindChildren(elem, names, template_elem);
}

bool RMLComponent::checkRequiredArguments() const {
    // The loop goes on after a miss, so that each missing argument is logged.
    bool complete = true;
    for (const auto& [name, need] : arg_names) {
        if (need == ARG_REQUIRED && !attributes[name]) {
            log::error("Required attribute %s is not specified for component %s", name, attributes["data-src"]);
            complete = false;
        }
    }
    return complete;
}

void RMLComponent::watchArguments(BindSite site) {
    for (const Argument& argument : arg_names) {
        if (!attributes[argument.name])
            continue;
        // The site is this method's own copy, so its name and value can stand for one argument
        // after another.
        site.name = argument.name;
        site.value = attributes[argument.name].text();
        if (const Ref<BindingExpression> expression = parseOrComplain(site))
            bind->_handleListeners(site, {expression}, [self = Ref(this)] { self->onUpdate(); });
    }
}

} // namespace veldrane
