#pragma once

#include "framework/ui/views/core/ViewBinding.h"

namespace veldrane {

/// Shows a spinner while its flag is true. An image becomes the spinner, and gets its "src" back afterwards.
class BusyBinding final : public ValueBinding {
public:
    static constexpr Key Y_OFFSET_PROPERTY = "y_offset"_k;
    static constexpr Key SPINNER_PROPERTY = "spinner"_k;

    explicit BusyBinding(ViewModel& model, std::string property = "busy") : ValueBinding(model, std::move(property)) {}

    void unbind() override;

private:
    Ref<ComponentInterface> createComponent(rml::Element& element) override;
    void setValue(Key key, const Value& value) override;
    void swapSource(bool busy);

    Value _oldSrc;
};

/// A flag that gives, takes and follows the input focus.
class FocusBinding final : public LiftValueBinding {
public:
    explicit FocusBinding(ViewModel& model, std::string property = "focus")
        : LiftValueBinding(model, std::move(property)) {}

private:
    Ref<ComponentInterface> createComponent(rml::Element& element) override;
    void handleEvent(ViewEvent& event) override;
};

/// Makes the element scroll sideways by pages, and ties "page" to the one that is shown.
class HorizontalPageBinding final : public LiftValueBinding {
public:
    explicit HorizontalPageBinding(ViewModel& model) : LiftValueBinding(model, "page") {}

private:
    Ref<ComponentInterface> createComponent(rml::Element& element) override;
    void handleEvent(ViewEvent& event) override;
};

} // namespace veldrane
