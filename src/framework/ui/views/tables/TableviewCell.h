#pragma once

#include "framework/ui/views/ViewModel.h"
#include "framework/ui/views/tables/CellTemplates.h"

namespace veldrane {

/// A row of a `TABLE_BETA`. It gets its view model only when it first scrolls into view, so it is filled in `onBind`.
class TableviewCell final : public Object {
public:
    using Callback = std::function<void(ViewModel& row)>;

    TableviewCell(Value templateId, Value data, Ref<const CellTemplates> templates, ViewModel& parent)
        : _templateId(std::move(templateId)), _data(std::move(data)), _templates(std::move(templates)),
          _parent(&parent) {}

    /// Adds a callback for each time that the row gets a cell. It also runs now if the row has one.
    TableviewCell& onBind(Callback callback);
    /// Sets the callback for each time that the row loses its cell.
    TableviewCell& onUnbind(Callback callback);

    const Value& templateId() const { return _templateId; }
    /// Empty until the row has first been shown.
    const Ref<ViewModel>& model() const { return _model; }

    void show(rml::Element& element, int index);
    void hide();

    /// These reach the view model. Before there is one they are critical errors, except for "template_id", "onBind"
    /// and "onUnbind".
    Value getField(Key key) const override;
    bool setField(Key key, const Value& value) override;
    FieldRange fields() const;

private:
    std::string explanation() const;

    Value _templateId;
    Value _data;
    Ref<const CellTemplates> _templates;
    Weak<ViewModel> _parent;
    Ref<ViewModel> _model;
    std::vector<Callback> _onBind;
    Callback _onUnbind;
};

/// The entries of a table, each of which is a `ViewModel` or a `TableviewCell`.
namespace TableRows {

/// Empty for a light row that has not been shown.
Ref<ViewModel> modelOf(const Value& row);
/// 1 for a row that has none.
Value templateIdOf(const Value& row);
void setIndex(const Value& row, int index);
void show(const Value& row, rml::Element& element, int index);
void hide(const Value& row);

} // namespace TableRows

} // namespace veldrane
