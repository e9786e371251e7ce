#pragma once

#include "framework/ui/views/core/ViewBinding.h"

namespace veldrane {

class TextInputWillChangeComponent;

/// The value of a form element, together with some of its attributes. The property follows what the player enters.
class FormValueBinding : public ValueBinding {
public:
    void bind(rml::Element& element) override;
    void unbind() override;

protected:
    FormValueBinding(ViewModel& model, std::string property, std::initializer_list<const char*> attributes);

    void handleEvent(ViewEvent& event) override;

private:
    Ref<CompoundBinding> _attributes;
};

class ProgressBinding final : public FormValueBinding {
public:
    static constexpr std::string_view TAGS[] = {"progress"};
    static bool Supports(const rml::Element& /*element*/) { return true; }

    ProgressBinding(ViewModel& model, std::string property)
        : FormValueBinding(model, std::move(property), {"starts", "ends", "drains"}) {}

private:
    Ref<ComponentInterface> createComponent(rml::Element& element) override;
};

class RangeInputBinding final : public FormValueBinding {
public:
    static constexpr std::string_view TAGS[] = {"input"};
    static bool Supports(const rml::Element& element) { return element.GetAttribute("type") == "range"; }

    RangeInputBinding(ViewModel& model, std::string property)
        : FormValueBinding(model, std::move(property), {"min", "max"}) {}

private:
    Ref<ComponentInterface> createComponent(rml::Element& element) override;
};

/// A text field or area. Typed text passes the model's "filter", or without one that of the field's keyboard type.
class TextInputBinding final : public FormValueBinding {
public:
    static constexpr Key FILTER_PROPERTY = "filter"_k;
    static constexpr std::string_view TAGS[] = {"input", "textarea"};
    static bool Supports(const rml::Element& element);

    TextInputBinding(ViewModel& model, std::string property)
        : FormValueBinding(model, std::move(property), {"maxlength"}) {}

    void bind(rml::Element& element) override;

private:
    Ref<ComponentInterface> createComponent(rml::Element& element) override;

    Weak<TextInputWillChangeComponent> _filterComponent;
};

} // namespace veldrane
