#include "framework/ui/views/core/ContentBinding.h"

#include "base/Log.h"
#include "base/ScopeExit.h"

namespace veldrane {

bool ContentBinding::hasComponent() const {
    if (!component())
        log::warning("Cannot complete a %s for '%s' because the component was not created", _name, viewModel());
    return bool(component());
}

void ContentBinding::withModelAlone(FunctionRef<void(ViewModel&)> action) {
    const Ref<ContentBinding> alive(this);
    const Ref<ViewModel> model = viewModel();
    model->removeBinding(*this);
    const ScopeExit comeBack([&] {
        if (model->isCleanedUp())
            unbind();
        else
            model->addBinding(alive);
    });
    action(*model);
}

void ContentBinding::applyChildBindings(FunctionRef<Ref<rml::Element>(const std::string&)> find) {
    if (!hasComponent())
        return;
    const Ref<rml::Element> element = component<ViewComponent>()->element();
    withModelAlone([&](ViewModel& model) {
        rml::ElementMap elements;
        for (const std::string& id : model.childIds())
            elements[id] = find(id);
        model.bind(element, elements);
    });
}

} // namespace veldrane
