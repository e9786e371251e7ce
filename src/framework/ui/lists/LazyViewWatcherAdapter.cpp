/*
 * Makes a list view follow a model that reports its own changes, and builds cells by cloning
 * template elements. `start()` registers the templates before it sets the items, since an item's
 * cell comes from its template. `didSetAllItems()` subscribes to the view's current items, and
 * each reported insertion, update or removal is then repeated on the view.
 */
#include "framework/ui/lists/LazyViewWatcherAdapter.h"

#include "framework/data/WatcherModel.h"

namespace veldrane {

void LazyViewWatcherAdapter::start() {
    // The options are used up here: a second call would see the defaults, empty the container and
    // install a new empty model.
    const WatchedListOptions options = std::exchange(_options, {});
    // Must precede `RemoveAllChildren()`, since by default the templates are read from the
    // container's children.
    _initTemplates(options);
    if (!options.skip_set_static_content) {
        _inst._container->RemoveAllChildren();
        _inst.setStaticContentSize(0);
    }
    _inst.setAllItems(options.model ? Value(options.model) : Value(make<WatcherModel>()));
}

rml::ElementMap LazyViewWatcherAdapter::KeyTemplates(const std::vector<Ref<rml::Element>>& elements) {
    rml::ElementMap templates;
    int numbered = 0;
    for (const Ref<rml::Element>& element : elements) {
        const std::string name = element->GetAttribute("template_id");
        // Only unnamed elements advance the counter, so the ids "", "row" and "" give the keys 1,
        // row and 2. A repeated key keeps the later element.
        templates.insert_or_assign(name.empty() ? std::to_string(++numbered) : name, element);
    }
    return templates;
}

void LazyViewWatcherAdapter::_initTemplates(const WatchedListOptions& options) {
    const CellCallback formatter = withView(options.formatter), onRecycle = withView(options.onRecycle);
    const rml::ElementMap elements =
        options.templates ? *options.templates : KeyTemplates(_inst._container->Children());
    LazyView::Templates templates;
    for (const auto& [id, element] : elements) {
        templates[id] = {.formator = formatter, .onRecycle = onRecycle, .element = element};
        _inst._container->RemoveChild(element);
    }
    _inst.setTemplates(std::move(templates));
}

CellCallback LazyViewWatcherAdapter::withView(ItemCallback callback) const {
    // Wrapping an empty function would give one that looks callable and throws when called.
    if (!callback)
        return {};
    return [&view = _inst, callback = std::move(callback)](rml::Element& cell, const Value& item, int index) {
        callback(view, cell, item, index);
    };
}

void LazyViewWatcherAdapter::didSetAllItems() {
    if (!_inst._destroyed) {
        _itemChangeCallback = _inst._items->addTableListener(
            [this](const LazyViewDataProvider::Change& change) { _onItemChange(change); });
    }
}

void LazyViewWatcherAdapter::_onItemChange(const LazyViewDataProvider::Change& change) {
    if (change.operation == Watcher::OperationUpdate)
        _inst.update(change.index, change.value);
    else if (change.operation == Watcher::OperationInsert)
        _inst.insert(change.index, change.value);
    else if (change.operation == Watcher::OperationRemove)
        _inst.remove(change.index);
}

std::string LazyViewWatcherAdapter::GetTemplateId(const Value& item) {
    // The first unnamed element gets this key in `KeyTemplates()`, so a lone unnamed template
    // serves items without an id.
    return ListItem::templateId(item).value_or("1");
}

Ref<rml::Element> LazyViewWatcherAdapter::buildElement(const Value& item) {
    const std::string id = GetTemplateId(item);
    if (Ref<rml::Element> pooled = _inst.takePooled(id))
        return pooled;
    const auto found = _inst._templates.find(id);
    const bool known = found != _inst._templates.end() && found->second.element;
    // The element is only a holder. One without a child ends in the same error as an unknown id.
    const Ref<rml::Element> prototype = known ? found->second.element->GetFirstChild() : nullptr;
    if (!prototype) {
        log::error("Template does not exist for template id %s", id);
        return {};
    }
    return _inst.adoptCell(prototype->Clone());
}

} // namespace veldrane
