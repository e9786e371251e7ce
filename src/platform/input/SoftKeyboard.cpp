/*
 * Remembers which field holds the keyboard and announces each change through the notification
 * center.
 */
#include "platform/input/SoftKeyboard.h"

#include "platform/app/ZRNotificationCenter.h"

namespace veldrane::input {

void SoftKeyboard::show(std::string elementId) {
    _elementId = elementId;
    ZRNotificationCenter::GetInstance().post(kActivated, {{"element_id", elementId}});
}

void SoftKeyboard::hide() {
    // The field is cleared before the post, so observers already find the keyboard inactive.
    if (const std::optional<std::string> elementId = std::exchange(_elementId, std::nullopt))
        ZRNotificationCenter::GetInstance().post(kDeactivated, {{"element_id", *elementId}});
}

} // namespace veldrane::input
