#pragma once

#include "framework/ui/views/core/ViewBinding.h"

namespace veldrane {

/// "text", in whatever way suits the element of the first bind.
class TextBinding final : public ViewBinding {
public:
    static constexpr const char* PROPERTY = "text";

    using ViewBinding::ViewBinding;

    void bind(rml::Element& element) override;
    void unbind() override;

private:
    Ref<ViewBinding> _implementation;
};

namespace TextBindingFactory {

/// An unbound binding that the caller owns. An element that no other kind supports gets a `LabelBinding`.
Ref<ViewBinding> CreateBinding(ViewModel& model, const std::string& property, const rml::Element& element);

} // namespace TextBindingFactory

} // namespace veldrane
