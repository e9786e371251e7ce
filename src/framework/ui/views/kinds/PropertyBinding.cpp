#include "framework/ui/views/kinds/PropertyBinding.h"

#include "base/Log.h"
#include "base/Numbers.h"
#include "framework/ui/views/kelo/KeloBridge.h"

namespace veldrane {
namespace {

class RangedPercentPropertyComponent final : public PercentPropertyComponent {
public:
    static constexpr double DEFAULT_MIN = 0;
    static constexpr double DEFAULT_MAX = 1;

    using PercentPropertyComponent::PercentPropertyComponent;

    void setMin(const Value& value) { _min = value.number(DEFAULT_MIN); }
    void setMax(const Value& value) { _max = value.number(DEFAULT_MAX); }

private:
    void updateElement(const std::string& text, const Value& value) override {
        PercentPropertyComponent::updateElement(text, clamp(safenumber(value), _min, _max));
    }

    double _min = DEFAULT_MIN;
    double _max = DEFAULT_MAX;
};

} // namespace

// A shorthand cannot be read back, so both directions use what it stands for.
PropertyComponent::PropertyComponent(rml::Element& element, std::string_view styleProperty)
    : ValueComponent(element), _property(styleProperty == "background" ? "background-color" : styleProperty) {}

Value PropertyComponent::getValue() const {
    const std::string text = element() ? element()->GetProperty(_property) : "";
    return text.empty() ? Value() : Value(text);
}

void PropertyComponent::updateElement(const std::string& text, const Value& /*value*/) {
    element()->SetProperty(_property, text);
}

Value PercentPropertyComponent::getValue() const {
    const double percent = element() ? element()->GetNumberProperty(property()) : 0;
    return percent == 0 ? Value() : Value(percent / 100);
}

void PercentPropertyComponent::updateElement(const std::string& /*text*/, const Value& value) {
    PropertyComponent::updateElement(formatText("%.2f%%", safenumber(value) * 100), value);
}

PropertyBinding::PropertyBinding(ViewModel& model, const std::string& property, const std::string& styleProperty,
                                 const std::vector<std::string>& relatedProperties)
    : LiftValueBinding(model, property), _styleProperty(styleProperty.empty() ? property : styleProperty) {
    for (const std::string& related : relatedProperties)
        addDirtyListener(related);
}

Ref<ComponentInterface> PropertyBinding::createComponent(rml::Element& element) {
    if (KeloBridge::IsWidget(element))
        return KeloBridge::CreatePropertyComponent(element, _styleProperty, *viewModel());
    return make<PropertyComponent>(element, _styleProperty);
}

void PercentPropertyBinding::bind(rml::Element& element) {
    PropertyBinding::bind(element);
    const auto ranged = component<RangedPercentPropertyComponent>();
    if (!ranged)
        return;
    ranged->setMin(viewModel()->get(MIN_PERCENT_PROPERTY));
    ranged->setMax(viewModel()->get(MAX_PERCENT_PROPERTY));
    followWhileBound(MIN_PERCENT_PROPERTY, [ranged](const Value& value) { ranged->setMin(value); });
    followWhileBound(MAX_PERCENT_PROPERTY, [ranged](const Value& value) { ranged->setMax(value); });
}

Ref<ComponentInterface> PercentPropertyBinding::createComponent(rml::Element& element) {
    return make<RangedPercentPropertyComponent>(element, styleProperty());
}

HSBBinding::HSBBinding(ViewModel& model) : CompoundBinding(model) {
    addBinding(make<PropertyBinding>(model, "hue", "hue-rotate"));
    addBinding(make<PropertyBinding>(model, "saturation", "saturate"));
    addBinding(make<PropertyBinding>(model, "brightness"));
}

void HSBBinding::bind(rml::Element& element) {
    if (element.GetTagName() != "img")
        log::warning("Tried to bind to an element that is not an <img> tag: %s", element.GetId());
    CompoundBinding::bind(element);
}

} // namespace veldrane
