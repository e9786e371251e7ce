/*
 * Connects a grid to a `LazyViewWatcherAdapter`, which is started after the grid's own `init` and
 * supplies the cells' elements and template ids. The hooks around setting all items are passed on
 * to the adapter, and the item itself serves as callback data.
 */
#pragma once

#include "framework/ui/lists/LazyGridView.h"
#include "framework/ui/lists/LazyViewWatcherAdapter.h"

namespace veldrane {

/// A grid that follows its model, with cells cloned from elements. Edit the model, not the view.
class GridView : public LazyGridView {
public:
    explicit GridView(Ref<rml::Element> container, WatchedListOptions options = {})
        : LazyGridView(std::move(container)), _watcher_adapter(*this, std::move(options)) {}

    void shutdown() override {
        // The adapter goes first, while the view still has its container and cells.
        _watcher_adapter.shutdown();
        LazyGridView::shutdown();
    }

protected:
    void init() override {
        LazyGridView::init();
        _watcher_adapter.start();
    }

    void willSetAllItems() override { _watcher_adapter.willSetAllItems(); }
    void didSetAllItems() override { _watcher_adapter.didSetAllItems(); }
    Ref<rml::Element> _buildElement(const Value& item) override { return _watcher_adapter.buildElement(item); }
    Value _getCallbackData(const Value& item) const override { return item; }
    std::optional<std::string> _getTemplateId(const Value& item) const override {
        return LazyViewWatcherAdapter::GetTemplateId(item);
    }

private:
    LazyViewWatcherAdapter _watcher_adapter;
};

} // namespace veldrane
