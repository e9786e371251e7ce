#pragma once

#include "base/NotBuilt.h"

namespace veldrane::PromotionController {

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
