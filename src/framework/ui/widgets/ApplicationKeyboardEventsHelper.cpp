/*
 * Subscribes the handlers to keyboard notifications and returns all the observers in one value
 * that the caller keeps; the last event observed depends on the platform.
 */
#include "framework/ui/widgets/ApplicationKeyboardEventsHelper.h"

#include "platform/device/Device.h"

namespace veldrane::ApplicationKeyboardEventsHelper {

Connections Subscribe(const Handler& onActivated, const Handler& onDeactivated, const Handler& onFrameChange) {
    Connections subscription;
    const auto observe = [&](std::string_view name, const Handler& handler) {
        // An empty handler falls back to onActivated, so on Android a call with one handler runs
        // it for all four names observed there.
        subscription += ZRNotificationCenter::GetInstance().addObserver(name, handler ? handler : onActivated);
    };
    observe(KEYBOARD_ACTIVATED, onActivated);
    observe(KEYBOARD_DOCKED, onActivated);
    observe(KEYBOARD_DEACTIVATED, onDeactivated);
    if (platform::Device::GetInstance().isAndroid())
        observe(KEYBOARD_UNDOCKED, onDeactivated);
    else
        observe(KEYBOARD_FRAME_WILL_CHANGE, onFrameChange);
    return subscription;
}

} // namespace veldrane::ApplicationKeyboardEventsHelper
