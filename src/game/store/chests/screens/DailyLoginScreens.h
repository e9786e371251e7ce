#pragma once

/// The daily-login popup of the subscription and its benefits popups.
namespace veldrane::DailyLoginScreens {

void Register();

} // namespace veldrane::DailyLoginScreens
