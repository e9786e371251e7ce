/*
 * Connects the entries of a view model to the component that displays them as rows. Changes made
 * through the view model arrive by a listener, while light rows are inserted silently and handed
 * to the same row methods directly. Those methods set up or clear the bindings of a row and then
 * keep the table model, which the component reads, in step. That table model exists only between
 * bind and unbind, so edits made at other times touch the view model alone and show at the next
 * bind.
 */
#include "framework/ui/views/tables/TableBinding.h"

#include "base/Numbers.h"
#include "base/ScopeExit.h"
#include "framework/core/LangUtils.h"
#include "framework/ui/views/MVCDebugUtils.h"
#include "framework/ui/views/MVCView.h"
#include "framework/ui/views/kelo/KeloBridge.h"
#include "framework/ui/views/kelo/KeloTableComponent.h"

namespace veldrane {

ViewDeclaration TableBinder::Templates(std::vector<CellTemplates::Entry> templates) {
    return make<TableBinder>(false, make<CellTemplates>(std::move(templates)));
}

void TableBinder::createBinding(ViewModel& model) const {
    model.addBinding(make<TableBinding>(model, _templates, _is_beta));
}

std::string TableBinder::toString() const {
    return "MVC.TABLE" + MVCDebugUtils::ConcatCellTemplates(*_templates);
}

void TableBinding::init() {
    const Ref<ViewModel> model = viewModel();
    // Entries that are there already are treated as insertions. The listener is added after them,
    // so it reports only what comes later.
    for (int index = 1; index <= model->count(); ++index)
        _cellInserted(index, model->entry(index));
    _tableListener = model->addTableListener(guard([this](const ViewModel::Change& change) { onChange(change); }));
}

Ref<ComponentInterface> TableBinding::createComponent(rml::Element& element) {
    if (KeloBridge::IsWidget(element))
        return make<KeloTableComponent>(element, _table_model);
    if (element.GetTagName() == "tableview") {
        // From here on, `_cellInserted` defers the bindings of new view models instead of making
        // them at once.
        _is_tableview = true;
        return make<TableviewComponent>(element, _table_model);
    }
    safe_assert(!_is_beta,
                "Could not create table cell element. \"MVC.TABLE_BETA\" only works on <tableview> divs for now");
    return make<TableComponent>(element, _table_model);
}

void TableBinding::bind(rml::Element& element) {
    const Ref<ViewModel> model = viewModel();
    _table_model = make<WatcherModel>();
    // The table model must be filled before the base class binds, because `createComponent` passes
    // it to the component, whose `start` then shows these rows.
    for (int index = 1; index <= model->count(); ++index)
        _table_model->append(model->entry(index));
    ComponentBinding::bind(element);
    component<RowsComponent>()->start();
    followWhileBound(SCROLL_PROPERTY, [this](const Value& row) { scrollTo(toInt(safenumber(row))); });
}

void TableBinding::unbind() {
    // Dropped first, so that edits made by callbacks during the unbind go to the view model only.
    _table_model.reset();
    ComponentBinding::unbind();
}

// Rows

void TableBinding::onChange(const ViewModel::Change& change) {
    if (change.operation == ViewModel::INSERT)
        _cellInserted(change.index, change.value);
    else if (change.operation == ViewModel::UPDATE)
        _cellUpdated(change.index, change.value, change.old);
    else if (change.operation == ViewModel::REMOVE)
        _cellRemoved(change.index, change.old);
}

void TableBinding::_bindCell(ViewModel& row) {
    row.setParent(viewModel().get());
    // The template id of the row picks the declaration that is applied to the existing model.
    // Without a matching declaration the row gets no bindings.
    if (const ViewDeclaration* declaration = _cell_binders->require(TableRows::templateIdOf(&row).text()))
        MVCView::Create(*declaration, &row);
}

void TableBinding::_clearBindings(const Value& row) {
    if (const Ref<ViewModel> model = row.as<ViewModel>())
        model->clearBindings();
}

void TableBinding::_cellInserted(int index, const Value& row) {
    // In a `tableview` the bindings wait for the init hook, but the parent is set now. A light row
    // is not a view model and passes both branches, since it makes its model when it is first
    // shown.
    if (const Ref<ViewModel> model = row.as<ViewModel>(); model && _is_tableview) {
        model->setParent(viewModel().get());
        model->setInitHook(guard([this](ViewModel& waiting) { _bindCell(waiting); }));
    } else if (model) {
        _bindCell(*model);
    }
    if (const Ref<WatcherModel> shown = _table_model)
        shown->insert(index, row);
}

void TableBinding::_cellUpdated(int index, const Value& row, const Value& old) {
    // The replaced entry loses its bindings before the new one gets its own. The new entry has to
    // be a view model.
    _clearBindings(old);
    _bindCell(*row.as<ViewModel>());
    if (const Ref<WatcherModel> shown = _table_model)
        shown->update(index, row);
}

void TableBinding::_cellRemoved(int index, const Value& row) {
    // The table goes first, so that it is in step if the row's callbacks edit it.
    if (const Ref<WatcherModel> shown = _table_model)
        shown->remove(index);
    _clearBindings(row);
}

Ref<TableviewCell> TableBinding::insert(std::optional<int> index, const Value& data) {
    return insertTemplate(1, index, data);
}

Ref<TableviewCell> TableBinding::insertTemplate(const Value& templateId, std::optional<int> index, const Value& data) {
    const Ref<ViewModel> model = viewModel();
    const auto row = make<TableviewCell>(templateId ? templateId : Value(1), data, _cell_binders, *model);
    // The silent insert bypasses the listener, so the row is handled here, exactly once. The
    // position that it returns is passed on, which also settles the case where no index was given.
    _cellInserted(model->insertSilent(index, row), row);
    return row;
}

Value TableBinding::remove(int index) {
    const Ref<ViewModel> model = viewModel();
    const Value row = model->entry(index);
    // A plain removal reaches `_cellRemoved` through the listener. A silent one does not, so it is
    // called here, and only if an entry was really removed.
    if (!_is_beta)
        model->remove(index);
    else if (model->removeSilent(index))
        _cellRemoved(index, row);
    return row;
}

void TableBinding::delete_(const TableviewCell& row) {
    // Callbacks of the removed row may release this binding, so it is kept alive until the end.
    const Ref<TableBinding> alive(this);
    // A shown row knows its position, which saves the search. One that has no cell index is looked
    // up by identity below.
    if (row.model() && row.model()->getCellIndex() > 0) {
        remove(row.model()->getCellIndex());
        return;
    }
    const Value wanted(&row);
    const Ref<ViewModel> model = viewModel();
    // Going from the end keeps the remaining positions valid: with matches at 2 and 4, removing 4
    // first leaves the other at 2.
    for (int index = model->count(); index >= 1; --index) {
        if (model->entry(index) == wanted)
            remove(index);
    }
}

void TableBinding::clear() {
    const Ref<TableBinding> alive(this);
    const Ref<ViewModel> model = viewModel();
    const Ref<RowsComponent> shown = component<RowsComponent>();
    if (shown)
        shown->lockLayout(true);
    // The component is held in `shown`, so the lock is released on the same one even if a row's
    // callback unbinds the table, and also if the loop is left by an exception.
    const ScopeExit unlock([&] {
        if (shown)
            shown->lockLayout(false);
    });
    // Removing from the end means that no remaining row changes its position. A light row that was
    // never shown has no model to clean up.
    for (int index = model->count(); index >= 1; --index) {
        if (const Ref<ViewModel> row = TableRows::modelOf(remove(index)))
            row->_cleanupAll();
    }
}

// The component's operations

void TableBinding::scrollTo(int index, const ScrollOptions& options) {
    if (const Ref<TableviewComponent> list = component<TableviewComponent>())
        list->listView()->scrollTo(index, options);
    else if (const Ref<RowsComponent> shown = component<RowsComponent>())
        shown->scrollTo(index);
}

void TableBinding::setIndexUpdateCallback(std::function<void(int)> callback, double tolerance) {
    if (const Ref<TableviewComponent> list = component<TableviewComponent>())
        list->listView()->setIndexUpdateCallback(std::move(callback), tolerance);
}

void TableBinding::lockLayout(bool locked) {
    if (const Ref<RowsComponent> shown = component<RowsComponent>())
        shown->lockLayout(locked);
}

void TableBinding::onTablePropertyUpdated(int index, std::string_view property, const Value& value) {
    if (const Ref<KeloTableComponent> table = component<KeloTableComponent>())
        table->onTablePropertyUpdated(index, property, value);
}

} // namespace veldrane
