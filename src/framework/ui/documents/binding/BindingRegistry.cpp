/*
 * Maps each attribute name to its handlers and finds the one for a tag. A lookup tries the exact
 * tag, then the any-tag entry, then the built-in handler, so the most specific one wins.
 */
#include "framework/ui/documents/binding/BindingRegistry.h"

#include "base/Log.h"
#include "framework/ui/documents/attributes/Attributes.h"
#include "framework/ui/documents/binding/RMLBindingConfig.h"

namespace veldrane {

void BindingRegistry::init() {
    // Order matters, because the first tag handler for a pair is kept: an extension cannot replace
    // one registered before it.
    BindBuiltIns::Register();
    BindRepeat::Register();
    BindComponent::Register();
    RMLBindingConfig::GetInstance().InitExtensions();
}

void BindingRegistry::addTagHandler(std::string_view tag, std::string_view attribute, RMLBinding::Handler handler) {
    // emplace leaves an existing handler in place, so a second registration only logs.
    if (!_byAttribute[std::string(attribute)].byTag.emplace(tag, std::move(handler)).second)
        log::error("Cannot register same tag handler again with %s", formatText("%s.%s", tag, attribute));
}

void BindingRegistry::addBuiltIn(std::string_view attribute, RMLBinding::Handler handler) {
    _byAttribute[std::string(attribute)].builtIn = std::move(handler);
}

void BindingRegistry::ignoreChildrenOn(std::string_view attribute) {
    _byAttribute[std::string(attribute)].ignoresChildren = true;
}

BindingRegistry::Match BindingRegistry::find(std::string_view tag, std::string_view attribute) const {
    const auto found = _byAttribute.find(attribute);
    if (found == _byAttribute.end())
        return {};
    const Handlers& handlers = found->second;
    for (const std::string_view candidate : {tag, RMLBinding::kAnyTag}) {
        if (const auto handler = handlers.byTag.find(candidate); handler != handlers.byTag.end())
            return {&handler->second, handlers.ignoresChildren};
    }
    // The flag for ignoring children applies to tag handlers alone; with a built-in one it stays
    // false, and the handler's own result decides.
    return {handlers.builtIn ? &handlers.builtIn : nullptr};
}

Ref<BindingExpression> parseOrComplain(const BindSite& site, std::string_view complaint) {
    Ref<BindingExpression> expression = BindingExpression::Parse(site.value);
    if (!expression)
        log::error(complaint, site.value);
    return expression;
}

} // namespace veldrane
