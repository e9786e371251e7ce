#pragma once

#include "base/NotBuilt.h"
#include "base/Value.h"
#include "framework/data/SheetConstants.h"

namespace veldrane::Craft {

/// The crafted-item filter of a set-bonus preview buff; absent when it has none.
inline Value buff_item_filter(std::string_view /*buffUid*/) {
    NOT_BUILT("Craft::buff_item_filter");
    return {};
}

/// Above 0, lists of things to craft put the highest priority first.
inline double getPriorityOrder() {
    return SheetConstants::GetNumber("MISC", "CRAFT_ITEMS_DISPLAY_ORDER");
}

} // namespace veldrane::Craft
