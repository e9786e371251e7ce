#pragma once

#include "base/Value.h"

#include <string>
#include <string_view>

/// Prize cells of the event pages.
namespace veldrane::GameEventsV2Util {

/// From the five entries item uid, quantity, linked name, linked user and linked image: `item_uid`, `item_name`,
/// `item_image` and `quantity_strings`. Absent, with a critical line, when neither an item nor a linked name is known.
Value GetPrizeData(const Value& prizeList);
/// `bindInfo` holds the cell's icon element as `elem`; a linked image wins over the item.
void SetItemIcon(const Value& bindInfo, std::string_view itemUid, std::string_view linkedImage);

} // namespace veldrane::GameEventsV2Util

/// This build's settings of the event pages.
namespace veldrane::GameEventsV2EventDetailsVariant {

inline constexpr bool SHOW_HISTORY_TAB = true;
/// With thousands separators.
std::string formatValue(double value);

} // namespace veldrane::GameEventsV2EventDetailsVariant

/// This build's settings of the points bar.
namespace veldrane::EventPointsBarVariant {

inline constexpr std::string_view tier_closed_img = "chest_closed.png";
inline constexpr std::string_view tier_opened_img = "chest_open.png";
inline constexpr bool tier_rewards_on_click = true;

} // namespace veldrane::EventPointsBarVariant
