#pragma once

#include "base/NotBuilt.h"

namespace veldrane::PromotionController {

inline bool isLoginSaleActive() {
    NOT_BUILT("PromotionController::isLoginSaleActive");
    return false;
}

} // namespace veldrane::PromotionController
