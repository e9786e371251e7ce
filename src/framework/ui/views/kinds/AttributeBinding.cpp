#include "framework/ui/views/kinds/AttributeBinding.h"

#include "framework/ui/views/kelo/KeloBridge.h"

namespace veldrane {
namespace {

class AttributeComponent final : public ValueComponent {
public:
    AttributeComponent(rml::Element& element, std::string attribute)
        : ValueComponent(element), _attribute(std::move(attribute)) {}

    Value getValue() const override {
        const std::string* text = element() ? element()->FindAttribute(_attribute) : nullptr;
        return text ? Value(*text) : Value();
    }

private:
    void updateElement(const std::string& text, const Value& /*value*/) override {
        element()->SetAttribute(_attribute, text);
    }

    std::string _attribute;
};

} // namespace

Ref<ComponentInterface> AttributeBinding::createComponent(rml::Element& element) {
    if (KeloBridge::IsWidget(element))
        return KeloBridge::CreatePropertyComponent(element, _attribute, *viewModel());
    return make<AttributeComponent>(element, _attribute);
}

ImageBinding::ImageBinding(ViewModel& model) : CompoundBinding(model) {
    addBinding(make<AttributeBinding>(model, SRC_PROPERTY));
    addBinding(make<AttributeBinding>(model, MODE_PROPERTY));
    addBinding(make<AttributeBinding>(model, ANIM_SPEED_PROPERTY, "anim-speed"));
    addBinding(make<AttributeBinding>(model, ANIM_LOOP_PROPERTY, "anim-loop"));
}

VideoBinding::VideoBinding(ViewModel& model) : CompoundBinding(model) {
    for (const char* property : {"src", "play", "autoplay", "autopause"})
        addBinding(make<AttributeBinding>(model, property));
}

} // namespace veldrane
