/*
 * Locks a container's scrolling when the keyboard shows and unlocks it when the keyboard hides,
 * for as long as the helper holds its subscription.
 */
#include "framework/ui/widgets/keyboard/ScrollFrameKeyboardHelper.h"

#include "framework/ui/documents/Subtree.h"
#include "framework/ui/widgets/ApplicationKeyboardEventsHelper.h"

namespace veldrane {

ScrollFrameKeyboardHelper::ScrollFrameKeyboardHelper(const Ref<rml::Element>& scrollFrame) {
    const Subtree frame(scrollFrame);
    // Both handlers hold their own copy of the subtree because they outlive this constructor.
    const auto onKeyboardShow = [frame](const Notification&) { frame.setProperty("", "lock-scroll", "on"); };
    const auto onKeyboardHide = [frame](const Notification&) { frame.setProperty("", "lock-scroll", "off"); };
    _subscription = ApplicationKeyboardEventsHelper::Subscribe(onKeyboardShow, onKeyboardHide);
}

} // namespace veldrane
