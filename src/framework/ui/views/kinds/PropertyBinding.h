#pragma once

#include "framework/ui/views/core/ViewBinding.h"

namespace veldrane {

/// Writes and reads one style property as text.
class PropertyComponent : public ValueComponent {
public:
    PropertyComponent(rml::Element& element, std::string_view styleProperty);

    Value getValue() const override;

protected:
    void updateElement(const std::string& text, const Value& value) override;
    const std::string& property() const { return _property; }

private:
    std::string _property;
};

/// The same with fractions, which it writes as percentages.
class PercentPropertyComponent : public PropertyComponent {
public:
    using PropertyComponent::PropertyComponent;

    /// Absent for 0.
    Value getValue() const override;

protected:
    void updateElement(const std::string& text, const Value& value) override;
};

/// Ties a property to a style property, by default the one of the same name.
class PropertyBinding : public LiftValueBinding {
public:
    PropertyBinding(ViewModel& model, const std::string& property, const std::string& styleProperty = {},
                    const std::vector<std::string>& relatedProperties = {});

protected:
    Ref<ComponentInterface> createComponent(rml::Element& element) override;
    const std::string& styleProperty() const { return _styleProperty; }

private:
    std::string _styleProperty;
};

/// A fraction between two bounds. A bound holds for the values that are written after it.
class PercentPropertyBinding final : public PropertyBinding {
public:
    static constexpr Key MIN_PERCENT_PROPERTY = "min_percent"_k;
    static constexpr Key MAX_PERCENT_PROPERTY = "max_percent"_k;

    using PropertyBinding::PropertyBinding;

    void bind(rml::Element& element) override;

private:
    Ref<ComponentInterface> createComponent(rml::Element& element) override;
};

class HSBBinding final : public CompoundBinding {
public:
    explicit HSBBinding(ViewModel& model);

    void bind(rml::Element& element) override;
};

} // namespace veldrane
