#include "framework/ui/views/core/Binder.h"

#include "framework/ui/views/MVCView.h"
#include "framework/ui/views/kelo/KeloBridge.h"
#include "framework/ui/views/kinds/IFrameDocumentBinding.h"

namespace veldrane {
namespace {

void addContentBinding(ViewModel& model, rml::Element& element) {
    if (KeloBridge::IsWidget(element) || KeloBridge::IsHost(element)) {
        if (const Ref<ViewBinding> binding = KeloBridge::CreateSubviewBinding(element, model))
            model.addBinding(binding);
    } else if (element.GetTagName() == "iframe") {
        model.addBinding(make<IFrameDocumentBinding>(model));
    }
}

} // namespace

void Binder::createBinding(ViewModel& model) const {
    model.addBinding(_factory(model));
}

std::string Binder::toString() const {
    return _tag.empty() ? "Binder(" + typeName(_kind) + ")" : "MVC." + _tag;
}

void OptionalBinder::createBinding(ViewModel& model) const {
    model.setOptional(true);
}

void SubviewBinder::createBinding(ViewModel& model) const {
    const Ref<ViewModel> subview = MVCView::Instance(_viewName, &model, _definition);
    subview->setFirstBindHook(addContentBinding);
    subview->setHasInlineDefinition(bool(_definition));
}

} // namespace veldrane
