/*
 * Opens mail from the list and keeps track of the open message. followThread() either puts a
 * thread of several messages into MailData, which makes the list show that thread, or opens its
 * first message; readMessage() opens the message of a row. Both reach openMessage(), which fills
 * `message`, pushes the page and marks the message read in the mailbox, on the server and in the
 * list. Stepping closes the page before it opens the next, and closing resets `message`, so each
 * step takes the row number first. Mailbox, open thread and search state live in MailData.
 */
#include "game/social/mail/MailReader.h"

#include "framework/engine/Localizator.h"
#include "framework/net/NetController.h"
#include "framework/scene/navigation/DocumentStack.h"
#include "framework/scene/navigation/UINavScene.h"
#include "game/social/mail/MailData.h"
#include "game/social/mail/QDMailbox.h"
#include "platform/input/Input.h"
#include "platform/rml/Document.h"
#include "platform/rml/Element.h"

#include <fmt/core.h>

namespace veldrane {

MailReader::MailReader(MailData& data) : _data(data) {}

void MailReader::readMessage(int number) {
    if (const std::optional<MailMessage> shown = _data.getMessageByIndex(number))
        openMessage(*shown, number);
}

void MailReader::followThread(int number) {
    closeMessagePopup();
    if (!_data.searching)
        _data.hideSearchBar();
    const std::optional<QDThread> shown = _data.getThreadByIndex(number);
    if (!shown)
        return;
    // While a thread is open, getThreadByIndex() returns that same thread, so the test of
    // _data.thread keeps it from being opened a second time. A thread of one message skips the
    // list and goes straight to its page.
    if (!_data.thread && shown->count() > 1) {
        _data.thread = shown;
        _data.lastSource = _data.currentSource;
        _data.toggleTabBar(false);
        _data.reloadTableView(true);
        _data.refreshNavHeader();
        return;
    }
    if (shown->first)
        openMessage(*shown->first, number);
}

void MailReader::revertThread(std::optional<std::string> tab) {
    _data.thread.reset();
    _data.clearChecks(false);
    _data.refreshNavHeader();
    _data.toggleTabBar(true);
    if (!tab) {
        // Without a tab, the one that followThread() noted is used, or the inbox when none was
        // noted; the note is cleared once it has served.
        tab = _data.lastSource.value_or("inbox");
        _data.lastSource.reset();
    }
    _data.setMailbox(tab);
}

void MailReader::openMessage(const MailMessage& shown, int number) {
    input::Input::GetInstance().cancelCursors();
    MailMessage opened = shown;
    const MailOpening opening = _data.openingFor(opened);
    // Set before the page is pushed, because markCurrentMessageRead() below works on it and
    // getTopTitle() and getTopRightRML() read it.
    message = OpenMessage{.from = opened.from,
                          .msg = opened,
                          .idx = number,
                          .translation_skipped = opened.original_language == opened.language};
    const std::string name = !opening.view.empty() ? fmt::format("v_{}.rml", opening.view) : opening.document;
    if (name.empty())
        return;
    const Ref<rml::Document> document = pushDocument(name, {{"message", opened.toValue()}});
    if (!document)
        return;
    viewMessageDoc = document;
    viewRefreshHeader();
    markCurrentMessageRead();
    _data.setSenderImage(document, opened);
    _data.setSenderName(document, _data.isMessageSystem(opened));
    const std::int64_t openedId = opened.message_id;
    // The listener holds the id by value and looks the reader up when it runs, so it keeps no
    // pointer to this object or to the message.
    _messageUnload = document->AddUnloadListener([openedId] {
        MailReader& self = MailData::GetInstance().reader();
        // A page that closes after the next one opened leaves that one alone.
        if (self.message && self.message->msg.message_id == openedId) {
            self.message.reset();
            self.viewMessageDoc = nullptr;
        }
    });
}

void MailReader::closeMessagePopup() {
    message.reset();
    if (const Ref<rml::Document> document = viewMessageDoc.lock()) {
        // The page and its unload connection are let go before the pop, so the reader no longer
        // points at the page while it is being removed.
        viewMessageDoc = nullptr;
        _messageUnload = {};
        popDocument();
    }
}

bool MailReader::hasNextMessage() const {
    // Rows count from 1 up to and including the count: with 5 rows, a message at 5 has no next
    // one, since 6 <= 5 fails.
    return message && message->idx + 1 <= _data.getMessageCount();
}

bool MailReader::hasPrevMessage() const {
    return message && message->idx - 1 >= 1;
}

void MailReader::setNextMessage() {
    if (!hasNextMessage())
        return;
    // Worked out first, because closeMessagePopup() resets `message`. skipRefresh tells
    // MailRows::switchRefreshTableView() to leave the list as it is once.
    const int next = message->idx + 1;
    if (_data.mailbox)
        _data.mailbox->skipRefresh = true;
    closeMessagePopup();
    readMessage(next);
}

void MailReader::setPrevMessage() {
    if (!hasPrevMessage())
        return;
    const int previous = message->idx - 1;
    if (_data.mailbox)
        _data.mailbox->skipRefresh = true;
    closeMessagePopup();
    readMessage(previous);
}

// Suits a message that is about to leave the list. With row 3 of 10 open, row 4 is opened and then
// numbered 3, the place it takes once the old row 3 is gone. The number changes only after
// readMessage(), which still needs 4 to find the row and mark it read. The row above keeps its own
// number, so that branch corrects nothing.
bool MailReader::moveAwayFromOpenMessage() {
    const int number = message ? message->idx : 0;
    if (hasNextMessage()) {
        closeMessagePopup();
        readMessage(number + 1);
        if (message)
            message->idx = number;
        return true;
    }
    if (hasPrevMessage()) {
        closeMessagePopup();
        readMessage(number - 1);
        return false;
    }
    if (_data.thread)
        revertThread(_data.currentSource);
    closeMessagePopup();
    return false;
}

void MailReader::markCurrentMessageRead() {
    // Nothing happens for a message already read, and messages in the "saved" tab keep their
    // state.
    if (!message || !_data.mailbox || (_data.currentSource && *_data.currentSource == "saved") ||
        message->msg.is_read == 1)
        return;
    const std::int64_t messageId = message->msg.message_id;
    message->msg.is_read = 1;
    if (_data.thread) {
        _data.thread->markAsReadById(messageId);
        _data.mailbox->saveThread(&*_data.thread);
    } else if (std::optional<QDThread> shown = _data.getThreadByIndex(message->idx)) {
        // getThreadByIndex() returns a copy here, so the change reaches the mailbox only through
        // saveThread().
        shown->markAsReadById(messageId);
        _data.mailbox->saveThread(&*shown);
    }
    // During a search the shown mailbox is not the one searched, so the thread is marked in
    // revertMailbox as well; otherwise it would be unread again when the search ends.
    if (_data.searching && _data.revertMailbox)
        if (std::optional<QDThread> original = _data.revertMailbox->getThreadById(message->msg.threadId())) {
            original->markAsReadById(messageId);
            _data.revertMailbox->saveThread(&*original);
        }
    // The kept row still holds the unread message, and row() would go on returning it.
    _data.rows().forget(message->idx);
    NetController::GetInstance().netRequest({.controller = "email",
                                             .action = "mark_messages_read",
                                             .params = {{"message_ids", Value::list({messageId})}, {"source", 1}},
                                             ._noqueue = true});
    // A cell on the screen is restyled in place, which spares a rebuild of the list.
    if (const Ref<rml::Element> cell = _data.rows().shownCell(message->idx))
        MailData::formatAsRead(true, cell->GetElementById("from_label"), cell->GetElementById("subject_label"),
                               cell->GetElementById("wrapper"));
}

std::string MailReader::getTopTitle() const {
    if (!message)
        return _data.getTopHomeTitle();
    return localize("mail_message_index_header", {{"idx", static_cast<double>(message->idx)},
                                                  {"max", static_cast<double>(_data.getMessageCount())}});
}

Markup MailReader::getTopRightRML() const {
    if (!message)
        return Markup();
    // A direction without a message stays in place, greyed, and does nothing when tapped.
    const std::string_view grey = "tint: grey; opacity: 0.4;";
    return markup("<div class='top_right' style='display: flex; gap: 2pt; margin-top: 7pt;'>"
                  "<div class='button compact down' style='min-width: 0; width: 24pt; height: 30pt; padding: 0; {}' "
                  "onclick='mailNextMessage()'>\u25BC</div>"
                  "<div class='button compact up' style='min-width: 0; width: 24pt; height: 30pt; padding: 0; {}' "
                  "onclick='mailPrevMessage()'>\u25B2</div></div>",
                  hasNextMessage() ? "" : grey, hasPrevMessage() ? "" : grey);
}

// Static, so it finds the reader through MailData instead of `this`. It does nothing once the page
// is gone or while there is no navigation scene.
void MailReader::viewRefreshHeader() {
    MailReader& self = MailData::GetInstance().reader();
    if (const Ref<rml::Document> document = self.viewMessageDoc.lock())
        if (const Ref<UINavScene> scene = UINavScene::GetInstance())
            scene->updateNavScene(document);
}

} // namespace veldrane
