#pragma once

#include <string_view>

/// The notifications that the platform posts.
namespace veldrane::platform::notifications {

inline constexpr std::string_view kApplicationActive = "ApplicationActive";
inline constexpr std::string_view kApplicationInactive = "ApplicationInactive";
inline constexpr std::string_view kApplicationBackground = "ApplicationBackground";
inline constexpr std::string_view kApplicationForeground = "ApplicationForeground";
inline constexpr std::string_view kApplicationMemoryWarning = "ApplicationMemoryWarning";
inline constexpr std::string_view kApplicationTerminate = "ApplicationTerminate";
inline constexpr std::string_view kOnBackPressed = "kOnBackPressed";
/// Return, pressed where nothing on the screen took it.
inline constexpr std::string_view kOnReturnPressed = "kOnReturnPressed";
/// Each finger that comes down, before anything on the screen hears of it.
inline constexpr std::string_view kGlobalTouch = "global_touch";

/// `data`: the note.
inline constexpr std::string_view kApplicationPushNotification = "ApplicationPushNotification";
/// `token` and `push_service`.
inline constexpr std::string_view kPushNotificationToken = "PushNotificationToken";
/// `error`: a table with `message`.
inline constexpr std::string_view kPushNotificationRegisterFailed = "PushNotificationRegisterFailed";

inline constexpr std::string_view kAndroidAdId = "AndroidAdId";
inline constexpr std::string_view kDeeplinkUpdateAvailable = "DeeplinkUpdateAvailable";
inline constexpr std::string_view kProductsLoaded = "IAP.productsLoaded";

} // namespace veldrane::platform::notifications
