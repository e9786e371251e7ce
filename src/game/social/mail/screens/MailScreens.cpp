/*
 * Ties the mail documents to controllers that turn clicks, input events and notifications into
 * calls on two shared objects, the one behind mail() and the MailCompose instance. The controllers
 * here declare no fields, so pages pass state through those objects: the home page selects a
 * mailbox or message, the letter page reads the open one back with getMessageParams(), and the
 * compose page, attachment list and keyboard bar work on the same MailCompose. The blocking popup
 * instead takes its texts and its action from parameters. Register() binds document names to all
 * of this.
 */
#include "game/social/mail/screens/MailScreens.h"

#include "framework/engine/Localizator.h"
#include "framework/ui/documents/Documents.h"
#include "framework/ui/documents/scripts/GlobalFunctions.h"
#include "framework/ui/widgets/CommonPopups.h"
#include "game/city/empire/BadgeCounts.h"
#include "game/items/icons/ItemComponents.h"
#include "game/social/mail/MailData.h"
#include "game/social/mail/MailDataUtil.h"
#include "game/social/mail/QDMail.h"
#include "game/social/mail/QDMailbox.h"
#include "game/social/mail/QELMail.h"
#include "game/social/mail/compose/MailCompose.h"
#include "game/social/mail/screens/MessagePage.h"
#include "game/world/bookmarks/Bookmark.h"
#include "platform/input/SoftKeyboard.h"

namespace veldrane::MailScreens {

namespace {

// The mailbox screen. It keeps no selection itself: handlers ask mail() at the time of the click,
// so a title or mailbox that changed since loading is picked up.
class MailHomePage final : public DocumentController {
    void onLoad() override {
        publish("getTabName", [] { return "MAIL"; });
        publish("getTopTitle", [] { return mail().getTopHomeTitle(); });
        // Back leaves an open thread for its mailbox before it leaves the screen.
        publish("onBack", [] { return mail().onBack(); });
        // The background's click puts the keyboard away through the handler that embedded pages are given too.
        const auto hideKeyboard = [] { input::SoftKeyboard::GetInstance().hide(); };
        publish("handleHidingKeyboard", hideKeyboard);
        onClick("mail_bg", hideKeyboard);
        // The elements are linked before the view opens and before a mailbox is set below, so
        // those calls find the document in place. onUnload closes first and unlinks after.
        mail().linkDocumentElements(Ref<rml::Document>(&document()));
        mail().openView();
        // Each tab string serves as both the element id and the mailbox name. The lambda copies
        // only the view, so the characters in kAllTabs must outlive the page.
        for (const std::string_view tab : MailDataUtil::kAllTabs)
            onClick(tab, [tab] { mail().setMailbox(std::string(tab)); });
        onClick("compose_button", [] { MailCompose::GetInstance().openMessage(); });
        onClick("thread_back", [] { mail().onBack(); });
        // One button toggles the bar. Hiding it also drops a running search by going back to
        // lastSource; if the bar was opened but nothing was searched, it is only hidden.
        onClick("search_button", [] {
            if (mail().isSearchShowing()) {
                mail().hideSearchBar();
                if (mail().isSearching())
                    mail().revertSearch(mail().lastSource);
            } else {
                mail().showSearchBar();
            }
        });
        onClick("search_go", [this] { mail().search(getValue("search_input")); });
        onClick("check_all", [] { mail().checkAll(); });
        onClick("mark_checked", [] { mail().markCheckedMessages(); });
        onClick("delete_checked", [] { mail().deleteCheckedMessages(); });
        onClick("clear_checks", [] { mail().clearChecks(false); });
        // The message table is refreshed only when the updated mailbox is the one on display,
        // while the tab is refreshed for every update. With mailbox 1 open, a note for mailbox 3
        // leaves the table alone. hasMailbox() comes first so that the current id is not asked for
        // when no mailbox is set.
        observe(kMailboxUpdatedNotification, [](const Notification& note) {
            if (mail().hasMailbox() && note.userInfo["mailbox_id"_k].integer() == mail().getCurrentMailboxId())
                mail().switchRefreshTableView();
            mail().refreshCurrentTab();
        });
        listenTo<BadgeCounts>([] { mail().refreshCurrentTab(); });
        on({}, "show", [] { mail().onMailboxShow(); });
        // Without mailbox_id the screen opens mailbox 1, also when only message_id is given.
        // Message ids are read as 64 bits; a message_id that is not a number is ignored and just
        // the mailbox opens.
        const Value mailboxId = param("mailbox_id");
        const int shown = mailboxId.isPresent() ? mailboxId.integer() : 1;
        // Opened for one message, the screen shows it once its mailbox is there.
        if (const Value messageId = param("message_id"); messageId.isNumber())
            mail().setMailboxAndTriggerMessageById(shown, messageId.integer64());
        else
            mail().setMailboxById(shown);
    }

    void onUnload() override {
        mail().closeView();
        mail().unlinkDocumentElements();
        mail().resetData();
    }
};

/// A letter, or a system message without a document of its own.
class MailViewPage final : public MessagePage {
    void onLoad() override {
        MessagePage::onLoad();
        // Null when no message is open. The page then keeps what the base class set up, and none
        // of the handlers below are attached.
        OpenMessage* open = mail().getMessageParams();
        if (!open)
            return;
        MailMessage& letter = open->msg;
        // An empty kind means a letter from a player. Tests on it ask whether a value is present,
        // not what it is, so a kind of 0 still counts as a system message.
        const std::optional<int> kind = mail().isMessageSystem(letter);
        setText("from", kind ? localize("ilvara_sender") : MailData::getFrom(letter, kind));
        setText("subject", MailData::getSubject(letter, kind));
        setText("body_text", kind ? MailData::getBody(letter, kind) : letter.body);
        if (!kind) {
            MailData::addCoordinationHyperLinkInBookmark(letter, true);
            mail().getAttachments(letter, find("attachments"));
            mail().getMessageBlocked(Ref<rml::Document>(&document()), false);
        }
        // A system message never reaches canReply(). Reply and block share this one condition, so
        // a sender who can't be answered can't be blocked from here either.
        const bool canAnswer = !kind && QDMail::canReply(letter.from);
        setVisible("reply_button", canAnswer);
        setVisible("block_btn", canAnswer);
        setVisible("translate_button", !kind && letter.allow_translation != 0);
        onClick("reply_button", [] { mail().replyCurrent(); });
        // Works as a toggle: a translated message goes straight back to its original text, and
        // otherwise the text changes only when the translation calls back.
        onClick("translate_button", [this] {
            if (mail().isMessageTranslated()) {
                showText(false);
                return;
            }
            mail().translateMessage(Ref<rml::Document>(&document()), guard([this] { showText(true); }));
        });
    }

    // Fetches the open message again rather than relying on the one seen at load, since a
    // translation may arrive after it is gone. Translated text is used only if translatedMsg is a
    // table; if not, the original stays and the button still offers to translate.
    void showText(bool translated) {
        const OpenMessage* open = mail().getMessageParams();
        if (!open)
            return;
        const Value other = open->translatedMsg;
        const bool useOther = translated && other.isTable();
        setText("subject", useOther ? other["subject"_k].text() : MailData::getSubject(open->msg, std::nullopt));
        setText("body_text", useOther ? other["body"_k].text() : open->msg.body);
        setLocalizedText("translate_button", useOther ? "mail_show_original" : "mail_translate");
        if (!translated)
            mail().getMessageParams()->translated = false;
    }
};

/// The letter being written.
class ComposePage final : public DocumentController {
    void onLoad() override {
        MailCompose& compose = MailCompose::GetInstance();
        publish("getTopTitle", [] { return localize("mail_compose_title"); });
        // Back asks before a letter with text is lost, and the page closes itself.
        publish("onBack", [] {
            if (MailCompose::GetInstance().onBack())
                MailCompose::GetInstance().closeMessage(true);
            return false;
        });
        onClick("send_button", [] { MailCompose::GetInstance().requestSendAudioWrap(); });
        onClick("attach_button", [] { MailCompose::GetInstance().attach(); });
        // Takes the same path as Back, so a refusal from onBack() keeps the page open here too.
        onClick("cancel_button", [] {
            if (MailCompose::GetInstance().onBack())
                MailCompose::GetInstance().closeMessage(true);
        });
        on("to_field", "textinput",
           [](rml::Event& event) { MailCompose::GetInstance().updateContactsForEvent(event); });
        on("to_field", "focus", [] { MailCompose::GetInstance().beginEditRecipient(); });
        on("to_field", "blur", [] { MailCompose::GetInstance().triggerValidation(); });
        on("body_field", "textinput", [](rml::Event& event) { MailCompose::GetInstance().checkLineCnt(event); });
        on({}, "click", [](rml::Event& event) { MailCompose::GetInstance().handleBodyClick(event); });
        // Both notifications share one handler, which passes the name on so that
        // resizeForKeyboard() can tell showing from hiding.
        for (const std::string_view name : {input::SoftKeyboard::kActivated, input::SoftKeyboard::kDeactivated})
            observe(name, [name](const Notification&) { MailCompose::GetInstance().resizeForKeyboard(name); });
        (void)compose;
    }

    // The MailCompose instance outlives this page, so it has to let go of the document here.
    void onUnload() override { MailCompose::GetInstance().releaseDocument(); }
};

/// The player's bookmarks, each of which can go with the letter.
class AttachPage final : public DocumentController {
    void onLoad() override {
        publish("getTopTitle", [] { return localize("mail_attach_title"); });
        fill();
    }

    // Rebuilds the whole list from the current bookmarks and attachments. It runs on load and
    // again after every tap, which is how a row's label follows its state; clearing first keeps
    // rows from doubling.
    void fill() {
        removeChildren("bookmark_list");
        const std::vector<Ref<Bookmark>> bookmarks = Bookmark::GetAll();
        setVisible("bookmarks_empty", bookmarks.empty());
        for (const Ref<Bookmark>& bookmark : bookmarks) {
            const Value record = bookmark->values();
            const Subtree row = append("bookmark_list", markup("<component src='row'/>"));
            row.setImage("icon", "bookmark_icon.png");
            row.setText("name", bookmark->name());
            const bool attached = MailCompose::GetInstance().isAttachedById(record["id"_k]).isPresent();
            row.setLocalizedText("detail", attached ? "mail_attached" : "mail_attach_tap");
            // The record is captured by value because the bookmark list is local to fill().
            // Whether it is attached is asked again at the tap, so the same row adds on one tap
            // and removes on the next.
            row.onClick({}, [this, record] {
                MailCompose& compose = MailCompose::GetInstance();
                if (compose.isAttachedById(record["id"_k]).isPresent())
                    compose.removeAttachment(record["id"_k]);
                else
                    compose.addAttachment(record);
                fill();
            });
        }
    }
};

/// Asks before blocking a sender; `ok_func` blocks.
class BlockNoticePopup final : public DocumentController {
    void onLoad() override {
        setText("title", param("title").text());
        setText("message", param("message").text());
        closeOnClick("close");
        closeOnClick("cancel");
        // The callback is read before the popup closes and run after, so whatever it opens or
        // changes comes once closing has been requested. Without a function in ok_func, OK merely
        // closes, as the other two buttons do.
        onClick("ok", [this] {
            const Value block = param("ok_func");
            close();
            if (block.isFunction())
                block();
        });
    }
};

/// The bar above the soft keyboard.
void fillToolbar(DocumentController& page) {
    page.onClick("prev_field", [] { MailCompose::GetInstance().prevFocus(); });
    page.onClick("next_field", [] { MailCompose::GetInstance().nextFocus(); });
    page.onClick("done_button", [] { MailCompose::GetInstance().doneButton(); });
}

} // namespace

void Register() {
    Documents::Register<MailHomePage>("mail_home.rml");
    Documents::Register<MailViewPage>("mail_view.rml");
    RegisterReportPages();
    Documents::Register<ComposePage>(MailCompose::kDocument);
    Documents::Register<AttachPage>(MailCompose::kAttachPage);
    Documents::Register<BlockNoticePopup>("block_notice_popup.rml");
    Documents::Register(MailCompose::kToolbar, fillToolbar);
    // Registered globally rather than on a page, so stepping between messages depends only on what
    // mail() has open.
    GlobalFunctions::Register("mailNextMessage", [] { mail().setNextMessage(); });
    GlobalFunctions::Register("mailPrevMessage", [] { mail().setPrevMessage(); });
}

} // namespace veldrane::MailScreens
