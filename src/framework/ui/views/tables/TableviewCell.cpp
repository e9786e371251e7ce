/*
 * Lets a table treat full view models and light rows alike. A light row keeps its template id,
 * first values and callbacks until it is first shown, and then creates a view model that it reuses
 * for every later showing. Showing sets the cell index, binds the model and runs the bind
 * callbacks; hiding unbinds it and clears the index. Field access goes to the model once there is
 * one, and until then the row answers for a few keys itself.
 */
#include "framework/ui/views/tables/TableviewCell.h"

#include "base/Log.h"
#include "framework/ui/views/MVCDebugUtils.h"
#include "framework/ui/views/MVCView.h"

namespace veldrane {

TableviewCell& TableviewCell::onBind(Callback callback) {
    _onBind.push_back(callback);
    if (const Ref<ViewModel> row = _model; row && row->hasImpl())
        callback(*row);
    return *this;
}

TableviewCell& TableviewCell::onUnbind(Callback callback) {
    // With a model, the callback is added as one more handler of its unbind event. Without one it
    // goes into a single slot, where a later call replaces it.
    if (_model)
        _model->on<UnbindEvent>([callback = std::move(callback)](ViewModel& row) { callback(row); });
    else
        _onUnbind = std::move(callback);
    return *this;
}

void TableviewCell::show(rml::Element& element, int index) {
    // The callbacks may remove this row from the table, so it is kept alive until the end.
    const Ref<TableviewCell> alive(this);
    if (!_model) {
        const ViewDeclaration* declaration = _templates->require(_templateId.text());
        // The first values are moved out, since the model is created only once. If the template is
        // missing, the model gets an empty declaration.
        _model =
            MVCView::Create(declaration ? *declaration : ViewDeclaration(), std::exchange(_data, {}), _parent.get());
    }
    // One that is added while the row is bound runs by itself.
    const std::size_t count = _onBind.size();
    _model->setCellIndex(index);
    _model->bind(&element);
    // The loop stops as soon as a callback unbinds the row. Each callback is copied before it
    // runs, because it may add another and so move the stored ones.
    for (std::size_t i = 0; i < count && _model->hasImpl(); ++i)
        std::invoke(Callback(_onBind[i]), *_model);
}

void TableviewCell::hide() {
    if (!_model)
        return;
    const Ref<TableviewCell> alive(this);
    _model->unbind();
    // Called between the unbind and the clearing of the index, so the callback can still read the
    // row's position.
    if (_onUnbind)
        _onUnbind(*_model);
    _model->clearCellIndex();
}

std::string TableviewCell::explanation() const {
    const ViewDeclaration* declaration = _templates->find(_templateId.text());
    return formatText(" This is because the properties of a tableview cell (template %s: %s) are set up only when the "
                      "cell is scrolled into view and bound. Read and assign them in an onBind callback of the cell. "
                      "A cell may have several, which are called in turn when it is bound.",
                      _templateId, declaration ? MVCDebugUtils::ConcatBinders(declaration->entries()) : "{}");
}

Value TableviewCell::getField(Key key) const {
    if (key == "template_id"_k)
        return _templateId;
    if (_model)
        return _model->get(key);
    log::critical("Could not get table view cell property \"%s\"%s", key.text(), explanation());
    return {};
}

bool TableviewCell::setField(Key key, const Value& value) {
    const auto callback = [value](ViewModel& row) { value(&row); };
    // "onBind" is added to the row itself even when there is a model. "onUnbind" is kept here only
    // before that, and a nil value then removes it; afterwards it is set on the model like other
    // keys.
    if (key == "onBind"_k) {
        onBind(callback);
    } else if (_model) {
        _model->set(key, value);
    } else if (key == "onUnbind"_k) {
        _onUnbind = value ? callback : Callback();
    } else {
        log::critical("Could not assign a value to table view cell property \"%s\"%s", key.text(), explanation());
        return false;
    }
    return true;
}

FieldRange TableviewCell::fields() const {
    if (_model)
        return _model->fields();
    log::critical("Could not iterate table view cell%s", explanation());
    return FieldRange(nullptr);
}

Ref<ViewModel> TableRows::modelOf(const Value& row) {
    const Ref<TableviewCell> light = row.as<TableviewCell>();
    return light ? light->model() : row.as<ViewModel>();
}

Value TableRows::templateIdOf(const Value& row) {
    // Reading a missing property would make a row that is still waiting for its cell build its children.
    const Ref<ViewModel> model = row.as<ViewModel>();
    return model && !model->has("template_id"_k) ? Value(1) : row["template_id"_k];
}

void TableRows::setIndex(const Value& row, int index) {
    // A light row without a model is skipped, as it gets its index in `show`.
    if (const Ref<ViewModel> model = modelOf(row))
        model->setCellIndex(index);
}

void TableRows::show(const Value& row, rml::Element& element, int index) {
    if (const Ref<TableviewCell> light = row.as<TableviewCell>())
        return light->show(element, index);
    // The index is set before the bind, so bindings can already read the row's position.
    setIndex(row, index);
    modelOf(row)->bind(&element);
}

void TableRows::hide(const Value& row) {
    if (const Ref<TableviewCell> light = row.as<TableviewCell>())
        return light->hide();
    const Ref<ViewModel> model = modelOf(row);
    model->unbind();
    model->clearCellIndex();
}

} // namespace veldrane
