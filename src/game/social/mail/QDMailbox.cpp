/*
 * Keeps a mailbox's stored threads and its in-memory marks in step. Threads are fetched as copies,
 * changed, and saved back through `database`; an added message goes to its existing thread or
 * starts a new one, which may push out the oldest. `newest` is the marker that adding raises and
 * `updateBounds` reads again from the store.
 */
#include "game/social/mail/QDMailbox.h"

#include "base/Log.h"
#include "game/social/mail/QDMail.h"
#include "game/social/mail/QELMail.h"

namespace veldrane {

// The store is built from the member `name`, which works because `database` is declared after it.
// A stored row then overrides the given id, name and flag.
QDMailbox::QDMailbox(int mailboxId, std::string mailboxName)
    : id(mailboxId), name(std::move(mailboxName)), database(name) {
    if (const std::optional<MailboxRow> row = database.fetchMailbox(name, id)) {
        id = row->id;
        name = row->name;
        check_more = row->check_more;
    }
    sync();
}

void QDMailbox::sync() {
    database.sync();
    updateBounds();
}

void QDMailbox::updateBounds() {
    // An empty store gives no id, and the old marker then stays; `deleteMailbox` therefore clears
    // it itself.
    if (const std::optional<std::int64_t> highest = database.getFirstMessageId())
        newest = highest;
}

MailAddResult QDMailbox::addMessage(const MailMessage& incoming, bool mayBump) {
    MailMessage message = incoming;
    // Asked before the writes below, so that a message already stored is not added again.
    const bool wasStored = database.containsMessage(message.message_id);
    const std::int64_t threadId = message.threadId();
    if (name == "saved")
        message.is_read = 1;
    if (QDMail* mail = QELMail::mail())
        mail->addContact({.user_name = message.from});

    MailAddResult result;
    if (std::optional<QDThread> thread = database.fetchThread(threadId)) {
        thread->addMessage(message, id);
        database.saveThread(&*thread);
        if (!wasStored)
            database.addMessage(message);
    } else {
        result.atCapacity = addThread(QDThread(message), mayBump);
    }
    // The marker only rises here: at 40, message 38 leaves it and message 45 moves it to 45.
    if (!newest || *newest < message.message_id)
        newest = message.message_id;
    result.parentId = message.parent_id;
    return result;
}

bool QDMailbox::addThread(const QDThread& thread, bool mayBump) {
    if (exceedsCapacity()) {
        if (!mayBump)
            return true;
        // Room is made before the save, and a failed removal leaves the new thread unsaved.
        if (!removeLastThread()) {
            log::info("Removing last thread!");
            return true;
        }
        database.saveThread(&thread);
        return true;
    }
    database.saveThread(&thread);
    return false;
}

bool QDMailbox::removeLastThread() {
    const std::optional<QDThread> removed = database.removeLast();
    if (!removed) {
        updateBounds();
        return false;
    }
    for (const std::int64_t messageId : removed->message_ids)
        database.removeMessage(messageId);
    return true;
}

// Zero comes back both when the last message went and when no thread was found. The bounds are
// read again at the end because the removed message may have held the highest id.
std::size_t QDMailbox::removeMessage(const MailMessage& message) {
    // A message that starts a thread names no parent: its thread has its own id.
    std::optional<QDThread> thread = database.fetchThread(message.threadId());
    if (!thread) {
        log::info("No thread for message %d", message.parent_id);
        return 0;
    }
    const std::size_t left = thread->removeMessage(message);
    if (left == 0)
        database.removeThread(thread->id);
    else
        database.saveThread(&*thread);
    database.removeMessage(message.message_id);
    updateBounds();
    return left;
}

void QDMailbox::saveThread(const QDThread* thread) {
    database.saveThread(thread);
}

void QDMailbox::removeThread(const QDThread* thread) {
    if (thread)
        database.removeThread(thread->id);
}

void QDMailbox::deleteMailbox() {
    newest.reset();
    database.deleteMailbox(id);
    // Changed in memory only, while `markMailboxAsMore` also saves.
    check_more = false;
}

std::optional<QDThread> QDMailbox::getThread(int position) {
    const std::optional<std::int64_t> threadId = database.indexToID(position);
    if (!threadId)
        return std::nullopt;
    return database.fetchThread(*threadId);
}

std::optional<QDThread> QDMailbox::getThreadById(std::int64_t threadId) {
    return database.fetchThread(threadId);
}

std::optional<int> QDMailbox::getThreadIndexById(std::int64_t threadId) const {
    return database.threadIDToIndex(threadId);
}

std::optional<MailMessage> QDMailbox::getMessageById(std::int64_t messageId) {
    return database.getMessage(messageId);
}

// First means the highest id here, and an empty store's missing id is passed straight on to
// `getMessage`.
std::optional<MailMessage> QDMailbox::getFirstMessage() {
    return database.getMessage(database.getFirstMessageId());
}

void QDMailbox::markAsMore(QDThread* thread, bool flag) {
    if (!thread) {
        log::warning("ERROR, THREAD MISSING, UNABLE TO MARK THREAD more: %s", flag ? "TRUE" : "FALSE");
        return;
    }
    thread->more = flag ? 1 : 0;
    database.saveThread(thread);
}

void QDMailbox::markMailboxAsMore(bool flag) {
    check_more = flag;
    database.saveMailbox(this);
}

// The flag is mirrored in the metadata shared through `QELMail`, under this mailbox's id; the
// store is not written.
void QDMailbox::setDirty(bool flag) {
    dirty = flag;
    QELMail::GetInstance().metadata.dirty[id] = flag;
}

} // namespace veldrane
