#pragma once

/// The daily-login popup of the subscription and its benefits popups.
namespace veldrane::DailyLoginScreens {

/// The HUD's icon of the subscription.
inline constexpr const char* kIcon = "daily_login_icon.rml";

void Register();

} // namespace veldrane::DailyLoginScreens
