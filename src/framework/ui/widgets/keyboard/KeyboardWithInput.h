#pragma once

#include "framework/ui/widgets/keyboard/KeyboardControl.h"

namespace veldrane {

/// An input row on the keyboard. Its document publishes `hideKeyboard`, and any of `setText`, `setMaxLength`,
/// `setButtonText`, `updateInputText`, `getText` and `initOptions`.
class KeyboardWithInput final : public KeyboardControl {
public:
    using KeyboardControl::KeyboardControl;

    /// These three are for the next `showKeyboard`. The button's text is localised already.
    void setText(std::string text) { _defaultText = std::move(text); }
    void setButtonText(std::string text) { _buttonText = std::move(text); }
    void setMaxLength(std::optional<double> length) { _maxLength = length; }

    void showKeyboard();
    void hideKeyboard();

    std::string getText() const;
    /// Gives whatever the document answers.
    Value updateTextField(std::string_view text);
    /// The arguments are the document's to define.
    void setOptionButtons(const Value& options, const Value& onClick, const Value& onFormat);

private:
    void handleKeyboard(const Notification& notification) override;

    std::string _defaultText;
    std::string _buttonText;
    std::optional<double> _maxLength = 0;
};

} // namespace veldrane
