#pragma once

#include "framework/core/tasks/Task.h"
#include "framework/ui/views/tables/TableComponents.h"
#include "platform/kelo/Widget.h"

namespace veldrane {

/// Keeps the cell data of a Kelo table in step with a table model. The widget takes all its data at once, so any
/// number of changes go out together in one task.
class KeloTableComponent final : public RowsComponent {
public:
    using RowsComponent::RowsComponent;

    void start() override;
    /// Holds the data back until the last unlock.
    void lockLayout(bool locked) override;
    void onTablePropertyUpdated(int index, std::string_view property, const Value& value);
    void scrollTo(int row) override;
    void unbind() override;

private:
    void onChange(const WatcherModel::Change& change);
    kelo::Table::Cell dataOf(const Value& row) const;
    void bindRows(int first, int last);
    void setFullData();

    std::vector<kelo::Table::Cell> _data;
    int _lock_count = 0;
    ScopedTask _update_data_task;
    Connection _following;
};

} // namespace veldrane
