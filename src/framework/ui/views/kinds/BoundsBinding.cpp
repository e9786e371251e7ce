#include "framework/ui/views/kinds/BoundsBinding.h"

#include "base/Numbers.h"
#include "framework/ui/views/kinds/PropertyBinding.h"
#include "platform/gfx/Window.h"

namespace veldrane {
namespace {

using Measure = double (rml::Element::*)();

/// One edge or extent, and how to measure it.
struct Quantity {
    const char* name;
    Measure pixels;
    /// Null for extents.
    Measure onScreen;
    bool horizontal;
};

constexpr Quantity kQuantities[] = {
    {"left", &rml::Element::GetOffsetLeft, &rml::Element::GetAbsoluteLeft, true},
    {"top", &rml::Element::GetOffsetTop, &rml::Element::GetAbsoluteTop, false},
    {"width", &rml::Element::GetClientWidth, nullptr, true},
    {"height", &rml::Element::GetClientHeight, nullptr, false},
};

/// Measures one quantity of its element and writes it as `Base` does.
template <class Base> class BoundsComponent : public Base {
public:
    BoundsComponent(rml::Element& element, const Quantity& quantity)
        : Base(element, quantity.name), _quantity(quantity) {}

protected:
    const Quantity& quantity() const { return _quantity; }
    double measure(Measure how) const { return ((*this->element()).*how)(); }

private:
    const Quantity& _quantity;
};

class PixelComponent final : public BoundsComponent<PropertyComponent> {
public:
    using BoundsComponent::BoundsComponent;

    Value getValue() const override { return measure(quantity().pixels); }
};

class AbsoluteComponent final : public BoundsComponent<PropertyComponent> {
public:
    using BoundsComponent::BoundsComponent;

    Value getValue() const override { return measure(quantity().onScreen); }

private:
    void updateElement(const std::string& /*text*/, const Value& value) override {
        const double offset = measure(quantity().pixels) + safenumber(value) - measure(quantity().onScreen);
        PropertyComponent::updateElement(numberToText(offset), offset);
    }
};

class PercentComponent final : public BoundsComponent<PercentPropertyComponent> {
public:
    using BoundsComponent::BoundsComponent;

    Value getValue() const override {
        const double whole = getMaxValue();
        return whole == 0 ? 1 : roundp(measure(quantity().pixels) / whole, 4);
    }

private:
    double getMaxValue() const {
        if (const Ref<rml::Element> parent = element()->GetOffsetParent())
            return quantity().horizontal ? parent->GetClientWidth() : parent->GetClientHeight();
        const SizeF window = gfx::Window::GetInstance().getDimensions();
        return quantity().horizontal ? window.w : window.h;
    }
};

template <class Component> class BoundsPropertyBinding final : public PropertyBinding {
public:
    BoundsPropertyBinding(ViewModel& model, const std::string& property, const Quantity& quantity,
                          const std::vector<std::string>& related)
        : PropertyBinding(model, property, quantity.name, related), _quantity(quantity) {}

private:
    Ref<ComponentInterface> createComponent(rml::Element& element) override {
        return make<Component>(element, _quantity);
    }

    const Quantity& _quantity;
};

} // namespace

BoundsBinding::BoundsBinding(ViewModel& model) : CompoundBinding(model) {
    for (const Quantity& quantity : kQuantities) {
        const std::string pixels = quantity.name, percent = "percent_" + pixels, absolute = "absolute_" + pixels;
        const auto otherForms = [&](const std::string& form) {
            std::vector forms{pixels, percent};
            if (quantity.onScreen)
                forms.push_back(absolute);
            std::erase(forms, form);
            return forms;
        };
        addBinding(make<BoundsPropertyBinding<PixelComponent>>(model, pixels, quantity, otherForms(pixels)));
        addBinding(make<BoundsPropertyBinding<PercentComponent>>(model, percent, quantity, otherForms(percent)));
        if (quantity.onScreen)
            addBinding(make<BoundsPropertyBinding<AbsoluteComponent>>(model, absolute, quantity, otherForms(absolute)));
    }
}

} // namespace veldrane
