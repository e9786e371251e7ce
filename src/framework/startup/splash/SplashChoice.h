#pragma once

#include <optional>
#include <string_view>

/// The choice of the splash image, which is made once for each installation from the server's candidates.
namespace veldrane::SplashChoice {

inline constexpr double kSplashRequestTimeout = 2;

/// Does nothing unless `enable_ab_splash_testing` is on.
void requestSplashScreen();
/// Stores the choice and fades over to it. No name means the default.
void setSplashScreen(std::optional<std::string_view> name);

} // namespace veldrane::SplashChoice
