#include "framework/ui/widgets/keyboard/KeyboardWithInput.h"

#include "framework/ui/documents/UIDocument.h"
#include "framework/ui/widgets/ApplicationKeyboardEventsHelper.h"

namespace veldrane {

void KeyboardWithInput::showKeyboard() {
    createControl();
    callScript(control(), "setText", _defaultText, true);
    callScript(control(), "setMaxLength", _maxLength);
    if (!_buttonText.empty())
        callScript(control(), "setButtonText", _buttonText);
    if (const Ref<rml::Element> field = input()) {
        field->Focus();
        field->Click();
    }
}

void KeyboardWithInput::hideKeyboard() {
    callScript(Ref(control()), "hideKeyboard");
}

std::string KeyboardWithInput::getText() const {
    return hasScript(control(), "getText") ? callScript(control(), "getText").text() : _defaultText;
}

Value KeyboardWithInput::updateTextField(std::string_view text) {
    return callScript(control(), "updateInputText", text);
}

void KeyboardWithInput::setOptionButtons(const Value& options, const Value& onClick, const Value& onFormat) {
    callScript(control(), "initOptions", options, onClick, onFormat);
}

void KeyboardWithInput::handleKeyboard(const Notification& notification) {
    using namespace ApplicationKeyboardEventsHelper;
    if (!isForThisInput(notification) || notification.name == KEYBOARD_UNDOCKED)
        return;
    if (notification.name == KEYBOARD_DEACTIVATED)
        return hideAndDestroyControl();
    placeAboveKeyboard();
    // The platform moves its own text field on "resize".
    if (const Ref<rml::Element> field = input())
        field->DispatchEvent("resize");
}

} // namespace veldrane
