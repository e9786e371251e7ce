#pragma once

#include "framework/ui/views/ViewDefinition.h"
#include "framework/ui/views/core/ViewBinding.h"

namespace veldrane {

/// One copy of the element's first child for each of "items", filled by "formatter". A change of either makes all
/// cells anew.
class RepeatBinding final : public ComponentBinding {
public:
    static constexpr Key ITEMS_PROPERTY = "items"_k;
    static constexpr Key FORMATTER_PROPERTY = "formatter"_k;

    RepeatBinding(ViewModel& model, ViewDeclaration cell) : ComponentBinding(model), _cell_binders(std::move(cell)) {}

    void bind(rml::Element& element) override;
    void unbind() override;

    /// The list that is held already changes nothing.
    void setItems(const Value& items);
    void setFormatter(const Value& formatter);
    void updateComponent();

protected:
    Ref<ComponentInterface> createComponent(rml::Element& element) override;

private:
    void dropCells();

    ViewDeclaration _cell_binders;
    Value _items;
    Value _formatter;
    std::vector<Ref<ViewModel>> _cell_models;
    /// Changes whenever the cells are dropped, so that a rebuild that a formatter has overtaken can tell.
    unsigned _generation = 0;
};

} // namespace veldrane
