#pragma once

#include "base/NotBuilt.h"

namespace veldrane::SalesUtils {

/// Whether a tap on a sale's contents opens the item's details.
inline bool IsItemPopupFeatureActive() {
    NOT_BUILT("SalesUtils::IsItemPopupFeatureActive");
    return false;
}

} // namespace veldrane::SalesUtils
