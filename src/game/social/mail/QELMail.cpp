/*
 * Keeps the player's mailboxes in step with the server. A pushed mail event passes a throttle kept
 * per mailbox, becomes a page request, and the answer is written into the mailbox by fillMailbox
 * before a notification tells listeners about it. Archive and block events change the stored
 * mailboxes directly, without a request. resetMail has to come first: it builds the mailboxes,
 * clears the loaded and dirty flags and starts the listening. Callbacks hold a mailbox id rather
 * than a pointer, since a reset may replace the mailboxes while they wait.
 */
#include "game/social/mail/QELMail.h"

#include "base/Log.h"
#include "framework/engine/audio/AudioEngine.h"
#include "framework/engine/audio/Sounds.h"
#include "framework/net/NetController.h"
#include "framework/net/RTE.h"
#include "framework/settings/GameSettings.h"
#include "game/social/mail/MailData.h"
#include "game/social/mail/QDMail.h"
#include "game/social/mail/QDMailContent.h"
#include "game/social/mail/QDMailSQL.h"
#include "game/social/mail/QDMailbox.h"
#include "platform/app/Clock.h"
#include "platform/app/ZRNotificationCenter.h"
#include "platform/app/ZRTimer.h"

namespace veldrane {

namespace {

double now() {
    return platform::Clock::GetInstance().getSystemTime();
}

} // namespace

QELMail::QELMail() = default;

QELMail::~QELMail() {
    cancelTimers();
}

// Looks for an existing service instead of creating one, so null means either that there is no
// service yet or that it has not been reset yet.
QDMail* QELMail::mail() {
    QELMail* service = Existing();
    return service ? service->_mail.get() : nullptr;
}

void QELMail::resetMail(bool flush_cache) {
    QELMail& service = GetInstance();
    if (flush_cache)
        QDMailSQL::GetInstance().flushCache();
    // The old mailboxes let go of the database before the new ones open it.
    service._mail.reset();
    service._mail = std::make_unique<QDMail>();
    for (const char* name : {"inbox", "reports", "saved", "notice"})
        service._mail->createMailbox(name);
    // The names written to before, kept in their file, and the recent senders come back as contacts.
    service._mail->loadContacts();
    // With the loaded flags gone, pushed events for a mailbox are ignored until its flag is set
    // again. Cancelling the timers also forgets when requests were sent, so the next fetch is not
    // held back by the throttle.
    service.metadata = {};
    service.cancelTimers();
    service.startListeningForMail();
}

void QELMail::dirtyMailboxes() {
    if (QDMail* root = mail())
        for (const char* name : {"inbox", "reports", "saved", "notice"})
            if (QDMailbox* mailbox = root->getMailbox(name))
                mailbox->setDirty(true);
}

// Counts a message as stored when its result carries a parentId. An empty message_list returns
// before the sync and the flag changes below.
int QELMail::fillMailbox(QDMailbox* mailbox, const Value& data, bool canBumpThreads) {
    if (!mailbox) {
        log::error("ERROR in fillMailbox, no mailbox or no data");
        return 0;
    }
    int added = 0;
    if (data.isPresent()) {
        const Value list = data["message_list"_k];
        if (list.empty())
            return 0;
        const int threadsBefore = mailbox->threadCount();
        bool full = false;
        for (const Value& record : list.items()) {
            MailMessage message = MailMessage::FromValue(record);
            QDMailContent::prepareContent(message);
            if (record["subject"_k].isAbsent())
                log::info("subject missing, replace with empty string");
            if (record["body"_k].isAbsent())
                log::info("body missing, replace with empty string");
            // Once the mailbox is at capacity, a page that may not bump threads stores nothing
            // more: if the third of five records reports capacity, the fourth and fifth are only
            // logged. With canBumpThreads true, the remaining records are still offered.
            if (full) {
                log::info("Ignoring message %s.  Mailbox Full", message.message_id);
                continue;
            }
            const MailAddResult result = mailbox->addMessage(message, canBumpThreads);
            if (result.parentId)
                ++added;
            if (result.atCapacity) {
                full = !canBumpThreads;
                mailbox->markMailboxAsMore(false);
            }
        }
        mailbox->sync();
        if (threadsBefore == 0 && mailbox->threadCount() > 0)
            mailbox->setDirty(true);
    } else {
        log::error("ERROR in fillMailbox, no mailbox or no data");
    }
    mailbox->updateBounds();
    mailbox->skipRefresh = false;
    // With the mail view closed nobody sees this page, so the mailbox is fetched again when it is
    // next shown.
    if (!MailData::GetInstance().isViewOpen())
        mailbox->setDirty(true);
    return added;
}

// Lets one request per mailbox through in each throttle period of 5 seconds and folds later events
// into one delayed fetch. With a request sent at 100, an event at 102 starts a timer of 3 seconds,
// and events at 103 and 104 find that timer and return.
void QELMail::fetchNewMailForMailbox(int mailboxId) {
    if (!metadata.loaded[mailboxId])
        return;
    Requested& entry = requested[mailboxId];
    if (entry.timer)
        return;
    if (entry.sentAt && now() - *entry.sentAt < kEmailFetchThrottle) {
        entry.timer = make<ZRTimer>(kEmailFetchThrottle - (now() - *entry.sentAt), [mailboxId] {
            QELMail& service = GetInstance();
            // The timer has to be cleared before the fetch is tried again, or the check for a
            // running timer would end that call at once.
            service.requested[mailboxId].timer = nullptr;
            service.fetchNewMailForMailbox(mailboxId);
        });
        return;
    }
    QDMailbox* mailbox = _mail ? _mail->getMailboxByID(mailboxId) : nullptr;
    if (!mailbox)
        return;
    // The time is noted only after the mailbox was found, so an unknown id does not start a
    // throttle period.
    entry.sentAt = now();
    updateNewMail(*mailbox);
}

void QELMail::updateNewMail(QDMailbox& mailbox) {
    const int mailboxId = mailbox.id;
    NetController::GetInstance().netRequest({
        .controller = "email",
        .action = "get_message_set",
        .params =
            {
                {"mailbox_id", mailboxId},
                {"last_message_id", 0},
                {"bounding_message_id", mailbox.getFirstServerMessageId().value_or(0)},
                {"page_size", QDMail::getFetchNewThreadsSize()},
                {"xlate_mask", GameSettings::GetOption("translate_bitmask"_k)},
            },
        .callback =
            [mailboxId](const Value& data) {
                // The mailbox is looked up afresh because a reset during the request destroys the
                // one that asked.
                QDMailbox* current = mail() ? mail()->getMailboxByID(mailboxId) : nullptr;
                if (!current || data.isAbsent())
                    return;
                // A record without is_read counts as read. One unread record is enough for the
                // sound, which plays once for the page and not for each message.
                bool unread = false;
                for (const Value& record : data["message_list"_k].items())
                    unread = unread || record["is_read"_k].integer(1) == 0;
                if (unread && current->name == "inbox")
                    AudioEngine::GetInstance().playSound(Sounds::mailNewMail);
                else if (unread && current->name == "reports")
                    AudioEngine::GetInstance().playSound(Sounds::mailNewReport);
                fillMailbox(current, data, true);
                ZRNotificationCenter::GetInstance().post(kMailboxUpdatedNotification, {{"mailbox_id", mailboxId}});
            },
        ._noqueue = true,
    });
}

void QELMail::startListeningForMail() {
    // resetMail calls this every time, and a second set of observers would handle each event
    // twice.
    if (_listening)
        return;
    _listening = true;
    _observers.push_back(RTE::addObserver(
        "EVENT_EMAIL", [](const std::string&, const Value& payload) { GetInstance().onEmail(payload); }));
    _observers.push_back(RTE::addObserver(
        "EVENT_BLOCK_ADD", [](const std::string&, const Value& payload) { GetInstance().onBlockAdd(payload); }));
    _observers.push_back(RTE::addObserver("EVENT_ARCHIVE_EMAIL", [](const std::string&, const Value& payload) {
        GetInstance().onArchiveEmail(payload);
    }));
}

// Cancels before clearing, so that no timer calls back into the service for an entry that is gone.
// The send times go with the entries.
void QELMail::cancelTimers() {
    for (auto& [id, entry] : requested)
        if (entry.timer)
            entry.timer->cancel();
    requested.clear();
}

void QELMail::onEmail(const Value& payload) {
    fetchNewMailForMailbox(payload["mailbox_id"_k].integer());
}

void QELMail::onArchiveEmail(const Value& payload) {
    QDMailbox* mailbox = _mail ? _mail->getMailboxByID(payload["mailbox_id"_k].integer()) : nullptr;
    if (!mailbox)
        return;
    // A message that is not held here needs no removal, and listeners are not notified.
    const std::optional<MailMessage> message = mailbox->getMessageById(payload["message_id"_k].integer64());
    if (!message)
        return;
    mailbox->removeMessage(*message);
    mailbox->sync();
    ZRNotificationCenter::GetInstance().post(kMailboxUpdatedNotification, {{"mailbox_id", mailbox->id}});
}

void QELMail::onBlockAdd(const Value& payload) {
    const Value name = payload["blocked_empire_name"_k];
    if (!_mail || !name.isText())
        return;
    // Only letters in these two mailboxes are marked as read; reports and notices keep their
    // state.
    for (const char* box : {"inbox", "saved"})
        if (QDMailbox* mailbox = _mail->getMailbox(box))
            mailbox->markAllReadFromUser(name.view());
}

} // namespace veldrane
