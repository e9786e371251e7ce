#include "framework/ui/widgets/keyboard/KeyboardWithButtons.h"

#include "base/Log.h"
#include "framework/ui/documents/UIDocument.h"
#include "framework/ui/widgets/ApplicationKeyboardEventsHelper.h"

namespace veldrane {

void KeyboardWithButtons::setOkayStatus(bool enabled) {
    if (!hasScript(control(), "setOkayStatus")) {
        _queuedOkayStatus = enabled;
        return;
    }
    _queuedOkayStatus.reset();
    callScript(control(), "setOkayStatus", enabled);
}

void KeyboardWithButtons::createControl() {
    KeyboardControl::createControl();
    if (_queuedOkayStatus)
        setOkayStatus(*_queuedOkayStatus);
}

void KeyboardWithButtons::handleKeyboard(const Notification& notification) {
    using namespace ApplicationKeyboardEventsHelper;
    if (!isForThisInput(notification)) {
        log::info("Element Id mismatch!");
    } else if (notification.name == KEYBOARD_ACTIVATED || notification.name == KEYBOARD_DOCKED) {
        createControl();
        placeAboveKeyboard();
    } else if (notification.name == KEYBOARD_DEACTIVATED) {
        hideAndDestroyControl();
    }
}

} // namespace veldrane
