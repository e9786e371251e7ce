/*
 * Builds one bound cell per item, and hands the cell, the item and its position to the formatter.
 * A change of items or formatter unbinds the old cells, empties the element and builds again from
 * the start. Formatters and unbinding cells can run code that triggers another build or an unbind,
 * so a generation counter tells a running build when to stop.
 */
#include "framework/ui/views/tables/RepeatBinding.h"

#include "framework/data/Watcher.h"
#include "framework/ui/views/MVCView.h"
#include "framework/ui/views/tables/TemplateComponent.h"

namespace veldrane {
namespace {

class RepeatComponent final : public ViewComponent {
public:
    explicit RepeatComponent(rml::Element& element)
        : ViewComponent(element), _template_component(make<TemplateComponent>(element)) {
        // The children serve as the template, so the template component must be made before they
        // are removed.
        clear();
    }

    Ref<rml::Element> addCell() {
        const Ref<rml::Element> cell = _template_component->createElement(1);
        element()->AppendChild(cell);
        return cell;
    }

    void clear() { element()->RemoveAllChildren(); }

    void unbind() override {
        _template_component->unbind();
        ViewComponent::unbind();
    }

private:
    Ref<TemplateComponent> _template_component;
};

} // namespace

Ref<ComponentInterface> RepeatBinding::createComponent(rml::Element& element) {
    return make<RepeatComponent>(element);
}

void RepeatBinding::bind(rml::Element& element) {
    ComponentBinding::bind(element);
    followWhileBound(ITEMS_PROPERTY, [this](const Value& items) { setItems(items ? items : Value::list()); });
    followWhileBound(FORMATTER_PROPERTY, [this](const Value& formatter) { setFormatter(formatter); });
    // Stored directly rather than through `setItems`, so that binding builds the cells once, in
    // `setFormatter`.
    _items = viewModel()->get(ITEMS_PROPERTY);
    setFormatter(viewModel()->get(FORMATTER_PROPERTY));
}

void RepeatBinding::unbind() {
    dropCells();
    ComponentBinding::unbind();
}

void RepeatBinding::setItems(const Value& items) {
    if (std::exchange(_items, items) != items)
        updateComponent();
}

void RepeatBinding::setFormatter(const Value& formatter) {
    _formatter = formatter;
    updateComponent();
}

void RepeatBinding::dropCells() {
    ++_generation;
    // The member is emptied before the cells are unbound, so a nested drop does not unbind the
    // same cells twice.
    for (const Ref<ViewModel>& cell : std::exchange(_cell_models, {}))
        cell->unbind();
}

void RepeatBinding::updateComponent() {
    const Ref<RepeatComponent> shown = component<RepeatComponent>();
    if (!shown || !_items || !_formatter)
        return;
    // At generation 4 this build expects 5 after its own drop. If unbinding a cell started another
    // build, the counter is already past 5, and this one leaves the newer cells alone.
    const unsigned generation = _generation + 1;
    dropCells();
    if (generation != _generation)
        return;
    shown->clear();

    // Local copies, because the formatter may replace both members while the loop runs.
    const Value formatter = _formatter;
    const Value items = Watcher::IsWatcher(_items) ? _items.as<Watcher>()->toTable() : _items;
    // The first absent item ends the list. Offsets start at 0 but the formatter is given positions
    // from 1.
    for (std::size_t offset = 0; generation == _generation && items.at(offset).isPresent(); ++offset) {
        const Ref<ViewModel> cell = MVCView::Create(_cell_binders, {}, viewModel().get());
        _cell_models.push_back(cell);
        cell->bind(shown->addCell());
        formatter(cell, items.at(offset), offset + 1);
    }
}

} // namespace veldrane
