#pragma once

#include "framework/data/StaticData.h"

namespace veldrane {

class FavorItem;
class IDisplayable;

/// A shop that a `StoreData` row describes. Without such a row it offers nothing.
class StoreManager {
public:
    using Filter = std::function<bool(const StaticData&)>;

    explicit StoreManager(std::string_view uid);

    /// The one store of that uid.
    static StoreManager& GetByUid(std::string_view uid);

    std::vector<const StaticData*> getAllDisplayables() const;
    const StaticData* getDisplayableByUid(std::string_view uid) const;
    void setFilter(Filter filter) { _filter = std::move(filter); }
    bool filter(const StaticData& item) const { return !_filter || _filter(item); }
    /// No strict weak order when fields are missing, so use it with `stableSort`.
    bool sort(const StaticData& a, const StaticData& b) const;
    const IDisplayable* getCurrency() const;
    double getItemCost(const FavorItem& item) const;

private:
    Fields record() const { return _record ? Fields(*_record) : Fields(); }

    const StaticData* _record;
    Filter _filter;
};

} // namespace veldrane
