#pragma once

#include "game/social/mail/MailMessage.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace veldrane {

/// One conversation: a copy of what the mail store holds, written back only when it is saved.
class QDThread {
public:
    static constexpr std::size_t kMaxThreadMessages = 16;

    /// How the mail view shows one field of a message of a kind (none for a letter).
    using FieldDisplay = std::function<std::string(const MailMessage&, std::optional<int> kind)>;

    QDThread() = default;
    explicit QDThread(const MailMessage& message);

    /// Appends a message, dropping the oldest beyond 16; with a mailbox id, the server archives the dropped one.
    void addMessage(const MailMessage& message, std::optional<int> mailboxId = std::nullopt);
    /// The number of messages left.
    std::size_t removeMessage(const MailMessage& message);
    /// The display message: the last unread one in list order, else the last one.
    void rebuildUnread();
    void markAllRead();
    /// From 1.
    void markAsRead(int position);
    void markAsReadById(std::int64_t messageId);

    /// From 1; none outside the list.
    const MailMessage* getMessage(int position) const;
    const std::vector<std::int64_t>& getMessageIds() const { return message_ids; }
    std::size_t count() const { return message_ids.size(); }
    bool isempty() const { return message_ids.empty(); }
    bool containsMessage(const MailMessage& message) const;
    bool hasMore() const { return more > 0; }

    static std::map<std::string, FieldDisplay> getTranslationForField();
    /// The messages whose field, among the comma-separated `fields`, holds the text as stored or as shown.
    std::vector<MailMessage> findMessages(std::string_view search, std::string_view fields) const;

    std::int64_t id = 0;
    std::vector<MailMessage> messages;
    std::vector<std::int64_t> message_ids;
    std::optional<MailMessage> first;
    /// Above 0 while older messages of the thread may still be fetched.
    int more = 1;
    /// The newest message's send time.
    std::int64_t timestamp = 0;
};

} // namespace veldrane
