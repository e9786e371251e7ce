/*
 * Runs the input row that sits above the keyboard. onLoad sets up the field from the parameters,
 * connects typing and the buttons, and publishes functions through which the opener can change the
 * text, limit and options while the row is up. Confirming hands the text to `done` and leaves the
 * row open; cancelling or the published `hideKeyboard` closes it. Unloading hides the keyboard and
 * then calls `didHideKeyboard`.
 */
#include "framework/ui/widgets/screens/KeyboardInputRow.h"

#include "base/Numbers.h"
#include "framework/ui/widgets/keyboard/PresetKeyboard.h"

namespace veldrane {

using PresetKeyboard::kInputId;

void KeyboardInputRow::onLoad() {
    setAttribute(kInputId, "keyboard-type", param("keyboard_type"));
    setAttribute(kInputId, "returnkey-type", param("return_key"));
    on(kInputId, "textinput", [this](rml::Event& event) { filterInput(event); });
    // The end of editing confirms just as the button does, so `done` can be called more than once
    // for one row.
    on(kInputId, "textinput-willfinish-editing", [this] { confirm(); });
    onClick("kb_done", [this] { confirm(); });
    onClick("kb_cancel", [this] {
        if (const Value cancel = param("cancel"))
            cancel();
        close();
    });
    publishInterface();
}

void KeyboardInputRow::onUnload() {
    hideKeyboard();
    if (const Value didHideKeyboard = param("didHideKeyboard"))
        didHideKeyboard();
}

void KeyboardInputRow::publishInterface() {
    const auto replaceText = [this](const std::string& text) { setValue(kInputId, text); };
    publish("setText", replaceText);
    publish("updateInputText", replaceText);
    publish("getText", [this] { return getValue(kInputId); });
    publish("setMaxLength", [this](double maximum) { setMaximum(maximum); });
    publish("setButtonText", [this](const std::string& text) { setText("kb_done", text); });
    publish("initOptions", [this](Value options, Value click, Value format) { showOptions(options, click, format); });
    publish("hideKeyboard", [this] {
        hideKeyboard();
        close();
    });
}

// For digits the maximum is the largest number, and its length becomes the limit: 250 is written
// as "250" and allows 3 characters, so 999 still fits. For text, and for zero or less, the value
// is passed on as it is.
void KeyboardInputRow::setMaximum(double maximum) const {
    const bool countsDigits = _takes == Takes::Digits && maximum > 0;
    setAttribute(kInputId, "maxlength", countsDigits ? Value(formatText("%.0f", maximum).size()) : Value(maximum));
}

// Replaces the earlier options, and an empty list hides their container. The formatter affects
// only the label; the click handler receives the option itself.
void KeyboardInputRow::showOptions(const Value& options, const Value& onClick, const Value& onFormat) const {
    removeChildren("kb_options");
    setVisible("kb_options", !options.empty());
    for (const Value& option : options.items()) {
        const Subtree button = append("kb_options", markup("<div class='button compact quiet grow'/>"));
        button.setText("", onFormat ? onFormat(option) : option);
        if (onClick)
            button.onClick("", [onClick, option] { onClick(option); });
    }
}

// One character that is not a digit rejects the whole input, so pasting "12a" adds nothing. Empty
// data counts as digits, and an event that carries `return_key_type` is let through so that the
// return key still works.
void KeyboardInputRow::filterInput(rml::Event& event) const {
    const bool isDigits = event.GetParameter("data").text().find_first_not_of("0123456789") == std::string::npos;
    if (_takes == Takes::Digits && !isDigits && !event.GetParameter("return_key_type"))
        event.StopPropagation();
}

void KeyboardInputRow::confirm() const {
    if (const Value done = param("done"))
        done(getValue(kInputId), param("done_params"));
}

// The field is looked up on each call, and nothing happens when it is not found.
void KeyboardInputRow::hideKeyboard() const {
    if (const Ref<rml::Element> input = find(kInputId))
        input->HideKeyboard();
}

} // namespace veldrane
