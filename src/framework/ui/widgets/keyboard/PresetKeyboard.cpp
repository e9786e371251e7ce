#include "framework/ui/widgets/keyboard/PresetKeyboard.h"

#include "framework/ui/documents/scripts/ScriptFunction.h"
#include "framework/ui/widgets/keyboard/KeyboardWithInput.h"

namespace veldrane::PresetKeyboard {

namespace {

struct Preset {
    Ref<KeyboardWithInput> current;
};

Ref<KeyboardWithInput>& current() {
    return Runtime::get<Preset>().current;
}

void open(std::string_view document, std::string text, Done done, std::optional<double> maximum,
          std::string_view keyboardKind) {
    if (current())
        return;
    const Value params = {
        {"done", done ? scriptFunction(std::move(done)) : Value()},
        {"cancel", Value::function(hideKeyboard)},
        {"didHideKeyboard", Value::function(deinitKeyboard)},
        {"keyboard_type", keyboardKind},
        {"return_key", "done"},
        {"return_key_value", "done"},
    };
    const auto keyboard =
        make<KeyboardWithInput>(std::string(document), params, std::string(kInputId), KeyboardType::Modal);
    current() = keyboard;
    keyboard->setText(std::move(text));
    keyboard->setMaxLength(maximum);
    keyboard->showKeyboard();
}

} // namespace

void initKeyboard(std::string text, Done done, std::optional<double> maxLength, std::string_view keyboardKind) {
    open(kTextDocument, std::move(text), std::move(done), maxLength, keyboardKind);
}

void initNumericKeyboard(std::string text, Done done, std::optional<double> largest) {
    open(kNumberDocument, std::move(text), std::move(done), largest, KeyboardType::Input::numberpad);
}

void hideKeyboard() {
    if (const Ref<KeyboardWithInput> keyboard = current())
        keyboard->hideKeyboard();
}

void deinitKeyboard() {
    if (const Ref<KeyboardWithInput> keyboard = std::exchange(current(), nullptr))
        keyboard->cleanup();
}

} // namespace veldrane::PresetKeyboard
