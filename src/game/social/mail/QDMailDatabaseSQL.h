#pragma once

#include "game/social/mail/MailMessage.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace veldrane {

class QDMailbox;
class QDThread;

/// The stored row of a mailbox.
struct MailboxRow {
    int id = 0;
    std::string name;
    bool check_more = true;
};

/// The store of one mailbox: its thread and message tables in the mail database, and its thread ids oldest first.
class QDMailDatabaseSQL {
public:
    static constexpr int kMaxThreadCapacitySQL = 500;
    /// Message ids from here on belong to mail sent to many players at once.
    static constexpr std::int64_t kGlobalMessageIdOffset = std::int64_t{1} << 46;

    explicit QDMailDatabaseSQL(std::string_view mailboxName);
    ~QDMailDatabaseSQL();
    QDMailDatabaseSQL(const QDMailDatabaseSQL&) = delete;
    QDMailDatabaseSQL& operator=(const QDMailDatabaseSQL&) = delete;

    /// Reads the thread ids again, ordered by time and then by id.
    void sync();
    int getThreadCount() const { return numThreads; }
    int getMessageCount();
    int getCapacity() const { return kMaxThreadCapacitySQL; }
    /// From 1, the oldest.
    std::optional<std::int64_t> indexToID(int position) const;
    std::optional<int> threadIDToIndex(std::int64_t threadId) const;

    std::optional<std::int64_t> getFirstMessageId();
    /// The newest message that is not global mail.
    std::optional<std::int64_t> getFirstServerMessageId();
    std::optional<std::int64_t> getLastMessageId();

    std::optional<MailMessage> getMessage(std::optional<std::int64_t> messageId);
    bool addMessage(const MailMessage& message);
    bool removeMessage(std::int64_t messageId);
    bool containsMessage(std::int64_t messageId);
    bool containsThread(std::int64_t threadId);

    void saveThread(const QDThread* thread);
    std::optional<QDThread> fetchThread(std::int64_t threadId);
    /// Its messages stay.
    bool removeThread(std::int64_t threadId);
    /// Takes the oldest thread out; its messages are left to the caller.
    std::optional<QDThread> removeLast();
    /// Empties the mailbox of that id: its threads, its messages and its row.
    void deleteMailbox(int mailboxId);

    void updateAllMessagesAsRead();
    void updateMessagesReadBySender(std::optional<std::string_view> sender);
    /// False when the display message of one of these threads is unread.
    bool isMailboxSelectionRead(const std::vector<std::int64_t>& threadIds);
    std::vector<MailMessage> findMessages(std::string_view search, std::string_view fields);

    void saveMailbox(const QDMailbox* mailbox);
    std::optional<MailboxRow> fetchMailbox(std::string_view name, int mailboxId);

private:
    std::vector<MailMessage> _getMessages(const std::vector<std::int64_t>& ids);
    static std::string _getMessageIds(const std::vector<MailMessage>& messages);
    std::optional<std::int64_t> bound(const std::string& sql, const std::vector<Value>& parameters = {});
    bool hasRow(const std::string& table, std::string_view column, std::int64_t id);

    std::string thread_table;
    std::string message_table;
    std::string mailbox_table = "mailboxes";
    std::vector<std::int64_t> thread_keys;
    int numThreads = 0;
    bool valid = false;
};

} // namespace veldrane
