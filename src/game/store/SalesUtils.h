#pragma once

#include "base/NotBuilt.h"

namespace veldrane::SalesUtils {

/// Whether a tap on a sale's contents opens the item's details. `refresh` asks the feature gates again.
inline bool IsItemPopupFeatureActive(bool /*refresh*/ = false) {
    NOT_BUILT("SalesUtils::IsItemPopupFeatureActive");
    return false;
}

} // namespace veldrane::SalesUtils
