/*
 * Keeps a row of item and element for each entry and repeats insertions and removals in the
 * container. An edit runs the item's template callback, then places the rows from the edited one
 * on and updates the scroll size. Callbacks may edit the list or let go of the view, so edits hold
 * a reference to it, and a removal looks its row up again afterwards.
 */
#include "framework/ui/lists/ScrollView.h"

#include "base/Log.h"
#include "base/Numbers.h"

namespace veldrane {

ScrollView::ScrollView(Ref<rml::Element> container, PositionCallback position, ScrollCallback scroll)
    : _container(std::move(container)), _position_callback(std::move(position)), _scroll_callback(std::move(scroll)) {
    if (const Ref<rml::Document> document = _container->GetOwnerDocument())
        _unload_listener = document->AddUnloadListener([this] { cleanup(); });
}

void ScrollView::cleanup() {
    _unload_listener.disconnect();
    // Later edits test the container and do nothing without it, while the rows stay readable.
    _container.reset();
}

const ScrollView::Template* ScrollView::templateOf(const Value& item) const {
    const std::optional<std::string> id = ListItem::templateId(item);
    const auto found = id ? _templates.find(*id) : _templates.end();
    return found == _templates.end() ? nullptr : &found->second;
}

Ref<rml::Element> ScrollView::createCell(const Value& item) const {
    const Template* record = templateOf(item);
    // A known template wins over the item's own markup, which serves only if the id is absent or
    // unknown.
    const std::optional<Markup> rml = record ? record->rml : ListItem::rml(item);
    if (!rml) {
        log::error("Neither 'rml' nor 'template_id' provided for item: %s", item);
        return {};
    }
    return _container->GetOwnerDocument()->CreateFragmentFromRML(*rml, true);
}

void ScrollView::insert(int index, const Value& item) {
    const Ref<rml::Element> cell = _container ? createCell(item) : nullptr;
    if (!cell)
        return;
    const Ref<ScrollView> alive(this);
    // With 3 rows, index 0 becomes 1 and index 9 becomes 4.
    index = clamp(index, 1, count() + 1);
    // Comes before the row is added, while `element(index)` is still the cell that will follow, or
    // null at the end.
    _container->InsertBefore(cell, element(index));
    _rows.insert(_rows.begin() + (index - 1), {item, cell});
    formatElement(index);
    layOutFrom(index);
}

void ScrollView::remove(int index) {
    const Ref<rml::Element> cell = element(index);
    if (!cell || !_container)
        return;
    const Ref<ScrollView> alive(this);
    recycleElement(index);
    cell->RemoveFromParent();
    // The callback may have moved the row.
    const std::optional<int> position = findIndex([&](const Value&, rml::Element& other) { return cell == &other; });
    // Without a position, the callback has removed the row itself.
    if (!position)
        return;
    _rows.erase(_rows.begin() + (*position - 1));
    layOutFrom(*position);
}

void ScrollView::clear() {
    const Ref<ScrollView> alive(this);
    // Going from the end leaves no later rows to place. The container is tested each time, since
    // without it `remove()` changes nothing and the loop would not end.
    while (_container && count() > 0)
        remove(count());
}

std::optional<int> ScrollView::findIndex(FunctionRef<bool(const Value&, rml::Element&)> predicate) const {
    for (int index = 1; index <= count(); ++index) {
        if (predicate(item(index), *element(index)))
            return index;
    }
    return std::nullopt;
}

void ScrollView::invoke(CellCallback Template::* callback, int index) {
    const Template* record = templateOf(item(index));
    // A copy, so that the callback may replace the templates while it runs.
    if (const CellCallback call = record ? record->*callback : nullptr)
        call(*element(index), ListItem::data(item(index)), index);
}

void ScrollView::layOutFrom(int index) {
    for (; index <= count(); ++index)
        positionElement(index);
    updateScrolling();
}

void ScrollView::positionElement(int index) {
    if (_position_callback && _container && has(index))
        _position_callback(*this, index);
}

void ScrollView::updateScrolling() {
    if (_scroll_callback && _container)
        _scroll_callback(*this);
}

} // namespace veldrane
