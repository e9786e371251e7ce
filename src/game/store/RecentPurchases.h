#pragma once

#include "base/NotBuilt.h"

#include <string_view>

/// The items that came with the player's recent purchases for money.
namespace veldrane::RecentPurchases {

inline void refresh(bool /*forced*/) {
    NOT_BUILT("RecentPurchases::refresh");
}

inline bool contains(std::string_view /*itemUid*/) {
    NOT_BUILT("RecentPurchases::contains");
    return false;
}

} // namespace veldrane::RecentPurchases
