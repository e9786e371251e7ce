#include "framework/ui/views/kinds/TextBinding.h"

#include "base/Runtime.h"
#include "framework/core/containers/Collections.h"
#include "framework/ui/views/kinds/InputBindings.h"
#include "framework/ui/views/kinds/LabelBinding.h"

#include <map>

namespace veldrane {
namespace {

struct Registry {
    std::map<std::string, std::vector<TextBindingFactory::BindingClass>, std::less<>> bindings;
    bool initialized = false;
};

} // namespace

void TextBindingFactory::Init() {
    Registry& registry = Runtime::get<Registry>();
    if (std::exchange(registry.initialized, true))
        return;
    Register<ProgressBinding>();
    Register<RangeInputBinding>();
    Register<TextInputBinding>();
}

void TextBindingFactory::RegisterTag(std::string_view tag, const BindingClass& kind) {
    std::vector<BindingClass>& kinds = Runtime::get<Registry>().bindings[std::string(tag)];
    if (!collections::contains(kinds, kind))
        kinds.push_back(kind);
}

Ref<ViewBinding> TextBindingFactory::CreateBinding(ViewModel& model, Key property, const rml::Element& element) {
    Init();
    const auto& bindings = Runtime::get<Registry>().bindings;
    const BindingClass* chosen = nullptr;
    if (const auto found = bindings.find(element.GetTagName()); found != bindings.end()) {
        for (const BindingClass& kind : found->second) {
            if (kind.supports(element))
                chosen = &kind;
        }
    }
    return chosen ? chosen->create(model, std::string(property.text())) : make<LabelBinding>(model, property);
}

void TextBinding::bind(rml::Element& element) {
    if (!_implementation)
        _implementation = TextBindingFactory::CreateBinding(*viewModel(), PROPERTY, element);
    _implementation->bind(element);
}

void TextBinding::unbind() {
    if (_implementation)
        _implementation->unbind();
}

} // namespace veldrane
