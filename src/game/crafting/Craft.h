#pragma once

#include "framework/data/SheetConstants.h"

namespace veldrane::Craft {

/// Above 0, lists of things to craft put the highest priority first.
inline double getPriorityOrder() {
    return SheetConstants::GetNumber("MISC", "CRAFT_ITEMS_DISPLAY_ORDER");
}

} // namespace veldrane::Craft
