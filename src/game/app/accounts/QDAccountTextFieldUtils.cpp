/*
 * Serves the text fields of the account forms through free functions that the forms call with
 * their document. Placeholders are elements of their own, tied to their fields by a table of ids.
 * The keyboard part measures the form's frames, finds the one around the input focus and moves the
 * whole document up by its `top` property. The form's `focus_index` is the only state kept between
 * calls; it stops a second slide for the same frame.
 */
#include "game/app/accounts/QDAccountTextFieldUtils.h"

#include "base/Log.h"
#include "platform/gfx/Window.h"
#include "platform/rml/Context.h"
#include "platform/rml/Document.h"
#include "platform/rml/Event.h"

#include <fmt/core.h>

#include <string_view>
#include <utility>

namespace veldrane::QDAccountTextFieldUtils {
namespace {

constexpr std::pair<std::string_view, std::string_view> placeholder_elem_ids[] = {
    {"email", "qdaccount_email_placeholder"},
    {"password", "qdaccount_password_placeholder"},
    {"confirm_password", "qdaccount_confirm_password_placeholder"},
};
constexpr std::string_view kPlaceholderColour = "grey";

// A form element with its margin included. An element at 300 with a height of 80 and a spacing of
// 24 gets the offset 276 and the bottom 404.
struct Frame {
    Ref<rml::Element> element;
    double offset = 0;
    double bottom = 0;
};

/// Nothing, with the log line, when an element is missing.
std::optional<std::vector<Frame>> measureFrames(rml::Document& document, const KeyboardForm& form) {
    std::vector<Frame> frames;
    for (const std::string& id : form.keyboard_focus_list) {
        const Ref<rml::Element> element = document.GetElementById(id);
        // One missing id gives up the whole measurement, since `focus_index` and the loops below
        // rely on the frames matching the list place by place.
        if (!element) {
            log::error("### handleKeyboardSizing() - unable to find element: %s", id);
            return std::nullopt;
        }
        const double offset = element->GetAbsoluteTop() - form.keyboard_spacing;
        const double height = element->GetClientHeight() + 2 * form.keyboard_spacing;
        frames.push_back({element, offset, offset + height});
    }
    return frames;
}

/// The frame that holds the input focus, counted from 0.
std::optional<std::size_t> focusedFrame(const rml::Document& document, const std::vector<Frame>& frames) {
    const rml::Context* context = document.context();
    // The focus may sit on an input deep inside a frame, so the search climbs from it through its
    // parents until one of them is a frame.
    for (Ref<rml::Element> at = context ? context->GetFocusElement() : nullptr; at; at = at->GetParentNode()) {
        for (std::size_t i = 0; i < frames.size(); ++i)
            if (frames[i].element == at)
                return i;
    }
    return std::nullopt;
}

} // namespace

void setPlaceholders(rml::Document* document) {
    if (!document)
        return;
    // A placeholder that the document lacks is passed over, so a form may have only some of these
    // fields.
    for (const auto& [field, placeholder] : placeholder_elem_ids)
        if (const Ref<rml::Element> element = document->GetElementById(placeholder))
            element->SetProperty("color", kPlaceholderColour);
}

void handleTextInput(rml::Document* document, const rml::Event& event) {
    const Ref<rml::Element> target = event.GetTargetElement();
    if (!document || !target)
        return;
    for (const auto& [field, placeholder] : placeholder_elem_ids) {
        if (target->GetId() != field)
            continue;
        if (const Ref<rml::Element> element = document->GetElementById(placeholder))
            element->SetProperty("display", "none");
    }
}

void handleOnClickText(const rml::Event& event) {
    const Ref<rml::Element> element = event.GetTargetElement();
    const Ref<rml::Element> parent = element ? element->GetParentNode() : nullptr;
    if (parent)
        parent->DispatchEvent(event.GetType(), event.GetParameters());
}

void ApplyKeyboardFocusOffset(rml::Document* document, KeyboardForm* form, bool keyboardActive) {
    if (!document || !form || form->keyboard_focus_list.empty()) {
        log::error("### ApplyKeyboardFocusOffset() invalid doc");
        return;
    }
    // Forgetting the frame lets the same field slide into view again when the keyboard comes back.
    if (!keyboardActive) {
        document->SetProperty("top", "0px");
        form->focus_index = -1;
        return;
    }
    const auto frames = measureFrames(*document, *form);
    if (!frames)
        return;
    const auto focused = focusedFrame(*document, *frames);
    if (!focused) {
        log::error("### handleKeyboardSizing() - unable to find focus element");
        return;
    }
    const gfx::Window& window = gfx::Window::GetInstance();
    const double screenHeight = window.getFrame().size.h * window.getContentScale();
    const double keyboardHeight = document->GetKeyboardHeight();
    // A height of 0 leaves `focus_index` untouched, so a later call can still slide for this frame
    // once the keyboard has a height.
    if (keyboardHeight == 0 || static_cast<int>(*focused) == form->focus_index)
        return;
    form->focus_index = static_cast<int>(*focused);

    // The distance by which the frame reaches below the keyboard's upper edge. With a screen of
    // 2000, a keyboard of 800 and a bottom of 1500, it is 800 - 500 = 300.
    double slide = keyboardHeight - (screenHeight - (*frames)[*focused].bottom);
    // The frames below come into view with it where they fit, so the form does not move again for each field.
    double room = (*frames)[*focused].offset - form->keyboard_spacing;
    // `room` is how far the focused frame may still rise. If it is 400 and the next frame ends 150
    // lower, the slide grows from 300 to 450 and 250 remain; a further frame that needs 260 ends
    // the loop.
    for (std::size_t i = *focused + 1; i < frames->size(); ++i) {
        const double extra = (*frames)[i].bottom - (*frames)[i - 1].bottom;
        if (extra > room)
            break;
        slide += extra;
        room -= extra;
    }
    // Zero or less means that the frames counted here already end above the keyboard, and `top` is
    // left alone.
    if (slide > 0)
        document->SetProperty("top", fmt::format("{}px", -slide));
}

} // namespace veldrane::QDAccountTextFieldUtils
