/*
 * Keeps `_data`, a list of cells, in step with the table model and hands it to the Kelo table as a
 * whole. Rows that have a model are also bound to the table element, and their property writes
 * return through `onTablePropertyUpdated`. Updates are gathered into one task, which is not
 * spawned while the layout is locked.
 */
#include "framework/ui/views/kelo/KeloTableComponent.h"

#include "base/ScopeExit.h"
#include "framework/core/tasks/TaskScheduler.h"
#include "framework/ui/views/kelo/KeloBindings.h"
#include "framework/ui/views/tables/TableviewCell.h"

namespace veldrane {

void KeloTableComponent::start() {
    _following =
        _table_model->addTableListener(guard([this](const WatcherModel::Change& change) { onChange(change); }));
    // Filled before the rows are bound. Binding may write to `_data` by index, and rows appended
    // after that would be there twice.
    for (const Value& row : _table_model->items())
        _data.push_back(dataOf(row));
    bindRows(1, _table_model->count());
}

kelo::Table::Cell KeloTableComponent::dataOf(const Value& row) const {
    kelo::Table::Cell cell{.templateIndex = TableRows::templateIdOf(row).integer(1) - 1};
    if (const Ref<ViewModel> model = TableRows::modelOf(row)) {
        // The template travels as `templateIndex`, so its field is set to an absent value.
        for (const auto& [key, value] : model->fields())
            cell.fields.set(key, key == "template_id" ? Value() : value);
    }
    return cell;
}

void KeloTableComponent::onChange(const WatcherModel::Change& change) {
    // Model rows count from 1. Inserting at 4 into three rows gives the end of the list, which
    // `insert` accepts.
    const auto place = _data.begin() + (change.index - 1);
    if (change.operation == Watcher::OperationInsert)
        _data.insert(place, dataOf(change.value));
    else if (change.operation == Watcher::OperationUpdate)
        *place = dataOf(change.value);
    else
        _data.erase(place);
    if (change.old)
        TableRows::hide(change.old);
    // The rows of their event registrations follow from the cells' positions.
    bindRows(change.index, change.operation == Watcher::OperationUpdate ? change.index : _table_model->count());
}

// An insert at 2 that makes five rows rebinds 2 to 5, an update only its own row. After the last
// row is erased the range is empty, but releasing the lock still sends the data.
void KeloTableComponent::bindRows(int first, int last) {
    lockLayout(true);
    const ScopeExit unlock([this] { lockLayout(false); });
    // The element is checked on each pass, since binding a row can run callbacks that unbind this
    // component.
    for (int index = first; index <= last && element(); ++index) {
        const Ref<ViewModel> cell = TableRows::modelOf(_table_model->getItem(index));
        if (!cell)
            continue;
        // Unbound under the old index and bound under the new one, because event registrations
        // take their row from it.
        cell->unbind();
        cell->setCellIndex(index);
        if (!cell->getBinding<KeloTableCellBinding>())
            cell->addBinding(make<KeloTableCellBinding>(*cell));
        if (element())
            cell->bind(element());
    }
}

void KeloTableComponent::onTablePropertyUpdated(int index, std::string_view property, const Value& value) {
    if (index < 1)
        return;
    // Grows the list for a row it does not hold yet, but never shrinks it.
    _data.resize(std::max(_data.size(), static_cast<std::size_t>(index)));
    kelo::Table::Cell& cell = _data[static_cast<std::size_t>(index - 1)];
    cell.templateIndex = TableRows::templateIdOf(_table_model->getItem(index)).integer(1) - 1;
    cell.fields.set(property, value);
    setFullData();
}

void KeloTableComponent::lockLayout(bool locked) {
    _lock_count += locked ? 1 : -1;
    setFullData();
}

void KeloTableComponent::setFullData() {
    // An active task needs no second one, as it reads `_data` when it runs, not when it is
    // spawned.
    if (_lock_count != 0 || _update_data_task.isActive() || !element())
        return;
    _update_data_task = TaskScheduler::GetInstance().spawn([this] {
        if (const Ref<kelo::Table> table = element().as<kelo::Table>())
            table->setData(_data);
    });
}

void KeloTableComponent::scrollTo(int row) {
    if (const Ref<kelo::Table> table = element().as<kelo::Table>())
        table->makeCellVisible(row);
}

void KeloTableComponent::unbind() {
    _update_data_task.cancel();
    _following.disconnect();
    RowsComponent::unbind();
}

} // namespace veldrane
