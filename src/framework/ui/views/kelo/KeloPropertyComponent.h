#pragma once

#include "framework/ui/views/ViewModel.h"
#include "framework/ui/views/core/ViewComponent.h"
#include "platform/kelo/Widget.h"

namespace veldrane {

/// How one property of a plain widget is written and read.
class KeloProperty : public Object {
public:
    virtual void updateElement(kelo::Widget& widget, const std::string& value) const = 0;
    virtual Value getValue(kelo::Widget& widget) const = 0;
};

namespace KeloPropertyFactory {
Ref<KeloProperty> createProperty(std::string_view name);
}

/// Writes a value to a widget's property, or to the prefab's data slot or the cell's field that has its model's id.
class KeloPropertyComponent : public ValueComponent {
public:
    KeloPropertyComponent(kelo::Widget& widget, Key property, ViewModel& model);

    Value getValue() const override;

protected:
    void updateElement(const std::string& text, const Value& value) override;

private:
    Weak<ViewModel> _view_model;
    bool _isPrefab;
    bool _isInTable;
    std::string _property_name;
    /// Slots and cells cannot be read back.
    Value _value;
    Ref<KeloProperty> _property;
};

class KeloLabelComponent final : public KeloPropertyComponent {
public:
    static constexpr Key TEXT_PROPERTY = "text"_k;

    KeloLabelComponent(kelo::Widget& widget, ViewModel& model) : KeloPropertyComponent(widget, TEXT_PROPERTY, model) {}

private:
    void updateElement(const std::string& text, const Value& value) override;
};

} // namespace veldrane
