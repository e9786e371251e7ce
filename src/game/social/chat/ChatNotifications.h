#pragma once

#include <string_view>

namespace veldrane::ChatNotifications {

/// Asks the chat to fetch its list of rooms again.
inline constexpr std::string_view kRequestRoomListNotification = "chat.requestRoomList";

} // namespace veldrane::ChatNotifications
