#include "framework/ui/views/kinds/TextBinding.h"

#include "framework/core/containers/Collections.h"
#include "framework/ui/views/kinds/InputBindings.h"
#include "framework/ui/views/kinds/LabelBinding.h"

namespace veldrane {
namespace {

template <class Binding> bool serves(const rml::Element& element) {
    return collections::contains(Binding::TAGS, element.GetTagName()) && Binding::Supports(element);
}

} // namespace

Ref<ViewBinding> TextBindingFactory::CreateBinding(ViewModel& model, const std::string& property,
                                                   const rml::Element& element) {
    if (serves<ProgressBinding>(element))
        return make<ProgressBinding>(model, property);
    if (serves<RangeInputBinding>(element))
        return make<RangeInputBinding>(model, property);
    if (serves<TextInputBinding>(element))
        return make<TextInputBinding>(model, property);
    return make<LabelBinding>(model, property);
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
