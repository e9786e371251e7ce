/*
 * Turns typed parameter structs into the Value maps that the popup documents receive, then opens
 * the matching document through Popup::LoadModal. Display texts go through toValue and callbacks
 * through wrap, so a document gets plain values and script functions and never sees the structs.
 */
#include "framework/ui/widgets/CommonPopups.h"

#include "framework/ui/documents/scripts/ScriptFunction.h"
#include "framework/ui/widgets/Popup.h"

namespace veldrane::CommonPopups {

namespace {

// An empty callback becomes an empty Value, so that the document is not handed a function whose
// call would throw std::bad_function_call.
template <class Signature> Value wrap(const std::function<Signature>& callback) {
    return callback ? scriptFunction(callback) : Value();
}

// Confirm and Warning share this map and differ only in the document they load, so a key changed
// here changes for both.
Value toValue(const ConfirmParams& params) {
    return {
        {"title", params.title.toValue()},
        {"content", params.content.toValue()},
        {"cancel_title", params.cancel_title.toValue()},
        {"ok_title", params.ok_title.toValue()},
        {"image", params.image},
        {"cancel_btn_class", params.cancel_btn_class},
        {"ok_btn_class", params.ok_btn_class},
        {"no_cancel_button", params.no_cancel_button},
        {"ok_func", wrap(params.ok_func)},
        {"cancel_func", wrap(params.cancel_func)},
        {"onunload_func", wrap(params.onunload_func)},
    };
}

} // namespace

Ref<rml::Document> Ok(const OkParams& params) {
    const Value values = {
        {"title", params.title.toValue()},
        {"description", params.description.toValue()},
        {"show_close_btn", params.show_close_btn},
        {"callback", wrap(params.callback)},
    };
    return Popup::LoadModal(kOkPopup, values);
}

Ref<rml::Document> Error(const ErrorParams& params) {
    const Value values = {
        {"title", params.title.toValue()},
        {"description", params.description.toValue()},
        {"sub_description", params.sub_description.toValue()},
        {"countdown_time", params.countdown_time},
        {"ok_txt", params.ok_txt.toValue()},
        {"show_close_btn", params.show_close_btn},
        {"ok_func", wrap(params.ok_func)},
        {"onunload_func", wrap(params.onunload_func)},
    };
    return Popup::LoadModal(kErrorPopup, values);
}

Ref<rml::Document> Message(const MessageParams& params) {
    // Keeps the order of params.buttons, because the message callback reports a position in it:
    // the second of two buttons is 1. Without buttons this is an empty list, not an absent value.
    Value buttons = Value::list();
    for (const Button& button : params.buttons)
        buttons.push({{"text", button.text.toValue()},
                      {"class", button.styleClass},
                      {"callback", wrap(button.callback)},
                      {"icon", button.icon}});
    // Neither nolocalize nor overrideCloseButton changes anything here; both are passed on for the
    // document to act on.
    const Value values = {
        {"title", params.title.toValue()},
        {"description", params.description.toValue()},
        {"description_2", params.description_2.toValue()},
        {"buttons", buttons},
        {"nolocalize", params.nolocalize},
        {"overrideCloseButton", params.overrideCloseButton},
        {"callback", wrap(params.callback)},
    };
    return Popup::LoadModal(kMessagePopup, values);
}

Ref<rml::Document> Confirm(const ConfirmParams& params) {
    return Popup::LoadModal(kConfirmPopup, toValue(params));
}

Ref<rml::Document> Warning(const ConfirmParams& params) {
    return Popup::LoadModal(kWarningPopup, toValue(params));
}

Ref<rml::Document> YesNo(const YesNoParams& params) {
    // Copies the function instead of capturing params, which is only a reference to the caller's
    // object and may be gone when the amount changes. The copy may be empty, but then contentFor
    // is not handed to the document below and so is never called.
    const auto contentFor = [update = params.realtime_update](double amount) { return update(amount).toValue(); };
    // turn_red and white_text are sent as the numbers 1 and 0, while show_confirm_desc stays a
    // bool.
    const Value values = {
        {"title", params.title.toValue()},
        {"content", params.content.toValue()},
        {"confirm_desc", params.confirm_desc.toValue()},
        {"turn_red", params.turn_red ? 1 : 0},
        {"show_confirm_desc", params.show_confirm_desc},
        {"white_text", params.white_text ? 1 : 0},
        {"yes_func", wrap(params.yes_func)},
        {"no_func", wrap(params.no_func)},
        {"realtime_update", params.realtime_update ? scriptFunction(contentFor) : Value()},
        {"initial_value", params.initial_value},
    };
    return Popup::LoadModal(kYesNoPopup, values);
}

} // namespace veldrane::CommonPopups
