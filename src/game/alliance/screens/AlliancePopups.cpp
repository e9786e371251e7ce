/*
 * Drives the alliance popups: a one-button message, a welcome, two prompts to find an alliance,
 * and the questions asked before leaving or removing a member. RegisterPopups ties each document
 * name to its controller, whose onLoad fills the document from the parameters it was opened with.
 * All but the welcome build on one dialog base, which supplies the text, button and dismissal
 * helpers. Choices leave through button actions, which open the alliance page, call back into the
 * opener or send a request to the server. The requests here pass no callback, so nothing in these
 * popups waits for an answer.
 */
#include "game/alliance/screens/AllianceScreens.h"

#include "framework/data/SheetConstants.h"
#include "framework/engine/Localizator.h"
#include "framework/engine/audio/AudioEngine.h"
#include "framework/engine/audio/Sounds.h"
#include "framework/net/NetController.h"
#include "framework/ui/documents/DocumentController.h"
#include "framework/ui/documents/Documents.h"
#include "framework/ui/widgets/CommonPopups.h"
#include "framework/ui/widgets/Popup.h"
#include "framework/ui/widgets/text/DisplayText.h"
#include "game/alliance/AllianceController.h"
#include "game/alliance/AllianceUtils.h"
#include "game/alliance/screens/AllianceHomeVariants.h"

namespace veldrane::AllianceScreens {

namespace {

/// A title, a text and buttons, on the shared dialog. Each button closes the popup before its action runs.
class AllianceDialog : public DocumentController {
protected:
    // Accepts either a text key or a ready value, since both pass through DisplayText. An element
    // whose text comes out empty is hidden, so an omitted title or content leaves no blank block.
    void showText(std::string_view id, const Value& text) const {
        const Markup rml = DisplayText::FromValue(text).toMarkup();
        setMarkup(id, rml);
        setVisible(id, !rml.empty());
    }

    // Buttons appear in the order of the calls. The id serves both as the element's id and as the
    // click target, so it must be unique within the dialog, and the markup has to be appended
    // before the handler is attached.
    void addButton(std::string_view id, std::string_view label, std::string_view classes,
                   std::function<void()> action = {}) {
        append("buttons", markup("<div id='{}' class='button {}'>{}</div>", id, classes, localize(label)));
        onClick(id, [this, action = std::move(action)] {
            // Closing first means that an action which opens another page or popup does so after
            // this one has been told to close.
            close();
            if (action)
                action();
        });
    }

    // Leaving by the close element or the back event runs no button action, so dismissing a
    // question counts as declining it.
    void dismissable() {
        onClick("close", [this] { close(); });
        on({}, Popup::kBackEvent, [this] { close(); });
    }
};

/// One message and one button; the sound of the alliance with it.
class OneButtonPopup final : public AllianceDialog {
    void onLoad() override {
        AudioEngine::GetInstance().playSound(Sounds::allianceCreateAlliance);
        showText("title", param("title"));
        showText("description", param("content"));
        // The callback is copied into the handler at load. The check lets the opener omit it, in
        // which case the button merely closes the popup.
        addButton("ok", "btn_ok", "primary", [confirm = param("confirm_function")] {
            if (confirm.isFunction())
                confirm();
        });
        dismissable();
    }
};

/// The greeting of a player who has just joined.
class JoinedPopup final : public DocumentController {
    void onLoad() override {
        setText("title", param("title").text());
        using namespace JoinedAlliancePopupVariant;
        setFirstMessage(*this);
        setSecondMessage(*this);
        // Visibility follows the parameter itself, whatever setSecondMessage has written into the
        // element.
        setVisible("message2", !param("message2").text().empty());
        setEmblem(*this);
        setRewardMessage(*this);
        onClick("ok", [this] { close(); });
        onClick("close", [this] { close(); });
        on({}, Popup::kBackEvent, [this] { close(); });
    }
};

/// Asks a player without an alliance to find one; the reason picks the text.
class JoinAlliancePopup final : public AllianceDialog {
    void onLoad() override {
        static constexpr std::pair<std::string_view, std::string_view> kReasons[] = {
            {"alliance_research", "alliance_joinalliance_body_alliance_research"},
            {"creature", "alliance_joinalliance_body_creature"},
        };
        // The general text stands unless a reason matches: "creature" selects the creature body,
        // while an unlisted or absent reason keeps this one.
        std::string_view body = "alliance_joinalliance_body";
        for (const auto& [reason, text] : kReasons)
            if (param("display_reason").view() == reason)
                body = text;
        showText("title", "alliance_joinalliance_title");
        showText("description", body);
        addButton("find", "alliance_joinalliance_button", "primary", [] { OpenAlliancePage(); });
        dismissable();
    }
};

/// Why a timer cannot ask for help without an alliance.
class TimerHelpPopup final : public AllianceDialog {
    void onLoad() override {
        showText("title", "alliance_timerhelp_title");
        showText("description", "alliance_timerhelp_body");
        addButton("find", "alliance_timerhelp_button", "primary", [] { OpenAlliancePage(); });
        dismissable();
    }
};

/// Asks before the player leaves. The leader may instead disband the alliance, which ends it for every member and
/// so asks once more.
class LeavePopup final : public AllianceDialog {
    void onLoad() override {
        // Read once, so the body text and the disband button agree: a leader sees cancel, leave
        // and disband, anyone else only the first two.
        const bool leads = AllianceUtils::isAllianceLeader();
        showText("title", "alliance_leave_title");
        showText("description", leads ? "alliance_leave_body_leader" : "alliance_leave_body");
        // With no action given, this button only closes the popup.
        addButton("cancel", "btn_cancel_alliance", "quiet");
        addButton("leave", "alliance_leave_confirm", "danger", [] {
            NetController::GetInstance().netRequest({.controller = "alliance", .action = "leave_alliance"});
        });
        if (leads)
            addButton("disband", "alliance_disband_button", "danger", [] {
                // The name and tag are read at the click, not at load, so the warning shows them
                // as they are then.
                const AllianceController& alliance = AllianceController::GetInstance();
                const std::string name =
                    AllianceController::genDisplayName(alliance.record()["name"_k].text(), alliance.getTag());
                // Pressing disband sends nothing by itself; the request goes out only from the
                // warning's ok_func.
                CommonPopups::Warning({.title = DisplayText("alliance_disband_title", {{"name", name}}),
                                       .content = "alliance_disband_body",
                                       .ok_title = "alliance_disband_confirm",
                                       .ok_func = [] {
                                           NetController::GetInstance().netRequest(
                                               {.controller = "alliance", .action = "disband_alliance"});
                                       }});
            });
        dismissable();
    }
};

/// Asks before a member is sent out of the alliance: `member_id` and `name` say who.
class KickPopup final : public AllianceDialog {
    void onLoad() override {
        showText("title", localize("alliance_kick_title", {{"name", param("name")}}));
        showText("description", "alliance_kick_body");
        addButton("cancel", "btn_cancel", "quiet");
        // The id is taken at load as a 64-bit value, so the handler does not need the popup's
        // parameters after it has closed.
        addButton("kick", "alliance_kick_confirm", "danger", [memberId = param("member_id").integer64()] {
            NetController::GetInstance().netRequest(
                {.controller = "alliance", .action = "kick_member", .params = {{"member_id", memberId}}});
        });
        dismissable();
    }
};

} // namespace

void RegisterPopups() {
    Documents::Register<OneButtonPopup>(kOneButtonPopup);
    Documents::Register<JoinedPopup>(kJoinedPopup);
    Documents::Register<JoinAlliancePopup>(kJoinAlliancePopup);
    Documents::Register<TimerHelpPopup>(kTimerHelpPopup);
    Documents::Register<LeavePopup>(kLeavePopup);
    Documents::Register<KickPopup>(kKickPopup);
}

} // namespace veldrane::AllianceScreens
