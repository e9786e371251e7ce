/*
 * Fills the common popups from the parameters they were opened with. Each controller's onLoad sets
 * the texts, adds the buttons and decides what dismissal does, using the helpers of the shared
 * base class. Clicks, Back and Return all go through closeOn, which closes the dialog and then
 * runs the action. Callbacks are optional throughout, and `onunload_func` runs at unload whichever
 * way the dialog was closed. Register ties each document name to its controller.
 */
#include "framework/ui/widgets/screens/Dialogs.h"

#include "framework/ui/documents/Documents.h"
#include "framework/ui/widgets/CommonPopups.h"
#include "framework/ui/widgets/Popup.h"
#include "framework/ui/widgets/timers/PlainTimer.h"

namespace veldrane::Dialogs {

namespace {

using Action = std::function<void()>;

// A value that is not a function is skipped, so callers hand over optional parameters without
// checking them first.
template <class... Params> void callIfGiven(const Value& function, const Params&... params) {
    if (function.isFunction())
        function(params...);
}

/// A title, some texts and a row of buttons, each of which closes the dialog.
class Dialog : public DocumentController {
protected:
    /// Hides the element when there is nothing to say.
    void showText(std::string_view id, const Value& text) const {
        // With `nolocalize` a text is shown as it stands instead of being looked up as a key. An
        // empty text still takes the other branch, whose markup is empty, so the element is hidden
        // rather than filled with an empty wrapper.
        const bool isVerbatim = param("nolocalize") && text.isText() && !text.view().empty();
        const Markup rml = isVerbatim ? markup("<val>{}</val>", text) : DisplayText::FromValue(text).toMarkup();
        setMarkup(id, rml);
        setVisible(id, !rml.empty());
    }

    // The parameter that holds the main text differs by dialog: `description` for notices and
    // messages, `content` for the two that ask a question.
    void showTitleAndText(Key textParam) const {
        showText("title", param("title") ? param("title") : Value(CommonPopups::kNoticeTitle));
        showText("description", param(textParam));
    }

    // The parameter is read now and the action keeps the function itself, so running it after
    // close() does not need the parameters again.
    Action actionOf(Key name) const {
        return [function = param(name)] { callIfGiven(function); };
    }

    // The id must be unique within the dialog, because closeOn finds the new button by it.
    void addButton(std::string_view id, const Value& label, std::string_view classes, Action action,
                   std::string_view icon = {}) {
        const Markup image = icon.empty() ? Markup() : markup("<img class='icon tiny' src='{}'/>", icon);
        append("buttons", markup("<div id='{}' class='button {}'>{}{}</div>", id, classes, image,
                                 DisplayText::FromValue(label).toMarkup()));
        closeOn(id, "click", std::move(action));
    }

    // A missing parameter and an empty text both give the fallback, so a button always has a label
    // to look up.
    Value labelOr(Key name, std::string_view fallback) const {
        return DisplayText::FromValue(param(name)).empty() ? Value(fallback) : param(name);
    }

    /// What the close button and the Back button do besides closing.
    void onDismiss(const Action& action, bool showCloseButton) {
        // The close button is wired up even while hidden; the flag decides only whether it is
        // seen. Back works in either case.
        setVisible("close", showCloseButton);
        closeOn("close", "click", action);
        closeOn("", Popup::kBackEvent, action);
    }

    void onUnload() override { callIfGiven(param("onunload_func")); }

    // close() comes before the action, so a popup that the action opens is requested after this
    // one has been told to close. An empty action is allowed and leaves a plain close.
    void closeOn(std::string_view id, std::string_view event, Action action) {
        on(id, event, [this, action = std::move(action)] {
            close();
            if (action)
                action();
        });
    }
};

class NoticeDialog final : public Dialog {
    void onLoad() override {
        showTitleAndText("description");
        // `ok_func` wins over `callback` when both are given. With neither, the button just closes
        // the notice.
        const Action ok = actionOf(param("ok_func") ? "ok_func" : "callback");
        addButton("ok", labelOr("ok_txt", "btn_ok"), "primary", ok);
        // A notice has one answer, which Return gives as its button does.
        closeOn("", Popup::kReturnEvent, ok);
        // The empty action means that Back and the close button dismiss the notice without running
        // the OK callback.
        onDismiss({}, param("show_close_btn").truthy());
        showText("description_2", param("sub_description"));
        // The countdown only displays time here: no end callback is passed, so reaching zero does
        // not close the notice through this code. The timer is cleaned up when the dialog closes.
        if (const auto seconds = param("countdown_time").optionalNumber()) {
            show("countdown");
            _countdown = make<PlainTimer>(find("countdown"), *seconds);
            onClose([this] { _countdown->cleanup(); });
        }
    }

    Ref<PlainTimer> _countdown;
};

class MessageDialog final : public Dialog {
    void onLoad() override {
        showTitleAndText("description");
        showText("description_2", param("description_2"));
        // Without any buttons the dialog gets a single OK button, so it can still be answered.
        const Value buttons = param("buttons").empty() ? Value::list({{{"text", "btn_ok"}}}) : param("buttons");
        const Value callback = param("callback");
        // A button runs its own callback first and then the shared one with its zero-based
        // position. The second of two buttons has the id `button_1` and passes 1.
        for (std::size_t index = 0; index < buttons.size(); ++index) {
            const Value button = buttons.at(index);
            addButton(
                formatText("button_%d", index), button["text"_k], button["class"_k].text(),
                [=] {
                    callIfGiven(button["callback"_k]);
                    callIfGiven(callback, index);
                },
                button["icon"_k].text());
        }
        // The shared callback hears of a dismissal only when `overrideCloseButton` is set, and
        // then receives kCloseButton in place of an index. Otherwise the value stays empty and
        // callIfGiven skips it.
        const Value closeCallback = param("overrideCloseButton") ? callback : Value();
        onDismiss([closeCallback] { callIfGiven(closeCallback, CommonPopups::kCloseButton); }, true);
    }
};

class ConfirmDialog final : public Dialog {
public:
    // The class sets the look of the OK button and comes from Register: `primary` for a
    // confirmation, `danger` for a warning. Any `ok_btn_class` is added after it.
    explicit ConfirmDialog(std::string_view okClass) : _okClass(okClass) {}

private:
    void onLoad() override {
        showTitleAndText("content");
        const std::string image = param("image").text();
        if (!image.empty())
            setImage("image", image);
        setVisible("image", !image.empty());
        // Either flag is enough to leave the cancel button out.
        if (!param("no_cancel_button") && !param("hide_cancel")) {
            addButton("cancel", labelOr("cancel_title", "btn_cancel"), "quiet " + param("cancel_btn_class").text(),
                      actionOf("cancel_func"));
        }
        addButton("ok", labelOr("ok_title", "btn_ok"), _okClass + " " + param("ok_btn_class").text(),
                  actionOf("ok_func"));
        // Back counts as cancelling and runs `cancel_func` even when there is no cancel button.
        onDismiss(actionOf("cancel_func"), false);
    }

    std::string _okClass;
};

class YesNoDialog final : public Dialog {
    void onLoad() override {
        showTitleAndText("content");
        // Passing an empty value hides the second description unless `show_confirm_desc` asks for
        // it.
        showText("description_2", param("show_confirm_desc") ? param("confirm_desc") : Value());
        setClass("description_2", "red_text", param("turn_red").integer() == 1);
        addButton("no", "btn_no", "quiet", actionOf("no_func"));
        addButton("yes", "btn_yes", "primary", actionOf("yes_func"));
        onDismiss(actionOf("no_func"), false);

        // Starting from the initial amount keeps a first notification with that same amount from
        // redrawing the text.
        _amount = param("initial_value").optionalNumber();
        if (param("realtime_update").isFunction()) {
            observe(CommonPopups::kRealtimeUpdateNotification,
                    [this](const Notification& change) { showAmount(change.userInfo["amount"_k].optionalNumber()); });
        }
    }

    // The exchange stores the new amount and compares the previous one with it. With 5 stored,
    // another 5 changes nothing, while 7 is stored and the text rebuilt. A notification without an
    // amount leaves the stored one alone. The call to `realtime_update` needs no check, since the
    // observer exists only when that is a function.
    void showAmount(std::optional<double> amount) {
        if (amount && std::exchange(_amount, amount) != amount)
            showText("description", param("realtime_update")(*amount));
    }

    std::optional<double> _amount;
};

} // namespace

// Arguments after the document name go to the controller's constructor, which is how one class
// serves both the confirmation and the warning.
void Register() {
    Documents::Register<NoticeDialog>(CommonPopups::kOkPopup);
    Documents::Register<NoticeDialog>(CommonPopups::kErrorPopup);
    Documents::Register<MessageDialog>(CommonPopups::kMessagePopup);
    Documents::Register<ConfirmDialog>(CommonPopups::kConfirmPopup, "primary");
    Documents::Register<ConfirmDialog>(CommonPopups::kWarningPopup, "danger");
    Documents::Register<YesNoDialog>(CommonPopups::kYesNoPopup);
}

} // namespace veldrane::Dialogs
