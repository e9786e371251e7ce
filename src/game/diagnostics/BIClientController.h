#pragma once

#include "base/NotBuilt.h"
#include "base/Value.h"

namespace veldrane {

/// Reports what the player does, for business intelligence.
class BIClientController {
public:
    /// Which screen led to the store or to a sale.
    enum Referrer : int {
        kReferrerNone,
        kReferrerGoldStore,
        kReferrerGoldStoreSearch,
        kReferrerSaleIcon,
        kReferrerNotEnoughItem,
        kReferrerNotEnoughFavor,
        kReferrerItemStore,
        kReferrerBuildDetailTableView,
        kReferrerRequirements,
        kReferrerPageSecondBuild,
        kReferrerPageSecondResearch,
        kReferrerPageHeroEquipment,
        kReferrerEmbeddedFeatureOracleTemple,
    };

    /// Without a referrer, the last one that was recorded is sent.
    static void SendClickSaleItemDetails(const Value& /*saleId*/, std::string_view /*itemUid*/,
                                         std::string_view /*parentUid*/, const Value& /*type*/,
                                         std::optional<int> /*referrer*/) {
        NOT_BUILT("BIClientController::SendClickSaleItemDetails");
    }
};

} // namespace veldrane
