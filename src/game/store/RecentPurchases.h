#pragma once

#include <string_view>

/// The items that came with the player's recent purchases for money, as the device's store remembers them.
namespace veldrane::RecentPurchases {

void refresh(bool forced);
bool contains(std::string_view itemUid);

} // namespace veldrane::RecentPurchases
