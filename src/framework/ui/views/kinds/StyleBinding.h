#pragma once

#include "framework/ui/views/core/ViewBinding.h"

namespace veldrane {

/// A flag that switches between two sets of classes. It lifts as true when all those of the first are set.
class ToggleStyleBinding : public LiftValueBinding {
public:
    using Styles = std::vector<std::string>;

    ToggleStyleBinding(ViewModel& model, std::string property, Styles onStyles, Styles offStyles)
        : LiftValueBinding(model, std::move(property)), _onStyles(std::move(onStyles)),
          _offStyles(std::move(offStyles)) {}

private:
    Ref<ComponentInterface> createComponent(rml::Element& element) override;

    Styles _onStyles, _offStyles;
};

/// A flag that switches one class, by default that of its own name. "x_on" has the opposite "x_off".
class StateBinding final : public ToggleStyleBinding {
public:
    StateBinding(ViewModel& model, const std::string& property) : StateBinding(model, property, property) {}
    StateBinding(ViewModel& model, const std::string& property, const std::string& state);
};

/// States of which at most one is true, whether or not the model is bound.
class ExclusiveStateBinding final : public CompoundBinding {
public:
    ExclusiveStateBinding(ViewModel& model, std::vector<std::string> states);

private:
    void onSelect(std::string_view state, bool selected);

    std::vector<std::string> _states;
    Connections _listening;
};

/// One further class, which goes again at unbind. A class that the element has anyway is left alone.
class StyleBinding final : public ValueBinding {
public:
    using ValueBinding::ValueBinding;

private:
    Ref<ComponentInterface> createComponent(rml::Element& element) override;
};

class VisibleBinding final : public ValueBinding {
public:
    explicit VisibleBinding(ViewModel& model) : ValueBinding(model, "visible") {}

private:
    Ref<ComponentInterface> createComponent(rml::Element& element) override;
};

} // namespace veldrane
