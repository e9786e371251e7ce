#pragma once

#include <string_view>

/// This deployment's rules for the daily-login subscription's icons.
namespace veldrane::BonusIconVariant {

/// The combined subscription popup is shown in place of separate ones.
inline constexpr bool showCombinedPopup = true;

/// The icon of a running subscription; whether its reward waits plays no part.
bool ShouldShowBonusIcon(bool subscriptionActive, bool readyToCollect);
/// The icon that offers the subscription to a player without one.
bool ShouldShowNpuIcon(bool subscriptionActive, bool readyToCollect);
/// The animation of the active icon when the subscription's reward names no background of its own.
std::string_view GetDefaultActiveIconSource();

} // namespace veldrane::BonusIconVariant
