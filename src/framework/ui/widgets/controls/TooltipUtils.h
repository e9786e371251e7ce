#pragma once

#include "platform/app/ZRNotificationCenter.h"

/// An open tool tip closes on either notification, so post the first before opening one.
namespace veldrane::TooltipUtils {

inline constexpr std::string_view kNewTooltip = "NewToolTip";
inline constexpr std::string_view kCloseToolTip = "CloseToolTip";

inline void postNewTooltip() {
    ZRNotificationCenter::GetInstance().post(kNewTooltip);
}

inline void closeTooltips() {
    ZRNotificationCenter::GetInstance().post(kCloseToolTip);
}

/// That view takes `text`, and optionally a `headline` and the `uiElement` to stand beside.
constexpr std::string_view getDefaultTooltipViewName() {
    return "tooltip_box";
}

} // namespace veldrane::TooltipUtils
