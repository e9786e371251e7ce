#include "framework/ui/views/kinds/BoundsBinding.h"

#include "base/Numbers.h"
#include "platform/gfx/Window.h"

namespace veldrane {
namespace {

template <class Component> BoundsPropertyBinding::ComponentClass Class() {
    return
        [](rml::Element& element, const std::string& styleProperty) { return make<Component>(element, styleProperty); };
}

std::string Name(Key key) {
    return std::string(key.text());
}

} // namespace

Value LeftComponent::getValue() const {
    return element()->GetOffsetLeft();
}

Value TopComponent::getValue() const {
    return element()->GetOffsetTop();
}

Value WidthComponent::getValue() const {
    return element()->GetClientWidth();
}

Value HeightComponent::getValue() const {
    return element()->GetClientHeight();
}

Value AbsoluteLeftComponent::getValue() const {
    return element()->GetAbsoluteLeft();
}

void AbsoluteLeftComponent::updateElement(const std::string& /*text*/, const Value& value) {
    const double left = element()->GetOffsetLeft() + safenumber(value) - element()->GetAbsoluteLeft();
    LeftComponent::updateElement(numberToText(left), left);
}

Value AbsoluteTopComponent::getValue() const {
    return element()->GetAbsoluteTop();
}

void AbsoluteTopComponent::updateElement(const std::string& /*text*/, const Value& value) {
    const double top = element()->GetOffsetTop() + safenumber(value) - element()->GetAbsoluteTop();
    TopComponent::updateElement(numberToText(top), top);
}

Value PercentLeftComponent::getValue() const {
    const double whole = getMaxValue();
    return whole == 0 ? 1 : roundp(_getValue() / whole, 4);
}

double PercentLeftComponent::_getValue() const {
    return element()->GetOffsetLeft();
}

double PercentLeftComponent::getMaxValue() const {
    if (const Ref<rml::Element> parent = element()->GetOffsetParent())
        return parent->GetClientWidth();
    return gfx::Window::GetInstance().getDimensions().w;
}

double PercentTopComponent::_getValue() const {
    return element()->GetOffsetTop();
}

double PercentTopComponent::getMaxValue() const {
    if (const Ref<rml::Element> parent = element()->GetOffsetParent())
        return parent->GetClientHeight();
    return gfx::Window::GetInstance().getDimensions().h;
}

double PercentWidthComponent::_getValue() const {
    return element()->GetClientWidth();
}

double PercentHeightComponent::_getValue() const {
    return element()->GetClientHeight();
}

BoundsPropertyBinding::BoundsPropertyBinding(ViewModel& model, const std::string& property,
                                             const std::string& styleProperty, ComponentClass componentClass,
                                             const std::vector<std::string>& relatedProperties)
    : PropertyBinding(model, property, styleProperty, relatedProperties), _componentClass(std::move(componentClass)) {}

Ref<ComponentInterface> BoundsPropertyBinding::createComponent(rml::Element& element) {
    return _componentClass(element, styleProperty());
}

BoundsBinding::BoundsBinding(ViewModel& model) : CompoundBinding(model) {
    struct Form {
        Key property;
        Key style;
        BoundsPropertyBinding::ComponentClass componentClass;
        std::vector<Key> related;
    };
    const Form forms[] = {
        {LEFT_PROPERTY, "left"_k, Class<LeftComponent>(), {PERCENT_LEFT_PROPERTY, ABSOLUTE_LEFT_PROPERTY}},
        {PERCENT_LEFT_PROPERTY, "left"_k, Class<PercentLeftComponent>(), {LEFT_PROPERTY, ABSOLUTE_LEFT_PROPERTY}},
        {ABSOLUTE_LEFT_PROPERTY, "left"_k, Class<AbsoluteLeftComponent>(), {LEFT_PROPERTY, PERCENT_LEFT_PROPERTY}},
        {TOP_PROPERTY, "top"_k, Class<TopComponent>(), {PERCENT_TOP_PROPERTY, ABSOLUTE_TOP_PROPERTY}},
        {PERCENT_TOP_PROPERTY, "top"_k, Class<PercentTopComponent>(), {TOP_PROPERTY, ABSOLUTE_TOP_PROPERTY}},
        {ABSOLUTE_TOP_PROPERTY, "top"_k, Class<AbsoluteTopComponent>(), {TOP_PROPERTY, PERCENT_TOP_PROPERTY}},
        {WIDTH_PROPERTY, "width"_k, Class<WidthComponent>(), {PERCENT_WIDTH_PROPERTY}},
        {PERCENT_WIDTH_PROPERTY, "width"_k, Class<PercentWidthComponent>(), {WIDTH_PROPERTY}},
        {HEIGHT_PROPERTY, "height"_k, Class<HeightComponent>(), {PERCENT_HEIGHT_PROPERTY}},
        {PERCENT_HEIGHT_PROPERTY, "height"_k, Class<PercentHeightComponent>(), {HEIGHT_PROPERTY}},
    };
    for (const Form& form : forms) {
        std::vector<std::string> related;
        for (const Key key : form.related)
            related.push_back(Name(key));
        addBinding(
            make<BoundsPropertyBinding>(model, Name(form.property), Name(form.style), form.componentClass, related));
    }
}

} // namespace veldrane
