/*
 * Passes refreshes on to the device's purchase service and looks items up in the set of uids that
 * it keeps; nothing is stored here.
 */
#include "game/store/RecentPurchases.h"

#include "platform/device/ExternalServices.h"

namespace veldrane::RecentPurchases {

void refresh(bool forced) {
    platform::PurchaseService::GetInstance().refreshRecentPurchases(forced);
}

bool contains(std::string_view itemUid) {
    const auto& uids = platform::PurchaseService::GetInstance().getRecentPurchases();
    return uids.find(std::string(itemUid)) != uids.end();
}

} // namespace veldrane::RecentPurchases
