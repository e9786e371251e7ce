/*
 * Hands a component element to the class its first child names in "control". The class is looked
 * up at bind time.
 */
#include "base/Errors.h"
#include "base/Log.h"
#include "framework/ui/documents/attributes/Attributes.h"
#include "framework/ui/documents/binding/BindingRegistry.h"
#include "framework/ui/documents/binding/RMLComponent.h"

namespace veldrane {

namespace {

RMLBinding::HandlerResult bindComponent(const BindSite& site) {
    const Ref<rml::Element> root = site.element->GetFirstChild();
    // An empty component has nothing to bind.
    if (!root)
        return RMLBinding::IGNORE_CHILDREN;
    const std::string control = root->GetAttribute("control");
    // Plain markup without a class is bound like any other children.
    if (control.empty())
        return RMLBinding::BIND_CHILDREN;

    const auto& classes = BindingRegistry::GetInstance().componentClasses;
    if (const auto found = classes.find(control); found != classes.end())
        protect([&] { found->second()->attach(site); });
    else
        log::error("No component class %s for component %s", control, site.value);
    // Also reached for an unknown class, whose children then stay unbound.
    return RMLBinding::IGNORE_CHILDREN;
}

} // namespace

void BindComponent::Register() {
    RMLBinding::AddTagHandler("component", "data-src", bindComponent);
}

} // namespace veldrane
