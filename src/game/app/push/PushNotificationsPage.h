#pragma once

#include <string_view>

/// The page of the "more" menu where the player switches each kind of push note on or off.
namespace veldrane::PushNotificationsPage {

inline constexpr std::string_view kDocument = "push_notifications.rml";

void Register();

} // namespace veldrane::PushNotificationsPage
