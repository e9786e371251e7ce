/*
 * Tells widgets, hosts and plain document elements apart, and creates the component, binding or
 * event registration that fits. The functions that create components cast by reference, so they
 * need an element for which `IsWidget` is true; any other makes the cast throw.
 */
#include "framework/ui/views/kelo/KeloBridge.h"

#include "framework/ui/views/kelo/KeloBindings.h"
#include "framework/ui/views/kelo/KeloFramework.h"
#include "framework/ui/views/kelo/KeloPropertyComponent.h"

namespace veldrane::KeloBridge {

bool IsWidget(const rml::Element& element) {
    return dynamic_cast<const kelo::Widget*>(&element) != nullptr;
}

bool IsHost(const rml::Element& element) {
    return element.GetTagName() == "kelo";
}

Ref<rml::Element> FindChild(const rml::Element& parent, std::string_view id) {
    const auto* widget = dynamic_cast<const kelo::Widget*>(&parent);
    // A widget that has no document is searched like a plain element.
    if (const Ref<kelo::Document> document = widget ? widget->getDocument() : nullptr)
        return document->getWidget(id);
    return parent.GetElementById(id);
}

Ref<ComponentInterface> CreatePropertyComponent(rml::Element& widget, const std::string& property, ViewModel& model) {
    return make<KeloPropertyComponent>(dynamic_cast<kelo::Widget&>(widget), property, model);
}

Ref<ComponentInterface> CreateLabelComponent(rml::Element& widget, ViewModel& model) {
    return make<KeloLabelComponent>(dynamic_cast<kelo::Widget&>(widget), model);
}

Connection RegisterEvent(rml::Element& widget, const std::string& engineEvent, ViewModel& model,
                         std::function<void()> handler) {
    KeloFramework::EventKey key{
        .event = engineEvent, .widget = dynamic_cast<kelo::Widget*>(&widget), .tag = model.getKeyInParent()};
    const Ref<ViewModel> cell = KeloTableCellBinding::getCellModel(model);
    if (cell && dynamic_cast<kelo::Table*>(&widget)) {
        // Cell indices count from 1 and the rows of events from 0, so cell 3 registers under row
        // 2, column 0. Outside a table cell, both stay at -1.
        key.row = cell->getCellIndex() - 1;
        key.column = 0;
    }
    return KeloFramework::GetInstance().registerEventCallback(key, std::move(handler));
}

Ref<ViewBinding> CreateSubviewBinding(rml::Element& element, ViewModel& model) {
    if (IsHost(element))
        return make<KeloDocumentBinding>(model);
    // `KeloTableComponent` gives a row's model this binding before it binds the model to the
    // table, so no second one is made here.
    if (model.getBinding<KeloTableCellBinding>())
        return {};
    // Tested before the table: a table whose model has an inline definition gets the prefab
    // binding.
    if (model.hasInlineDefinition())
        return make<KeloPrefabBinding>(model);
    if (dynamic_cast<kelo::Table*>(&element))
        return make<KeloTableCellBinding>(model);
    return {};
}

} // namespace veldrane::KeloBridge
