#pragma once

#include "framework/data/StaticData.h"

namespace veldrane {

class EmpireInAppSale;

/// A sale view (layout) as the sheets describe it, found by its view id.
class SalesViewId final : public StaticRecord<SalesViewId> {
public:
    static const SalesViewId* GetByViewId(std::string_view viewId) { return GetByUID(viewId); }
    /// Whether the sale's view still shows it once it is sold out or over.
    static bool ShowOnSoldOut(const EmpireInAppSale& sale);

    std::string template_name() const { return text("template_name"_k); }
    std::string top_prefab() const { return text("top_prefab"_k); }
    bool show_on_sold_out() const { return flag("show_on_sold_out"_k); }
};

} // namespace veldrane
