/*
 * Displays a table model either as one child element per row or through a list view that asks for
 * rows as it needs them. In both cases `start` takes the templates from the element's children,
 * and rows are attached and detached by the functions of `TableRows`. The first kind follows the
 * model itself and keeps its cells and child elements in the model's order, so that a position
 * identifies all of them. The second leaves following the model to the list view.
 */
#include "framework/ui/views/tables/TableComponents.h"

#include "base/Errors.h"
#include "framework/ui/lists/GridView.h"
#include "framework/ui/lists/HorizontalLazyView.h"
#include "framework/ui/views/tables/TableviewCell.h"

namespace veldrane {

void RowsComponent::lockLayout(bool locked) {
    if (const Ref<rml::Document> document = _document.lock())
        document->LockLayout(locked);
}

void TableComponent::start() {
    _template_component = make<TemplateComponent>(*element());
    _following =
        _table_model->addTableListener(guard([this](const WatcherModel::Change& change) { onChange(change); }));
    // The children are the templates, which is why the template component is made before this.
    element()->RemoveAllChildren();
    for (int index = 1; index <= _table_model->count(); ++index)
        addCell(_table_model->getItem(index), index);
    // Rows are shown only after all elements exist, because their callbacks may use or edit the
    // table. The cell is looked up again at each step for the same reason.
    for (int index = 1; cellAt(index); ++index) {
        // A copy, since an edit during `show` can move the entries of `_cells`. A row that already
        // has this element, for example one shown by `onChange` in the meantime, is skipped.
        const Cell cell = *cellAt(index);
        if (const Ref<ViewModel> row = TableRows::modelOf(cell.row); !row || row->getImpl() != cell.element)
            protect([&] { TableRows::show(cell.row, *cell.element, index); });
    }
}

TableComponent::Cell* TableComponent::cellAt(int index) {
    // With three cells, 1 to 3 give a cell, while 0 and 4 give null. Loops over the cells use that
    // null as their end.
    return index >= 1 && index <= std::ssize(_cells) ? &_cells[static_cast<std::size_t>(index - 1)] : nullptr;
}

Ref<rml::Element> TableComponent::addCell(const Value& row, int index) {
    const Ref<rml::Element> child = _template_component->createElement(TableRows::templateIdOf(row));
    const Cell* next = cellAt(index);
    element()->InsertBefore(child, next ? next->element : nullptr);
    _cells.insert(next ? _cells.begin() + (index - 1) : _cells.end(), {row, child});
    // Inserting at 2 into rows A and B gives B index 3. The new row gets its own index when it is
    // shown.
    reindexFrom(index + 1);
    return child;
}

void TableComponent::reindexFrom(int index) {
    for (; cellAt(index); ++index)
        TableRows::setIndex(cellAt(index)->row, index);
}

void TableComponent::onChange(const WatcherModel::Change& change) {
    if (change.operation == Watcher::OperationInsert)
        return TableRows::show(change.value, *addCell(change.value, change.index), change.index);

    Cell* cell = cellAt(change.index);
    if (!cell)
        return;
    // Held separately, because callbacks run by `hide` may edit `_cells` and leave `cell`
    // dangling.
    const Ref<rml::Element> child = cell->element;
    if (change.operation == Watcher::OperationUpdate) {
        cell->row = change.value;
        TableRows::hide(change.old);
        // Checked after `hide`, whose callbacks may have unbound the table.
        if (element())
            TableRows::show(change.value, *child, change.index);
    } else {
        // The entry goes and the later rows move up before `hide`, so callbacks of the removed row
        // find the table without it. Removing row 2 of 3 makes the third row number 2.
        _cells.erase(_cells.begin() + (change.index - 1));
        reindexFrom(change.index);
        TableRows::hide(change.old);
        child->RemoveFromParent();
    }
}

void TableComponent::scrollTo(int index) {
    if (const Cell* cell = cellAt(index))
        cell->element->ScrollIntoView(false);
}

void TableComponent::unbind() {
    // No more changes are followed once the rows start to go, and `_cells` is emptied before their
    // callbacks run.
    _following.disconnect();
    for (const Cell& cell : std::exchange(_cells, {}))
        TableRows::hide(cell.row);
    _template_component->unbind();
    RowsComponent::unbind();
}

void TableviewComponent::start() {
    _template_component = make<TemplateComponent>(*element());
    const WatchedListOptions options{
        .formatter = [](LazyView&, rml::Element& cell, const Value& row,
                        int index) { TableRows::show(row, cell, index); },
        .onRecycle = [](LazyView&, rml::Element&, const Value& row, int) { TableRows::hide(row); },
        .model = _table_model,
        .templates = _template_component->getTemplates(),
    };
    if (element()->GetAttribute("scroll-mode") == "horizontal" || HorizontalLazyView::ScrollsHorizontally(*element()))
        _table_view = make<HorizontalLazyView>(element(), options);
    else
        _table_view = make<GridView>(element(), options);
}

void TableviewComponent::unbind() {
    // The list view uses the templates, so it is shut down before they are unbound.
    _table_view->shutdown();
    _template_component->unbind();
    RowsComponent::unbind();
}

} // namespace veldrane
