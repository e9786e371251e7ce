#pragma once

#include "framework/ui/widgets/text/DisplayText.h"

namespace veldrane::rml {
class Document;
}

/// The messages and confirmations that the whole game shares. Each opens as a modal and gives its document, or nothing
/// while popups are not allowed, in which case no callback follows. A popup has closed by the time that a button's
/// callback runs. The Back button counts as cancelling; closing a popup from code runs no button's callback.
///
///     CommonPopups::Confirm({.title = "leave_title", .content = {"leave_text", {{"name", name}}}, .ok_func = leave});
namespace veldrane::CommonPopups {

using Callback = std::function<void()>;

inline constexpr std::string_view kOkPopup = "ok_popup.rml";
inline constexpr std::string_view kErrorPopup = "error_popup.rml";
inline constexpr std::string_view kMessagePopup = "msg_popup.rml";
inline constexpr std::string_view kConfirmPopup = "confirm_popup.rml";
inline constexpr std::string_view kWarningPopup = "confirm_popup_warning.rml";
inline constexpr std::string_view kYesNoPopup = "confirm_popup2.rml";
inline constexpr std::string_view kNoticeTitle = "popup_title_notice";

struct OkParams {
    DisplayText title = kNoticeTitle;
    DisplayText description;
    bool show_close_btn = false;
    Callback callback;
};
/// "ok_popup.rml"
Ref<rml::Document> Ok(const OkParams& params);

struct ErrorParams {
    DisplayText title = kNoticeTitle;
    DisplayText description;
    /// A further line, followed by a countdown from that many seconds.
    DisplayText sub_description;
    std::optional<double> countdown_time;
    DisplayText ok_txt;
    bool show_close_btn = false;
    Callback ok_func;
    /// Runs however the popup closes.
    Callback onunload_func;
};
/// "error_popup.rml"
Ref<rml::Document> Error(const ErrorParams& params);

struct Button {
    DisplayText text;
    /// Such as "gold_btn", or "cancel" for the one that dismisses.
    std::string styleClass;
    Callback callback;
    /// An image before the text; none when empty.
    std::string icon;
};

/// What the callback of a message gets for the close button.
inline constexpr int kCloseButton = -1;

struct MessageParams {
    DisplayText title;
    DisplayText description;
    DisplayText description_2;
    /// Without any there is one that says OK.
    std::vector<Button> buttons;
    /// The title and the descriptions are finished texts, never keys.
    bool nolocalize = false;
    /// The callback also hears of the close button, and of the Back button, as `kCloseButton`.
    bool overrideCloseButton = false;
    /// Gets the pressed button's position, counted from 0.
    std::function<void(int index)> callback;
};
/// "msg_popup.rml"
Ref<rml::Document> Message(const MessageParams& params);

struct ConfirmParams {
    DisplayText title;
    DisplayText content;
    DisplayText cancel_title;
    DisplayText ok_title;
    /// Shown above the content when given.
    std::string image;
    /// "hide" hides the button.
    std::string cancel_btn_class;
    std::string ok_btn_class;
    bool no_cancel_button = false;
    Callback ok_func;
    Callback cancel_func;
    /// Runs however the popup closes.
    Callback onunload_func;
};
/// "confirm_popup.rml"
Ref<rml::Document> Confirm(const ConfirmParams& params);
/// "confirm_popup_warning.rml": the same, for what cannot be undone.
Ref<rml::Document> Warning(const ConfirmParams& params);

/// Posting this with a new "amount" rewrites the content of the yes/no popups that have a `realtime_update`.
inline constexpr std::string_view kRealtimeUpdateNotification = "favor_cost_realtime_update";

struct YesNoParams {
    DisplayText title;
    DisplayText content;
    /// A note below the content.
    DisplayText confirm_desc;
    bool turn_red = false;
    bool show_confirm_desc = false;
    /// Asks for the content in white, where the popup's style would tint it.
    bool white_text = false;
    Callback yes_func;
    Callback no_func;
    /// Gives the content for an amount; `initial_value` is the amount that `content` speaks of.
    std::function<DisplayText(double amount)> realtime_update;
    std::optional<double> initial_value;
};
/// "confirm_popup2.rml"
Ref<rml::Document> YesNo(const YesNoParams& params);

} // namespace veldrane::CommonPopups
