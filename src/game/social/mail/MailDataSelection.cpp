/*
 * Runs the mail list's search and its multi-row selection, including marking read and deleting in
 * bulk. A search copies its matches into a temporary mailbox that stands in as the current one
 * until revertSearch restores the old one. The selection holds pairs of row number and id, where
 * the id is a message inside an open thread and a thread otherwise. Bulk actions go to the server
 * first and change the local mailbox only in the success callback. Because the view can change in
 * between, callbacks work from captured ids and check what is open now. Deleting the open message
 * follows the same order, though the page moves on immediately.
 */
#include "game/social/mail/MailData.h"

#include "base/Json.h"
#include "base/Strings.h"
#include "framework/engine/audio/AudioEngine.h"
#include "framework/engine/audio/Sounds.h"
#include "framework/net/NetController.h"
#include "game/city/Empire.h"
#include "game/social/mail/MailDataUtil.h"
#include "game/social/mail/QDMail.h"
#include "game/social/mail/QDMailbox.h"
#include "game/social/mail/QELMail.h"
#include "platform/rml/Document.h"

#include <algorithm>
#include <fmt/core.h>

namespace veldrane {

namespace {

Value idList(const std::vector<std::int64_t>& ids) {
    Value list = Value::list();
    for (const std::int64_t id : ids)
        list.push(id);
    return list;
}

void playDeleted() {
    AudioEngine::GetInstance().playSound(Sounds::mailDeleteMail);
}

/// Every failure of a bulk action ends the waiting state and leaves the store and the selection as they were.
NetErrorCallback endWaiting() {
    return [](const NetError&) { MailData::GetInstance().hideWaitingMessage(); };
}

} // namespace

// Returns false and changes nothing for blank text or when no mailbox is set. A search with no
// matches still returns true and shows an empty list.
bool MailData::search(std::string_view text) {
    const std::string wanted(strings::trim(text));
    if (wanted.empty() || !mailbox)
        return false;
    QELMail::GetInstance().metadata.loaded[mailbox->id] = false;
    // The matches are held by value, so they survive the deletion of the previous search mailbox
    // below.
    const std::vector<MailMessage> matches = mailbox->findMessages(wanted, "from");
    clearChecks(false);
    // Only the first search in a row records where to return to. Recording again on the second
    // would store the temporary mailbox, which is destroyed below.
    if (!searching) {
        lastSource = currentSource;
        revertMailbox = mailbox;
    }
    currentSource.reset();
    // Each search starts from an empty mailbox of its own.
    if (_searchMailbox)
        _searchMailbox->deleteMailbox();
    // mailbox may point at the object that _searchMailbox owns, so it is cleared before that
    // object is freed.
    mailbox = nullptr;
    _searchMailbox.reset();
    _searchMailbox = std::make_unique<QDMailbox>(kSearchMailboxId, "search");
    mailbox = _searchMailbox.get();
    searching = true;
    for (const MailMessage& match : matches)
        mailbox->addMessage(match, false);
    QELMail::GetInstance().metadata.loaded[kSearchMailboxId] = true;
    mailbox->sync();
    reloadTableView(true);
    return true;
}

// Does nothing unless a search has set revertMailbox, so it can be called at any time. Without a
// tab the list opens on the inbox.
void MailData::revertSearch(std::optional<std::string> tab) {
    if (!revertMailbox)
        return;
    searching = false;
    // mailbox leaves the search results before setMailbox runs, so the tab change starts from the
    // mailbox that was shown before the search.
    mailbox = revertMailbox;
    revertMailbox = nullptr;
    setMailbox(tab ? tab : std::optional<std::string>("inbox"));
}

void MailData::showSearchBar() {
    search_showing = true;
    if (const Ref<rml::Element> bar = element("search_bar"))
        bar->RemoveClass("hidden");
    if (const Ref<rml::Element> list = element("mail_list"))
        list->AddClass("searching");
}

// Besides hiding the bar this empties the input, so the next search starts blank. It returns early
// if the bar is not showing, which leaves the elements untouched.
void MailData::hideSearchBar() {
    if (!search_showing)
        return;
    search_showing = false;
    if (const Ref<rml::Element> bar = element("search_bar"))
        bar->AddClass("hidden");
    if (const Ref<rml::Element> list = element("mail_list"))
        list->RemoveClass("searching");
    if (const Ref<rml::Element> input = element("search_input"))
        input->SetValue("");
}

// Acts as a switch: when toggleAll() returns false, select-all has just been turned off and every
// tick goes with it.
void MailData::checkAll() {
    if (!_selection.toggleAll())
        return clearChecks(false);
    // Rows are numbered from 1. Those already ticked are skipped, so with 2 of 5 rows ticked the
    // loop adds the other 3.
    for (int number = 1; number <= getMessageCount(); ++number)
        if (!_selection.hasRow(number))
            addMessageToChecked(number);
    updateCounts();
    refreshFooter();
    refreshTableView();
}

// The selection is emptied before updateCounts(), so the counters and buttons are set for zero
// ticks. reload is passed on to toggleFooter, directly and inverted.
void MailData::clearChecks(bool reload) {
    _selection.clear();
    toggleFooter(false, !reload, reload);
    updateCounts();
}

// Works out how many messages the selection stands for, then updates the footer's counters and
// buttons. Must run after each change to the selection, as the footer does not follow it by
// itself.
void MailData::updateCounts() {
    if (_selection.allChecked() && thread) {
        _selection.setCount(static_cast<int>(thread->count()));
    } else if (_selection.allChecked()) {
        // Select-all covers the whole mailbox, which may hold more than the rows loaded. For
        // mailbox ids 1 to 4 the badge total is looked up at index id - 1, and the larger figure
        // wins: 20 threads and a badge of 57 give 57. With no badge the thread count stands.
        double total = 0;
        if (mailbox && mailbox->id >= 1 && mailbox->id <= 4 && Empire::current()) {
            const CountMap counts = Empire::current()->getBadgeCounts();
            const auto found = counts.find(std::string(MailDataUtil::kTotalBadges[mailbox->id - 1]));
            total = found != counts.end() ? found->second : 0;
        }
        _selection.setCount(std::max(getThreadCount(), static_cast<int>(total)));
    } else if (thread) {
        _selection.setCount(static_cast<int>(_selection.entries().size()));
    } else {
        // Each ticked row is a thread here, so its messages are added up: two threads of 3 and 5
        // messages show "(8)". A thread no longer in the mailbox adds nothing.
        int count = 0;
        for (const auto& [number, id] : _selection.entries())
            if (const std::optional<QDThread> shown = mailbox ? mailbox->getThreadById(id) : std::nullopt)
                count += static_cast<int>(shown->count());
        _selection.setCount(count);
    }
    const int checkCount = _selection.count();
    const std::string counter = fmt::format("({})", checkCount);
    for (const char* id : {"delete_count", "read_count"})
        if (const Ref<rml::Element> found = element(id))
            found->SetInnerText(counter);
    const auto disable = [this](std::string_view id, bool off) {
        if (const Ref<rml::Element> found = element(id)) {
            found->SetClass("disabled", off);
            found->SetClass("disabled_btn", off);
        }
    };
    // Marking as read has a condition of its own, while deleting and clearing only need at least
    // one message counted.
    disable("mark_checked", checkMarkedAsReadButtonDisable());
    disable("delete_checked", checkCount <= 0);
    disable("clear_checks", checkCount <= 0);
}

// Turns the ticks into message ids for the server. Inside a thread the ids are message ids
// already; in the mailbox list each thread id is expanded into the ids of its messages, and
// threads that have gone are skipped.
std::vector<std::int64_t> MailData::collectCheckedMessageIds() {
    std::vector<std::int64_t> ids;
    for (const auto& [number, id] : _selection.entries()) {
        if (thread) {
            ids.push_back(id);
        } else if (const std::optional<QDThread> shown = mailbox ? mailbox->getThreadById(id) : std::nullopt) {
            ids.insert(ids.end(), shown->getMessageIds().begin(), shown->getMessageIds().end());
        }
    }
    return ids;
}

// Ignored while the mailbox is busy, so two bulk actions do not overlap. An earlier waiting sign
// is ended first so that the new one sits on this button.
void MailData::markCheckedMessages() {
    if (isMailboxWorking())
        return;
    hideWaitingMessage();
    showWaitingMessage(element("mark_checked"));
    markCheckedCallback();
}

void MailData::deleteCheckedMessages() {
    if (isMailboxWorking())
        return;
    hideWaitingMessage();
    showWaitingMessage(element("delete_checked"));
    deleteCheckedCallback();
}

// Chooses the request by scope: all of the open thread, the whole mailbox, or just the ticked
// rows. In each case the local copy is marked only after the server has answered.
void MailData::markCheckedCallback() {
    working = true;
    safeToReload = false;
    NetController& net = NetController::GetInstance();
    // The common end of the three success paths. It runs after the local update, so clearChecks
    // redraws the footer from the new state.
    const auto done = [] {
        MailData& self = GetInstance();
        self.hideWaitingMessage();
        playDeleted();
        self.clearChecks(false);
    };
    if (_selection.allChecked() && thread) {
        const std::int64_t threadId = thread->id;
        net.netRequest({.controller = "email",
                        .action = "mark_messages_read",
                        .params = {{"message_ids", idList(thread->getMessageIds())}},
                        .callback =
                            [threadId, done](const Value&) {
                                MailData& self = GetInstance();
                                // The player may have left the thread or opened another one since
                                // the request, in which case there is no open copy to mark.
                                if (self.thread && self.thread->id == threadId && self.mailbox) {
                                    self.thread->markAllRead();
                                    self.mailbox->saveThread(&*self.thread);
                                }
                                done();
                            },
                        ._onError = endWaiting(),
                        ._noqueue = true});
        return;
    }
    // The server is given only the mailbox id, so messages that are not loaded in the list are
    // marked as well.
    if (_selection.allChecked()) {
        const int mailboxId = mailbox->id;
        net.netRequest({.controller = "email",
                        .action = "mark_mailbox_read",
                        .params = {{"mailbox_id", mailboxId}},
                        .callback =
                            [mailboxId, done](const Value&) {
                                // The mailbox is looked up again by id instead of keeping a
                                // pointer, since the current one may have changed before the
                                // answer.
                                if (QDMailbox* box =
                                        QELMail::mail() ? QELMail::mail()->getMailboxByID(mailboxId) : nullptr)
                                    box->markAllRead();
                                done();
                            },
                        ._onError = endWaiting(),
                        ._noqueue = true});
        return;
    }
    const std::vector<std::int64_t> ids =
        _selection.count() > 0 ? collectCheckedMessageIds() : std::vector<std::int64_t>();
    if (ids.empty())
        return hideWaitingMessage();
    // The callback works on a copy of the ticks, because the player can alter the selection while
    // the request is under way.
    const std::vector<MailSelection::Entry> chosen = _selection.entries();
    net.netRequest({.controller = "email",
                    .action = "mark_messages_read",
                    .params = {{"message_ids", idList(ids)}, {"source", 0}},
                    .callback =
                        [chosen, done](const Value&) {
                            MailData& self = GetInstance();
                            if (!self.mailbox)
                                return done();
                            if (self.thread) {
                                for (const auto& [number, id] : chosen)
                                    self.thread->markAsReadById(id);
                                // self.thread is a copy of the mailbox's thread, so the marks
                                // reach the mailbox only when it is saved back.
                                self.mailbox->saveThread(&*self.thread);
                            } else {
                                for (const auto& [number, id] : chosen)
                                    if (std::optional<QDThread> shown = self.mailbox->getThreadById(id)) {
                                        // getThreadById gives a copy, hence the same save after
                                        // marking it.
                                        shown->markAllRead();
                                        self.mailbox->saveThread(&*shown);
                                    }
                            }
                            done();
                        },
                    ._onError = endWaiting(),
                    ._noqueue = true});
}

// The common end of the bulk deletions. Callers remove the messages locally first, because sync()
// and the reload requested by clearChecks(true) work from what the mailbox then holds.
void MailData::afterBulkArchive() {
    if (mailbox)
        mailbox->sync();
    playDeleted();
    hideWaitingMessage();
    clearChecks(true);
}

// Has the same three scopes as markCheckedCallback, but also has to leave the thread view when the
// open thread has been emptied.
void MailData::deleteCheckedCallback() {
    working = true;
    safeToReload = false;
    NetController& net = NetController::GetInstance();
    // Taken now so that the callback for the whole mailbox empties the one the request named, even
    // if another is shown by then.
    const int mailboxId = mailbox->id;
    if (_selection.allChecked() && thread) {
        const std::int64_t threadId = thread->id;
        net.netRequest({.controller = "email",
                        .action = "archive_messages",
                        .params = {{"message_ids", idList(thread->getMessageIds())}, {"mailbox_id", mailboxId}},
                        .callback =
                            [threadId](const Value&) {
                                MailData& self = GetInstance();
                                if (self.mailbox)
                                    if (const std::optional<QDThread> gone = self.mailbox->getThreadById(threadId))
                                        self.removeThreadAll(*gone);
                                // The thread is closed before the header is refreshed, since the
                                // header depends on whether one is open.
                                self.thread.reset();
                                self.refreshNavHeader();
                                self.toggleTabBar(true);
                                // Returns to the list the thread was opened from, or the inbox if
                                // none was recorded. lastSource is then cleared so that it is not
                                // used twice.
                                self.currentSource = self.lastSource.value_or("inbox");
                                self.lastSource.reset();
                                self.hideWaitingMessage();
                                self.afterBulkArchive();
                            },
                        ._onError = endWaiting(),
                        ._noqueue = true});
        return;
    }
    if (_selection.allChecked()) {
        net.netRequest({.controller = "email",
                        .action = "archive_all",
                        .params = {{"mailbox_id", mailboxId}},
                        .callback =
                            [mailboxId](const Value&) {
                                MailData& self = GetInstance();
                                self.hideWaitingMessage();
                                if (QDMailbox* box =
                                        QELMail::mail() ? QELMail::mail()->getMailboxByID(mailboxId) : nullptr)
                                    box->deleteMailbox();
                                self.afterBulkArchive();
                            },
                        ._onError = endWaiting(),
                        ._noqueue = true});
        return;
    }
    const std::vector<std::int64_t> ids = collectCheckedMessageIds();
    if (ids.empty())
        return hideWaitingMessage();
    const std::vector<MailSelection::Entry> chosen = _selection.entries();
    net.netRequest({.controller = "email",
                    .action = "archive_messages",
                    .params = {{"message_ids", idList(ids)}, {"mailbox_id", mailboxId}},
                    .callback =
                        [chosen](const Value&) {
                            MailData& self = GetInstance();
                            if (!self.mailbox)
                                return self.afterBulkArchive();
                            // Worked out before the loop, because removing messages can lower the
                            // count. With 2 of 3 rows ticked, 2 >= 3 is false; checked after the
                            // removals it would be 2 >= 1, and the thread would be closed with a
                            // message left in it.
                            const bool everyRow = static_cast<int>(chosen.size()) >= self.getMessageCount();
                            if (self.thread) {
                                for (const auto& [number, id] : chosen)
                                    if (const std::optional<MailMessage> gone = self.mailbox->getMessageById(id)) {
                                        // The message has to leave both the mailbox and the open
                                        // thread, as the thread is a separate copy.
                                        self.mailbox->removeMessage(*gone);
                                        self.thread->removeMessage(*gone);
                                    }
                                // An emptied thread is not saved, since that would put it back
                                // into the mailbox.
                                if (!self.thread->isempty())
                                    self.mailbox->saveThread(&*self.thread);
                                if (everyRow) {
                                    self.thread.reset();
                                    self.toggleTabBar(true);
                                }
                                // The bar counts the thread's letters, or names the mailbox once the thread is gone.
                                self.refreshNavHeader();
                            } else {
                                for (const auto& [number, id] : chosen)
                                    if (const std::optional<QDThread> gone = self.mailbox->getThreadById(id))
                                        self.removeThreadAll(*gone);
                            }
                            self.afterBulkArchive();
                        },
                    ._onError = endWaiting(),
                    ._noqueue = true});
}

// Removes a thread with all its messages; one without messages is left alone. The callers pass a
// copy from getThreadById, so the loop does not walk a list that is shrinking under it.
void MailData::removeThreadAll(const QDThread& gone) {
    if (!mailbox || gone.messages.empty())
        return;
    for (const MailMessage& message : gone.messages)
        mailbox->removeMessage(message);
    mailbox->removeThread(&gone);
}

// Moves the page on at once and sends the request afterwards. The message leaves the local mailbox
// only when the server confirms, so a failure has nothing to restore there.
void MailData::deleteCurrentMessage() {
    if (!_reader.message)
        return;
    // A full copy is needed, because moveAwayFromOpenMessage() can put another message in _reader
    // and both callbacks still need the deleted one.
    const OpenMessage deleted = *_reader.message;
    // A ticked row is passed to checkMessage first, so the selection does not keep an entry for a
    // deleted message. Under select-all the ticks stay as they are.
    if (isChecked(deleted.idx) && !_selection.allChecked())
        checkMessage(deleted.idx);
    const bool movedToNext = moveAwayFromOpenMessage();
    showWaitingMessage(nullptr);
    const std::int64_t messageId = deleted.msg.message_id;
    NetController::GetInstance().netRequest({
        .controller = "email",
        .action = "archive_message",
        .params = {{"message_id", messageId}, {"mailbox_id", mailbox ? mailbox->id : 0}},
        .callback =
            [deleted](const Value&) {
                MailData& self = GetInstance();
                self.hideWaitingMessage();
                if (!self.mailbox)
                    return;
                // The open thread is a copy, so it has to drop the message as well as the mailbox.
                if (self.thread)
                    self.thread->removeMessage(deleted.msg);
                self.mailbox->removeMessage(deleted.msg);
                self.mailbox->sync();
                // Once the last row is gone the table is reloaded; as long as rows remain a
                // refresh is enough.
                if (self.getMessageCount() == 0)
                    self.reloadTableView(true);
                else
                    self.refreshTableView();
                viewRefreshHeader();
            },
        ._onError =
            [deleted, movedToNext](const NetError&) {
                // For example, if row 3 was to be deleted and the page moved on, a failure leaves
                // row 3 in place and the open message gets idx 4.
                MailData& self = GetInstance();
                self.hideWaitingMessage();
                // The page moved on to the next row as though the message were gone; it stays, so the row below it
                // is where the page is.
                if (movedToNext && self.reader().message &&
                    self.reader().message->msg.message_id != deleted.msg.message_id)
                    self.reader().message->idx = deleted.idx + 1;
                viewRefreshHeader();
            },
        ._noqueue = true,
    });
}

} // namespace veldrane
