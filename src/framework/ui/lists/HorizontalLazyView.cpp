/*
 * Runs the lazy list along the horizontal axis and chooses once, at construction, who builds its
 * cells. Without templates in the options, the cell, its template id and its callback data come
 * from `LazyView`; with them, they come from the adapter or are the item itself. The three
 * overrides must test the same flag, or a cell would be paired with the other side's template id.
 */
#include "framework/ui/lists/HorizontalLazyView.h"

namespace veldrane {
namespace {

constexpr double kHorizontalScrollMode = 1;

WatchedListOptions withoutHeader(WatchedListOptions options) {
    options.skip_set_static_content = false;
    return options;
}

} // namespace

// The flag is read before the options are moved from, because it is declared ahead of the adapter
// in the class.
HorizontalLazyView::HorizontalLazyView(Ref<rml::Element> container, WatchedListOptions options)
    : LazyView(std::move(container)), _useLazyViewBuildElement(!options.templates),
      _watcher_adapter(*this, withoutHeader(std::move(options))) {}

bool HorizontalLazyView::ScrollsHorizontally(rml::Element& container) {
    return container.GetNumberProperty("scroll-mode") == kHorizontalScrollMode;
}

void HorizontalLazyView::init() {
    LazyView::init();
    _watcher_adapter.start();
}

void HorizontalLazyView::shutdown() {
    _watcher_adapter.shutdown();
    LazyView::shutdown();
}

Ref<rml::Element> HorizontalLazyView::_buildElement(const Value& item) {
    return _useLazyViewBuildElement ? LazyView::_buildElement(item) : _watcher_adapter.buildElement(item);
}

Ref<rml::Element> HorizontalLazyView::_createCell(const Markup& rml) {
    const Ref<rml::Element> cell = LazyView::_createCell(rml);
    // As wide as its content, where a row would be as wide as the list.
    cell->SetProperty("width", "auto");
    return cell;
}

std::optional<std::string> HorizontalLazyView::_getTemplateId(const Value& item) const {
    return _useLazyViewBuildElement ? LazyView::_getTemplateId(item) : LazyViewWatcherAdapter::GetTemplateId(item);
}

Value HorizontalLazyView::_getCallbackData(const Value& item) const {
    return _useLazyViewBuildElement ? LazyView::_getCallbackData(item) : item;
}

} // namespace veldrane
