#pragma once

#include "framework/data/LazyViewDataProvider.h"

namespace veldrane {

/// The view-first model that every list view starts with. It shares the list that it is given.
class LazyViewModel final : public LazyViewDataProvider {
public:
    explicit LazyViewModel(const Value& list = {}) { setData(list); }

    Value getItem(int index) const override;
    int count() const override { return static_cast<int>(_items->size()); }
    /// An observable list is copied.
    void setData(const Value& list) override;
    /// A list that was shared keeps its items.
    void clear() override { setData({}); }

    bool modelUpdatesFirst() const override { return false; }
    void didUpdate(int index, const Value& item) override;
    void didInsert(int index, const Value& item) override;
    Value didRemove(int index) override;

private:
    Ref<Table> _items;
};

} // namespace veldrane
