#pragma once

#include "framework/ui/lists/LazyView.h"
#include "framework/ui/views/core/ViewBinding.h"
#include "framework/ui/views/tables/TableviewCell.h"

namespace veldrane {

class WatcherModel;

/// The tags `TABLE` and `TABLE_BETA`.
class TableBinder final : public BinderInterface {
public:
    TableBinder(bool isBeta, Ref<const CellTemplates> templates) : _is_beta(isBeta), _templates(std::move(templates)) {}

    /// A table whose templates go by the "template_id" of the children of its `tableview`.
    static ViewDeclaration Templates(std::vector<CellTemplates::Entry> templates);

    void createBinding(ViewModel& model) const override;
    std::string toString() const override;

private:
    bool _is_beta;
    Ref<const CellTemplates> _templates;
};

/// Shows the cells of a view model as the rows of a table. Screens reach it with `ViewModel::table()`. Positions count
/// from 1, and no position means the end.
class TableBinding : public ComponentBinding {
public:
    static constexpr Key SCROLL_PROPERTY = "scroll"_k;

    TableBinding(ViewModel& model, Ref<const CellTemplates> templates, bool isBeta)
        : ComponentBinding(model), _cell_binders(std::move(templates)), _is_beta(isBeta) {}

    /// These add light rows, for a `TABLE_BETA`. `data` holds the first values of the row's model.
    Ref<TableviewCell> insert(std::optional<int> index = {}, const Value& data = {});
    Ref<TableviewCell> insertTemplate(const Value& templateId, std::optional<int> index = {}, const Value& data = {});
    /// Returns the entry.
    Value remove(int index);
    void delete_(const TableviewCell& row);
    /// Also ends the rows' models for good.
    void clear();

    /// Each of these does nothing while the table is not bound. Only a `tableview` heeds the options and the callback.
    void scrollTo(int index, const ScrollOptions& options = {});
    void setIndexUpdateCallback(std::function<void(int)> callback, double tolerance = 0);
    void lockLayout(bool locked);
    /// For the cells of a Kelo table.
    void onTablePropertyUpdated(int index, std::string_view property, const Value& value);

    void bind(rml::Element& element) override;
    void unbind() override;

protected:
    void init() override;
    Ref<ComponentInterface> createComponent(rml::Element& element) override;

    Ref<const CellTemplates> _cell_binders;

private:
    void onChange(const ViewModel::Change& change);
    void _bindCell(ViewModel& row);
    void _clearBindings(const Value& row);
    void _cellInserted(int index, const Value& row);
    void _cellUpdated(int index, const Value& row, const Value& old);
    void _cellRemoved(int index, const Value& row);

    bool _is_beta;
    bool _is_tableview = false;
    /// Made anew from the view model at each bind, and empty in between.
    Ref<WatcherModel> _table_model;
    Connection _tableListener;
};

} // namespace veldrane
