#pragma once

#include "base/Ref.h"

#include <string>
#include <vector>

namespace veldrane {

namespace rml {
class Document;
class Event;
} // namespace rml

/// How the account forms handle their text fields: placeholders, taps on labels, and sliding above the keyboard.
namespace QDAccountTextFieldUtils {

/// What a form keeps for the keyboard offset.
struct KeyboardForm {
    /// The ids of the form's frames, from the top.
    std::vector<std::string> keyboard_focus_list;
    /// Kept around a frame, in pixels.
    double keyboard_spacing = 24;
    /// The frame that was last brought into view, or -1.
    int focus_index = -1;
};

void setPlaceholders(rml::Document* document);
/// Hides the placeholder of the field that took the text.
void handleTextInput(rml::Document* document, const rml::Event& event);
/// Passes a tap on a label inside a field on to the field.
void handleOnClickText(const rml::Event& event);
/// Slides the document so that the focused frame, and the frames below it that fit, stay above the keyboard.
void ApplyKeyboardFocusOffset(rml::Document* document, KeyboardForm* form, bool keyboardActive);

} // namespace QDAccountTextFieldUtils
} // namespace veldrane
