#include "framework/ui/views/kinds/StyleBinding.h"

#include "framework/ui/views/kelo/KeloBridge.h"

namespace veldrane {
namespace {

using Styles = ToggleStyleBinding::Styles;

class ToggleStyleComponent final : public ValueComponent {
public:
    ToggleStyleComponent(rml::Element& element, Styles onStyles, Styles offStyles)
        : ValueComponent(element), _onStyles(std::move(onStyles)), _offStyles(std::move(offStyles)) {}

    Value getValue() const override {
        for (const std::string& name : _onStyles) {
            if (!element()->IsClassSet(name))
                return false;
        }
        return true;
    }

private:
    void updateElement(const std::string& /*text*/, const Value& value) override {
        for (const std::string& name : value ? _offStyles : _onStyles)
            element()->RemoveClass(name);
        for (const std::string& name : value ? _onStyles : _offStyles)
            element()->AddClass(name);
    }

    Styles _onStyles, _offStyles;
};

class StyleComponent final : public ValueComponent {
public:
    using ValueComponent::ValueComponent;

    void unbind() override {
        setValue("style"_k, {});
        ValueComponent::unbind();
    }

private:
    void updateElement(const std::string& text, const Value& value) override {
        if (!_setStyle.empty())
            element()->RemoveClass(std::exchange(_setStyle, {}));
        if (!value || text.empty() || element()->IsClassSet(text))
            return;
        element()->AddClass(text);
        _setStyle = text;
    }

    std::string _setStyle;
};

Styles oppositeOf(std::string_view state) {
    constexpr std::string_view kOnEnding = "_on";
    if (!state.ends_with(kOnEnding))
        return {};
    state.remove_suffix(kOnEnding.size());
    return {std::string(state) + "_off"};
}

} // namespace

Ref<ComponentInterface> ToggleStyleBinding::createComponent(rml::Element& element) {
    return make<ToggleStyleComponent>(element, _onStyles, _offStyles);
}

StateBinding::StateBinding(ViewModel& model, const std::string& property, const std::string& state)
    : ToggleStyleBinding(model, property, {state}, oppositeOf(state)) {}

ExclusiveStateBinding::ExclusiveStateBinding(ViewModel& model, std::vector<std::string> states)
    : CompoundBinding(model), _states(std::move(states)) {
    for (const std::string& state : _states) {
        addBinding(make<StateBinding>(model, state));
        _listening += model.addPropertyListener(
            state, guard([this](const ViewModel::Change& change) { onSelect(change.key, change.value == true); }));
    }
}

void ExclusiveStateBinding::onSelect(std::string_view state, bool selected) {
    if (!selected)
        return;
    for (const std::string& other : _states) {
        if (other != state)
            viewModel()->set(other, false, this);
    }
}

Ref<ComponentInterface> StyleBinding::createComponent(rml::Element& element) {
    return make<StyleComponent>(element);
}

Ref<ComponentInterface> VisibleBinding::createComponent(rml::Element& element) {
    if (KeloBridge::IsWidget(element))
        return KeloBridge::CreatePropertyComponent(element, propertyName(), *viewModel());
    return make<ToggleStyleComponent>(element, Styles(), Styles{std::string(rml::Element::kHideClass)});
}

} // namespace veldrane
