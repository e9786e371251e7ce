#pragma once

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
    };
};

} // namespace veldrane
