#pragma once

#include "base/NotBuilt.h"

namespace veldrane::PromotionController {

/// Posted when the player closes the login sale.
inline constexpr std::string_view LOGIN_SALE_CLOSED = "PromotionController.LOGIN_SALE_CLOSED";

/// Fetches the sales at once; the sales side then calls `GameFlowController::onSalesUpdated`.
inline void resumeSyncNow() {
    NOT_BUILT("PromotionController::resumeSyncNow");
}

/// `reason` is one of `GameFlowController::ShowSalesReason`.
inline void tryToLaunchDelayedNewUserSale(int /*reason*/) {
    NOT_BUILT("PromotionController::tryToLaunchDelayedNewUserSale");
}

/// Whether a login sale opened.
inline bool launchLoginSale() {
    NOT_BUILT("PromotionController::launchLoginSale");
    return false;
}

/// Whether the sales presentation holds the start-up flow.
inline bool flowHasControl() {
    NOT_BUILT("PromotionController::flowHasControl");
    return false;
}

inline bool isLoginSaleActive() {
    NOT_BUILT("PromotionController::isLoginSaleActive");
    return false;
}

inline void tryShowSaleBeforeChest() {
    NOT_BUILT("PromotionController::tryShowSaleBeforeChest");
}

/// `referrer` is one of BIClientController's.
inline void showContextualSale(std::string_view /*page*/, int /*referrer*/) {
    NOT_BUILT("PromotionController::showContextualSale");
}

inline void ShowSalesByUid(std::string_view /*itemUid*/, int /*referrer*/) {
    NOT_BUILT("PromotionController::ShowSalesByUid");
}

} // namespace veldrane::PromotionController
