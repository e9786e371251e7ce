#pragma once

#include "framework/ui/lists/LazyView.h"

namespace veldrane {

/// Fills or releases the cell of an item. Unlike a `CellCallback` it gets the whole item.
using ItemCallback = std::function<void(LazyView& view, rml::Element& cell, const Value& item, int index)>;

struct WatchedListOptions {
    ItemCallback formatter;
    ItemCallback onRecycle;
    /// By default an empty `WatcherModel`. The view clears it when it shuts down or gets another.
    Ref<LazyViewDataProvider> model;
    /// Elements whose first child is a cell, by template id. By default the container's children.
    std::optional<rml::ElementMap> templates;
    /// Leaves the rest of the container's content, such as a header, in place. For grids only.
    bool skip_set_static_content = false;
};

/// Lets a list view follow a model that changes by itself, and clone its cells from elements.
class LazyViewWatcherAdapter {
public:
    LazyViewWatcherAdapter(LazyView& view, WatchedListOptions options) : _inst(view), _options(std::move(options)) {}

    /// Takes the templates and installs the model.
    void start();
    void willSetAllItems() { _itemChangeCallback.disconnect(); }
    void didSetAllItems();
    void shutdown() { _itemChangeCallback.disconnect(); }
    Ref<rml::Element> buildElement(const Value& item);

    /// The item's "template_id", or else 1.
    static std::string GetTemplateId(const Value& item);
    /// Keys each element by its attribute "template_id", and those without one by 1, 2, 3 and so on.
    static rml::ElementMap KeyTemplates(const std::vector<Ref<rml::Element>>& elements);

private:
    void _initTemplates(const WatchedListOptions& options);
    CellCallback withView(ItemCallback callback) const;
    void _onItemChange(const LazyViewDataProvider::Change& change);

    LazyView& _inst;
    WatchedListOptions _options;
    Connection _itemChangeCallback;
};

} // namespace veldrane
