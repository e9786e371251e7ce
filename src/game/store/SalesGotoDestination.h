#pragma once

#include "base/NotBuilt.h"
#include "framework/ui/widgets/Popup.h"

namespace veldrane {

/// The ways into the store of sales and offers.
class SalesGotoDestination {
public:
    /// Empty while the offers are still to be loaded.
    static Ref<rml::Document> OpenGoldStore(const Value& params) {
        NOT_BUILT("SalesGotoDestination::OpenGoldStore");
        Popup::LoadModal("goldstore_loading_popup.rml", params);
        return {};
    }
};

} // namespace veldrane
