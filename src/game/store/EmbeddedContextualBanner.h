#pragma once

#include "base/NotBuilt.h"
#include "framework/data/GameFeatureProvince.h"
#include "platform/rml/Element.h"

namespace veldrane {

/// A sale shown inside a feature's page.
class EmbeddedContextualBanner : public Object {
public:
    static bool HasContextualSale(std::string_view /*page_name*/) {
        NOT_BUILT("EmbeddedContextualBanner::HasContextualSale");
        return false;
    }
    /// Empty while embedded sales are off.
    static Ref<EmbeddedContextualBanner> Create(int /*referrer*/, const Ref<rml::Element>& /*parent*/,
                                                std::string_view /*page*/) {
        if (GameFeatureProvince::isActive("EmbeddedSalesFeature"))
            NOT_BUILT("EmbeddedContextualBanner::Create");
        return {};
    }
};

} // namespace veldrane
