/*
 * Keeps a list view's items in a table and turns indexes that count from 1 into the table's, which
 * count from 0.
 */
#include "framework/ui/lists/LazyViewModel.h"

#include "base/Numbers.h"

namespace veldrane {

Value LazyViewModel::getItem(int index) const {
    // Index 0 would wrap to a huge `size_t` after the subtraction, hence the test first.
    return index >= 1 ? _items->at(static_cast<std::size_t>(index - 1)) : Value();
}

void LazyViewModel::setData(const Value& list) {
    if (const Ref<Watcher> watcher = list.as<Watcher>())
        _items = watcher->toTable().table();
    else
        _items = list.isTable() ? list.table() : make<Table>(Table::Shape::List);
}

void LazyViewModel::didUpdate(int index, const Value& item) {
    if (index >= 1)
        _items->setAt(static_cast<std::size_t>(index - 1), item);
}

void LazyViewModel::didInsert(int index, const Value& item) {
    // With 3 items, index 0 inserts at 0 and index 9 at 3.
    _items->insertAt(static_cast<std::size_t>(clamp(index - 1, 0, count())), item);
}

Value LazyViewModel::didRemove(int index) {
    return index >= 1 ? _items->removeAt(static_cast<std::size_t>(index - 1)) : Value();
}

} // namespace veldrane
