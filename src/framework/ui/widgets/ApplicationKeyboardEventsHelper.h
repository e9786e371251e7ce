#pragma once

#include "platform/app/ZRNotificationCenter.h"
#include "platform/input/SoftKeyboard.h"

namespace veldrane::ApplicationKeyboardEventsHelper {

inline constexpr std::string_view KEYBOARD_ACTIVATED = input::SoftKeyboard::kActivated;
inline constexpr std::string_view KEYBOARD_DOCKED = "keyboard_docked";
inline constexpr std::string_view KEYBOARD_DEACTIVATED = input::SoftKeyboard::kDeactivated;
inline constexpr std::string_view KEYBOARD_UNDOCKED = "keyboard_undocked";
inline constexpr std::string_view KEYBOARD_FRAME_WILL_CHANGE = "keyboard_frame_will_change";

using Handler = ZRNotificationCenter::Observer;

/// The handlers listen for as long as the result lives. One that is left out is the activation handler.
[[nodiscard]] Connections Subscribe(const Handler& onActivated, const Handler& onDeactivated = {},
                                    const Handler& onFrameChange = {});
inline void Unsubscribe(Connections& subscription) {
    subscription.clear();
}

} // namespace veldrane::ApplicationKeyboardEventsHelper
