#pragma once

#include "game/social/mail/QDMailDatabaseSQL.h"
#include "game/social/mail/QDThread.h"

#include <optional>
#include <string>
#include <vector>

namespace veldrane {

/// What adding a message to a mailbox did.
struct MailAddResult {
    /// The message's thread as the message names it (0 for one that starts a thread); none when nothing was given.
    std::optional<std::int64_t> parentId;
    /// The mailbox was over its capacity: the message was kept only when an old thread could make room.
    bool atCapacity = false;
};

/// One mailbox over its store: threads oldest first, at most 500 of them.
class QDMailbox {
public:
    QDMailbox(int id, std::string name);

    void sync();
    /// `newest` becomes the highest stored message id, when there is one.
    void updateBounds();
    MailAddResult addMessage(const MailMessage& message, bool mayBump);
    /// Whether the mailbox was over its capacity.
    bool addThread(const QDThread& thread, bool mayBump);
    /// The messages left in its thread.
    std::size_t removeMessage(const MailMessage& message);
    bool removeLastThread();
    void saveThread(const QDThread* thread);
    void removeThread(const QDThread* thread);
    void deleteMailbox();

    /// From 1, the oldest.
    std::optional<QDThread> getThread(int position);
    std::optional<QDThread> getThreadById(std::int64_t threadId);
    std::optional<int> getThreadIndexById(std::int64_t threadId) const;
    std::optional<MailMessage> getMessageById(std::int64_t messageId);
    std::optional<MailMessage> getFirstMessage();
    std::optional<std::int64_t> getFirstMessageId() { return database.getFirstMessageId(); }
    std::optional<std::int64_t> getFirstServerMessageId() { return database.getFirstServerMessageId(); }
    std::optional<std::int64_t> getLastMessageId() { return database.getLastMessageId(); }
    int messageCount() { return database.getMessageCount(); }
    int threadCount() const { return database.getThreadCount(); }
    bool containsMessage(const MailMessage& message) { return database.containsMessage(message.message_id); }
    bool containsThread(const QDThread& thread) { return database.containsThread(thread.id); }
    std::vector<MailMessage> findMessages(std::string_view search, std::string_view fields) {
        return database.findMessages(search, fields);
    }
    bool exceedsCapacity() const { return threadCount() > database.getCapacity(); }
    bool hasMore() const { return check_more; }

    void markAllRead() { database.updateAllMessagesAsRead(); }
    void markAllReadFromUser(std::optional<std::string_view> sender) { database.updateMessagesReadBySender(sender); }
    void markAsMore(QDThread* thread, bool flag);
    void markMailboxAsMore(bool flag);
    MailboxRow asTable() const { return {.id = id, .name = name, .check_more = check_more}; }
    void setDirty(bool flag);
    bool isMailboxRangeRead(const std::vector<std::int64_t>& threadIds) {
        return database.isMailboxSelectionRead(threadIds);
    }

    int id = 0;
    std::string name;
    /// A message id marker for fetches.
    std::optional<std::int64_t> newest;
    bool check_more = true;
    bool skipRefresh = false;
    bool dirty = false;
    QDMailDatabaseSQL database;
};

} // namespace veldrane
