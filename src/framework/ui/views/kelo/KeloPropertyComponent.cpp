/*
 * Writes text to one of three targets, chosen once in the constructor: a field of a table cell, a
 * data slot of a prefab, or a property of a plain widget. The first two are addressed by the
 * model's key in its parent, the last by the property name through a `KeloProperty`. Only plain
 * widgets are read back; for the others the last written text stands in.
 */
#include "framework/ui/views/kelo/KeloPropertyComponent.h"

#include "base/Strings.h"
#include "framework/engine/Localizator.h"
#include "framework/ui/views/kelo/KeloBindings.h"
#include "framework/ui/views/tables/TableBinding.h"

namespace veldrane {
namespace {

class KeloDefaultProperty final : public KeloProperty {
public:
    explicit KeloDefaultProperty(std::string_view name) : _name(name) {}

    void updateElement(kelo::Widget& widget, const std::string& value) const override {
        if (_name.empty())
            return;
        // The name "color" leads to the setter "setColor". A widget without that setter is left
        // unchanged.
        if (const kelo::Widget::Setter setter =
                widget.findSetter("set" + strings::upper(_name.substr(0, 1)) + _name.substr(1)))
            setter(value);
    }
    Value getValue(kelo::Widget& widget) const override { return widget.getField(_name); }

private:
    std::string _name;
};

// `Get` and `Set` are member functions of `kelo::Image`. For any other widget a write does nothing
// and a read is absent.
template <auto Get, auto Set> class KeloImageProperty final : public KeloProperty {
public:
    void updateElement(kelo::Widget& widget, const std::string& value) const override {
        if (auto* image = dynamic_cast<kelo::Image*>(&widget))
            (image->*Set)(value);
    }
    Value getValue(kelo::Widget& widget) const override {
        const auto* image = dynamic_cast<kelo::Image*>(&widget);
        return image ? Value((image->*Get)()) : Value();
    }
};

using KeloImageSourceProperty = KeloImageProperty<&kelo::Image::getImage, &kelo::Image::setImage>;
using KeloImageModeProperty = KeloImageProperty<&kelo::Image::getMode, &kelo::Image::setMode>;

} // namespace

Ref<KeloProperty> KeloPropertyFactory::createProperty(std::string_view name) {
    if (name == "src")
        return make<KeloImageSourceProperty>();
    if (name == "mode")
        return make<KeloImageModeProperty>();
    return make<KeloDefaultProperty>(name);
}

// Members are initialized in the order of their declaration, and the name and property depend on
// both flags. The flags must therefore stay declared before them.
KeloPropertyComponent::KeloPropertyComponent(kelo::Widget& widget, Key property, ViewModel& model)
    : ValueComponent(widget), _view_model(&model), _isPrefab(widget.isPrefab()),
      _isInTable(dynamic_cast<kelo::Table*>(&widget) && KeloTableCellBinding::getCellModel(model)),
      _property_name(_isPrefab || _isInTable ? model.getKeyInParent() : std::string(property.text())),
      _property(_isPrefab || _isInTable ? nullptr : KeloPropertyFactory::createProperty(property.text())) {}

void KeloPropertyComponent::updateElement(const std::string& text, const Value& /*value*/) {
    _value = text;
    const Ref<kelo::Widget> widget = element().as<kelo::Widget>();
    if (_isInTable) {
        // The cell is looked up at each write, because its index changes when rows are inserted or
        // removed. A model that no longer belongs to a cell writes nothing.
        if (const Ref<ViewModel> cell = KeloTableCellBinding::getCellModel(*_view_model.lock()))
            KeloTableCellBinding::getTableModel(*cell)->table().onTablePropertyUpdated(cell->getCellIndex(),
                                                                                       _property_name, text);
    } else if (_isPrefab) {
        widget->setPrefabData({{_property_name, text}});
    } else {
        _property->updateElement(*widget, text);
    }
}

Value KeloPropertyComponent::getValue() const {
    // After `unbind` a plain widget also answers with the last written text. Before the first
    // write that value is absent.
    return _property && element() ? _property->getValue(*element().as<kelo::Widget>()) : _value;
}

void KeloLabelComponent::updateElement(const std::string& text, const Value& value) {
    // Text and tables are localized first; other values, such as numbers, keep the text they came
    // with.
    KeloPropertyComponent::updateElement(value.isText() || value.isTable() ? localize(value) : text, value);
}

} // namespace veldrane
