#pragma once

#include "framework/data/WatcherModel.h"
#include "framework/ui/lists/LazyView.h"
#include "framework/ui/views/tables/TemplateComponent.h"

namespace veldrane {

/// Shows the rows of a table model.
class RowsComponent : public ViewComponent, public Scrollable {
public:
    RowsComponent(rml::Element& element, Ref<WatcherModel> tableModel)
        : ViewComponent(element), _table_model(std::move(tableModel)), _document(element.GetOwnerDocument()) {}

    /// Shows the rows that there are. It comes after construction, since a row's callbacks may use the table.
    virtual void start() = 0;
    /// Counted. An unlock also holds after `unbind`.
    virtual void lockLayout(bool locked);

protected:
    Ref<WatcherModel> _table_model;

private:
    Weak<rml::Document> _document;
};

/// One child element for every row.
class TableComponent final : public RowsComponent {
public:
    using RowsComponent::RowsComponent;

    void start() override;
    void scrollTo(int index) override;
    void unbind() override;

private:
    struct Cell {
        Value row;
        Ref<rml::Element> element;
    };

    void onChange(const WatcherModel::Change& change);
    Ref<rml::Element> addCell(const Value& row, int index);
    void reindexFrom(int index);
    Cell* cellAt(int index);

    Ref<TemplateComponent> _template_component;
    std::vector<Cell> _cells;
    Connection _following;
};

/// A list view, which has cells only for the rows in view.
class TableviewComponent final : public RowsComponent {
public:
    using RowsComponent::RowsComponent;

    void start() override;
    void scrollTo(int index) override { _table_view->scrollTo(index); }
    const Ref<LazyView>& listView() const { return _table_view; }
    void unbind() override;

private:
    Ref<TemplateComponent> _template_component;
    Ref<LazyView> _table_view;
};

} // namespace veldrane
