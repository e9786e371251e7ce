/*
 * Carries out what the player can do with a mail from the list or the open page: save or unsave
 * it, block its sender, collect a bookmark, reply, delete and translate. Saving changes the local
 * "saved" mailbox as soon as the request is sent, without waiting for an answer. Blocking and
 * translating write their results only when a reply comes, and by then another message may be
 * open. Those replies therefore go through GetInstance() and compare the message id they were sent
 * for with the one now in _reader. Bookmark claims are tracked in claimingBookmarkSet until they
 * finish or fail.
 */
#include "game/social/mail/MailData.h"

#include "base/Json.h"
#include "base/Log.h"
#include "framework/core/format/TimeFormatter.h"
#include "framework/engine/LanguageMapping.h"
#include "framework/engine/Localizator.h"
#include "framework/engine/audio/AudioEngine.h"
#include "framework/engine/audio/Sounds.h"
#include "framework/net/NetController.h"
#include "framework/scene/SceneManager.h"
#include "framework/scene/navigation/DocumentStack.h"
#include "framework/scene/navigation/UINavScene.h"
#include "framework/settings/GameSettings.h"
#include "framework/ui/widgets/CommonPopups.h"
#include "framework/ui/widgets/Popup.h"
#include "framework/ui/widgets/Toasts.h"
#include "game/city/Empire.h"
#include "game/social/chat/Advisor.h"
#include "game/social/chat/ChatController.h"
#include "game/social/chat/ProfileImages.h"
#include "game/social/mail/MailDataVariant.h"
#include "game/social/mail/QDMail.h"
#include "game/social/mail/QDMailbox.h"
#include "game/social/mail/QELMail.h"
#include "game/social/mail/compose/MailCompose.h"
#include "game/social/mail/view/MailTableView.h"
#include "game/world/WorldCoordinates.h"
#include "game/world/WorldUtils.h"
#include "game/world/bookmarks/Bookmark.h"
#include "platform/input/Input.h"
#include "platform/rml/Document.h"

#include <fmt/core.h>
#include <span>

namespace veldrane {

namespace {

void cancelTouches() {
    input::Input::GetInstance().cancelCursors();
}

} // namespace

// Saved copies.

bool MailData::isMessageSaved(const MailMessage& shown) const {
    if (!mailbox)
        return false;
    // Whatever is shown in the saved mailbox is saved by definition; from other mailboxes the copy
    // has to be looked up in the saved one.
    if (mailbox->name == "saved")
        return true;
    QDMailbox* saved = QELMail::mail() ? QELMail::mail()->getMailbox("saved") : nullptr;
    return saved && saved->containsMessage(shown);
}

// Same rule as isMessageSaved, but for a whole thread; containsThread decides what counts as a
// match.
bool MailData::isThreadSaved(const QDThread& shown) const {
    if (!mailbox)
        return false;
    if (mailbox->name == "saved")
        return true;
    QDMailbox* saved = QELMail::mail() ? QELMail::mail()->getMailbox("saved") : nullptr;
    return saved && saved->containsThread(shown);
}

// Global messages are told apart by id alone: an id equal to globalMessageIDOffset() or above is
// global. In the saved mailbox the answer is false whatever the id, so the save icon stays
// available there.
bool MailData::isMessageGlobal(const MailMessage& shown) const {
    if (!mailbox || mailbox->name == "saved")
        return false;
    return shown.message_id >= QDMail::globalMessageIDOffset();
}

bool MailData::isCurrentMessageSaved() const {
    return _reader.message && isMessageSaved(_reader.message->msg);
}

bool MailData::isCurrentMessageGlobal() const {
    return _reader.message && isMessageGlobal(_reader.message->msg);
}

// Works on a list cell or a page alike, since both elements are looked up by id under the given
// parent.
void MailData::setMessageSavedIcon(const Ref<rml::Element>& parent, std::string_view name, bool saved, bool global) {
    if (!parent)
        return;
    if (const Ref<rml::Element> frame = parent->GetElementById("saved_frame")) {
        // A global message hides the whole frame, so the icon inside needs no update.
        if (global) {
            frame->AddClass("hide");
            return;
        }
        // The element may have been hidden for a global message earlier, so the class has to be
        // taken off again.
        frame->RemoveClass("hide");
    }
    const Ref<rml::Element> star = parent->GetElementById(name);
    if (!star) {
        log::warning("Cannot find save icon in document!");
        return;
    }
    star->SetAttribute("src", saved ? "email_saveds_icon.png" : "email_saved_disabled_icon.png");
}

// Handles the save icon of one list row. With a thread open the rows are messages, otherwise each
// row is a thread, and the toggle matches that.
void MailData::toggleSavedByIndex(int number) {
    const bool inSaved = currentSource && *currentSource == "saved";
    showWaitingMessage(_rows.shownCell(number));
    // Unsaving inside the saved list takes rows away, and ticks are kept by row number, so they
    // are dropped before the rows shift.
    if (inSaved && footerOn)
        clearChecks(false);
    bool saved = false;
    if (thread) {
        // inSaved doubles as the refresh flag: only in the saved list does the toggle change which
        // rows exist.
        if (const std::optional<MailMessage> shown = getMessageByIndex(number))
            saved = toggleMessageSaved(*shown, inSaved, false);
    } else if (const std::optional<QDThread> shown = getThreadByIndex(number)) {
        saved = toggleThreadSaved(*shown, inSaved);
    }
    _rows.forget(number);
    // Outside the saved list the row stays where it is and only its icon changes. In the saved
    // list the toggle has already reloaded the table.
    if (!inSaved)
        if (const Ref<rml::Element> cell = _rows.shownCell(number))
            setMessageSavedIcon(cell, "saved", saved, false);
}

// Returns the new state: true if the thread is now saved, false if it was unsaved or there is no
// saved mailbox. The local store is changed without waiting for the server.
bool MailData::toggleThreadSaved(const QDThread& shown, bool refresh) {
    QDMailbox* saved = QELMail::mail() ? QELMail::mail()->getMailbox("saved") : nullptr;
    if (!saved)
        return false;
    // The whole thread goes in one request, so a thread of three messages sends one list of three
    // ids.
    Value ids = Value::list();
    for (const std::int64_t id : shown.getMessageIds())
        ids.push(id);
    if (isThreadSaved(shown)) {
        NetController::GetInstance().netRequest({.controller = "email",
                                                 .action = "archive_messages",
                                                 .params = {{"message_ids", ids}, {"mailbox_id", saved->id}},
                                                 ._noqueue = true});
        // The server removes the messages by id; the local saved mailbox has to be brought in line
        // one message at a time before sync().
        for (const MailMessage& copy : shown.messages)
            saved->removeMessage(copy);
        saved->sync();
        hideWaitingMessage();
        if (refresh)
            reloadTableView(false);
        return false;
    }
    NetController::GetInstance().netRequest(
        {.controller = "email",
         .action = "copy_messages",
         .params = {{"message_ids", ids}, {"current_mailbox_id", mailbox->id}, {"addl_mailbox_id", saved->id}},
         ._noqueue = true});
    // Each message is taken by value so that marking the saved copy as read leaves the original's
    // unread state alone.
    for (MailMessage copy : shown.messages) {
        copy.is_read = 1;
        saved->addMessage(copy, true);
    }
    saved->sync();
    hideWaitingMessage();
    if (refresh)
        reloadTableView(false);
    return true;
}

// Brings the open thread and the list in line after a save or unsave. inDetail means the message
// page is open, in which case the table behind it is not reloaded here.
void MailData::refreshAfterSaving(bool inDetail) {
    if (thread && mailbox) {
        // The open thread is a snapshot, so it is fetched again by id to pick up the change. An
        // empty result means its last message has left the mailbox.
        thread = mailbox->getThreadById(thread->id);
        if (!thread) {
            // With the thread gone, the list has to go back to currentSource, while the open page
            // only needs its header redrawn.
            if (inDetail)
                viewRefreshHeader();
            else
                revertThread(currentSource);
        } else {
            refreshNavHeader();
        }
    }
    if (!inDetail)
        reloadTableView(false);
}

// Returns the new state like toggleThreadSaved. refresh asks for the thread and list to be
// rebuilt, which callers in this file request only when the saved list is shown.
bool MailData::toggleMessageSaved(const MailMessage& shown, bool refresh, bool inDetail) {
    QDMailbox* saved = QELMail::mail() ? QELMail::mail()->getMailbox("saved") : nullptr;
    if (!saved) {
        log::error("No Saved Mailbox!");
        return false;
    }
    if (isMessageSaved(shown)) {
        if (inDetail && currentSource && *currentSource == "saved")
            moveAwayFromOpenMessage();
        NetController::GetInstance().netRequest(
            {.controller = "email",
             .action = "archive_message",
             .params = {{"message_id", shown.message_id}, {"mailbox_id", saved->id}},
             ._noqueue = true});
        const std::size_t left = saved->removeMessage(shown);
        saved->sync();
        hideWaitingMessage(true);
        // Without a refresh, a thread viewed in the saved mailbox is still closed once
        // removeMessage returns 1 or 0; with 2 or more it stays open.
        if (refresh)
            refreshAfterSaving(inDetail);
        else if (thread && left <= 1 && mailbox == saved)
            revertThread(currentSource);
        return false;
    }
    // isMessageSaved answers false when no mailbox is set, so this branch can run without one;
    // current_mailbox_id is then sent as 0.
    NetController::GetInstance().netRequest({.controller = "email",
                                             .action = "copy_message",
                                             .params = {{"message_id", shown.message_id},
                                                        {"current_mailbox_id", mailbox ? mailbox->id : 0},
                                                        {"addl_mailbox_id", saved->id}},
                                             ._noqueue = true});
    // The saved copy is stored as read, while the message passed in keeps its own state.
    MailMessage copy = shown;
    copy.is_read = 1;
    saved->addMessage(copy, true);
    saved->sync();
    hideWaitingMessage(true);
    if (refresh)
        refreshAfterSaving(inDetail);
    return true;
}

// Returns whether the open message is saved afterwards, so the page can set its icon. false also
// covers the case of no open message.
bool MailData::toggleCurrentMessageSaved(bool inDetail) {
    if (!_reader.message) {
        log::info("No Message");
        return false;
    }
    const bool saved = toggleMessageSaved(_reader.message->msg, currentSource && *currentSource == "saved", inDetail);
    // The list is reloaded whatever the toggle did, because with inDetail set refreshAfterSaving
    // leaves the table alone.
    reloadTableView(false);
    return saved;
}

// Blocking.

void MailData::blockCurrent() {
    if (!_reader.message)
        return;
    // The trimmed sender name is used both for the comparison with the player's own empire and for
    // the block itself, so the two cannot differ.
    const std::string name = trimFrom(_reader.message->from);
    const Ref<Empire> empire = Empire::current();
    if (empire && empire->getName() == name) {
        CommonPopups::Error({.title = "mailcompose_blocked_title", .description = "mailview_cannot_block_self"});
        return;
    }
    if (!_reader.message->blocked) {
        // The id and the name are copied into the popup's handlers, because the player may open
        // another message before confirming or before the block completes.
        const std::int64_t messageId = _reader.message->msg.message_id;
        Popup::LoadModal("block_notice_popup.rml",
                         {{"title", localize("blockmessage_title")},
                          {"message", localize("blockmessage_top") + ". " + localize("blockmessage_bottom")},
                          {"ok_func", Value::function([name, messageId] {
                               ChatController::GetInstance().addBlockedUser(name, [messageId] {
                                   MailData& self = GetInstance();
                                   // The block itself has gone through by now; only the page
                                   // update is skipped if another message is open, since the flags
                                   // belong to the one that was blocked.
                                   if (!self.reader().message || self.reader().message->msg.message_id != messageId)
                                       return;
                                   self.reader().message->blocked = true;
                                   self.reader().message->is_blocking = true;
                                   self.setCurrentMessageBlocked(self.getMessagePopup(), true);
                               });
                           })}});
        return;
    }
    // blocked can be true while is_blocking is false, for instance after a forced
    // getMessageBlocked, so the explanation depends on the second flag.
    const char* description = _reader.message->is_blocking ? "mailview_blockmessage" : "mailview_blockedmessage";
    CommonPopups::Error(
        {.title = "blockmessage_already_blocked_title", .description = DisplayText(description, {{"name", name}})});
}

// Sets the button only; the flags in _reader are up to the caller. A missing document or button is
// accepted, as not every page has to carry one.
void MailData::setCurrentMessageBlocked(const Ref<rml::Document>& document, bool blocked) {
    const Ref<rml::Element> button = document ? document->GetElementById("block_btn") : nullptr;
    if (!button)
        return;
    if (blocked) {
        // The handler is removed as well as the button dimmed, since opacity alone would leave it
        // clickable.
        button->UnbindEvent("click");
        button->SetProperty("opacity", 0.5);
        return;
    }
    button->BindEvent("click", [](rml::Event&) { GetInstance().blockCurrent(); });
    button->SetProperty("opacity", 1.0);
}

// Finds out whether mail between the player and the sender is blocked. With forced the answer is
// taken as yes, no request is sent and is_blocking keeps its value.
void MailData::getMessageBlocked(const Ref<rml::Document>& document, bool forced) {
    if (!_reader.message)
        return;
    if (forced) {
        _reader.message->blocked = true;
        setCurrentMessageBlocked(document, true);
        return;
    }
    // The request must not keep the page alive, so it holds a weak reference and locks it when the
    // answer comes.
    const Weak<rml::Document> owner(document);
    const std::int64_t messageId = _reader.message->msg.message_id;
    NetController::GetInstance().netRequest({
        .controller = "block",
        .action = "is_blocked",
        .params = {{"blocked_empire_name", _reader.message->from}, {"silence_type", "email"}},
        .callback =
            [owner, messageId](const Value& answer) {
                MailData& self = GetInstance();
                const Ref<rml::Document> page = owner.lock();
                // An answer for a closed page or for a message no longer open is dropped;
                // otherwise it would set the wrong message's button.
                if (!page || page->IsUnloaded() || !self.reader().message ||
                    self.reader().message->msg.message_id != messageId)
                    return;
                self.reader().message->blocked = answer["blocked"_k].truthy();
                self.reader().message->is_blocking = answer["is_blocking"_k].truthy();
                self.setCurrentMessageBlocked(page, self.reader().message->blocked);
            },
        ._noqueue = true,
    });
}

// Bookmarks, reply, deletion and translation.

void MailData::saveBookmark(int which) {
    if (!_reader.message)
        return;
    const Value attachment = _reader.message->msg.attachments.at(static_cast<std::size_t>(which));
    // A claim is the message id plus the attachment index, so two bookmarks in one mail can be
    // collected independently.
    const std::pair<std::int64_t, int> claim{_reader.message->msg.message_id, which};
    if (!attachment.isPresent() || claimingBookmarkSet.contains(claim))
        return;
    // Entered before the request goes out, so a second tap returns above while the first is still
    // under way.
    claimingBookmarkSet.insert(claim);
    cancelTouches();
    const Value payload = attachment["payload"_k];
    std::set<std::string> categories;
    // Only the exact values 1, 2 and 4 choose a category. Any other value, such as 3 or 0, leaves
    // the set empty and the bookmark is still created without one.
    switch (payload["categories"_k].integer()) {
    case 1: categories.insert(std::string(Bookmark::FAVORITE)); break;
    case 2: categories.insert(std::string(Bookmark::FRIEND)); break;
    case 4: categories.insert(std::string(Bookmark::ENEMY)); break;
    default: break;
    }
    const std::optional<int> error = Bookmark::createBookmark(
        payload["name"_k].text(), payload["province_id"_k], payload["tile_id"_k], payload["chunk_id"_k], categories,
        [claim](const Value&) {
            MailData& self = GetInstance();
            Toasts::pushToast("toasts_bookmark_created_title", localize("toasts_bookmark_created_content"),
                              "bookmark_icon.png");
            // The claim is released whether or not the mail is still open; only the button below
            // depends on that.
            self.claimingBookmarkSet.erase(claim);
            if (const Ref<rml::Document> page = self.getMessagePopup();
                page && self.reader().message && self.reader().message->msg.message_id == claim.first)
                if (const Ref<rml::Element> button =
                        page->GetElementById(fmt::format("collect_button_{}", claim.second)))
                    button->AddClass("navigation_claimed");
        });
    // If createBookmark returns an error, the claim is released here so that the player can try
    // again.
    if (error)
        claimingBookmarkSet.erase(claim);
}

void MailData::replyCurrent() {
    if (!_reader.message)
        return;
    // The message is turned into a Value before the popup closes, so the reply does not depend on
    // _reader still holding it.
    const Value record = _reader.message->msg.toValue();
    closeMessagePopup();
    MailCompose::GetInstance().openMessage({{"message", record}});
}

// Nothing is deleted until the player confirms. The sound then plays at once, without waiting for
// the server's answer to the deletion.
void MailData::deleteCurrentConfirm() {
    CommonPopups::Confirm({.title = "email_lose_message_title", .content = "mail_delete_message", .ok_func = [] {
                               GetInstance().deleteCurrentMessage();
                               AudioEngine::GetInstance().playSound(Sounds::mailDeleteMail);
                           }});
}

// Fetches another language version of the open message and stores it beside the original in
// translatedMsg. callback runs only after the result is stored, and may be empty.
void MailData::translateMessage(const Ref<rml::Document>& document, std::function<void()> callback) {
    if (!_reader.message)
        return;
    const Weak<rml::Document> owner(document);
    const std::int64_t messageId = _reader.message->msg.message_id;
    NetRequest request{
        .controller = "email",
        .callback =
            [owner, messageId, callback = std::move(callback)](const Value& answer) {
                MailData& self = GetInstance();
                const Ref<rml::Document> page = owner.lock();
                // Same check as in getMessageBlocked: a late translation must not be attached to a
                // different message.
                if (!page || page->IsUnloaded() || !self.reader().message ||
                    self.reader().message->msg.message_id != messageId)
                    return;
                self.reader().message->translated = true;
                self.reader().message->translatedMsg = answer;
                if (callback)
                    callback();
            },
        ._noqueue = true,
    };
    // A skipped translation means the player has the original text, so a translation into the
    // system language is requested. Otherwise the message is fetched again with original_language
    // set.
    if (!_reader.message->translation_skipped) {
        request.action = "get_message";
        request.params = {{"original_language", 1},
                          {"message_id", messageId},
                          {"xlate_mask", GameSettings::GetOption("translate_bitmask"_k)}};
    } else {
        request.action = "get_translated_message";
        request.params = {{"message_id", messageId}, {"to_language", LanguageMapping::GetOsLangCode()}};
    }
    NetController::GetInstance().netRequest(std::move(request));
}

} // namespace veldrane
