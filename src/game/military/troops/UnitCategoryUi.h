#pragma once

#include "base/Sort.h"
#include "framework/data/StaticData.h"

namespace veldrane {

/// A heading under which trainable units are listed.
class UnitCategoryUi final : public StaticRecord<UnitCategoryUi> {
public:
    /// Lowest priority first.
    static std::vector<const UnitCategoryUi*> GetAllSorted() {
        std::vector<const UnitCategoryUi*> all = GetAll();
        stableSort(all, [](const UnitCategoryUi* a, const UnitCategoryUi* b) { return a->priority() < b->priority(); });
        return all;
    }

    double priority() const { return number("priority"_k); }
};

} // namespace veldrane
