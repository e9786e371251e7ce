#include "sandbox/rules/MailSteps.h"

#include <algorithm>
#include <string>

// Each player's mailboxes keep their counts beside them, so that neither a delivery nor the badges read a box:
// `total_N` and `unread_N` of mailbox N, and for each sender how many of its letters the player has not read yet.
// A full mailbox lets go of its oldest spare message: one that the player has read, that is not the player's own and
// that lies in no thread the player wrote in. Spare messages are listed apart, oldest first.

namespace veldrane::sandbox {
namespace {

constexpr const char* kTally = "mail_tally";
constexpr const char* kSpare = "mail_spare";
constexpr const char* kOwnThread = "mail_own_thread";

std::string ownThreadKey(int userId, std::int64_t threadId) {
    return std::to_string(userId) + "." + padded(threadId);
}

/// A letter of another player's: it counts against its sender's share of the box.
bool isFromOther(int userId, const Value& message) {
    const int from = message["from_id"].integer();
    return from > 0 && from != userId && !message["filed_report"].truthy();
}

bool isKept(Kingdom& kingdom, int userId, const Value& message) {
    return message["from_id"].integer() == userId ||
           static_cast<bool>(kingdom.record(kOwnThread, ownThreadKey(userId, threadOf(message))));
}

void markSpare(Kingdom& kingdom, int userId, int mailboxId, const Value& message) {
    if (message["is_read"].integer() != 0 && !isKept(kingdom, userId, message))
        kingdom.set(kSpare, keyOf(userId, mailboxId, message["message_id"].integer64()),
                    {{"message_id", message["message_id"]}});
}

void addToCount(Kingdom& kingdom, const std::string& classKey, const std::string& key, const char* field, int change) {
    const Value counts = kingdom.record(classKey, key);
    kingdom.set(classKey, key, {{field, std::max(0, counts[field].integer() + change)}});
}

/// Counts a message in or out of its box.
void tally(Kingdom& kingdom, int userId, int mailboxId, const Value& message, int change) {
    const std::string key = std::to_string(userId);
    addToCount(kingdom, kTally, key, totalField(mailboxId).c_str(), change);
    if (message["is_read"].integer() != 0)
        return;
    addToCount(kingdom, kTally, key, unreadField(mailboxId).c_str(), change);
    if (isFromOther(userId, message))
        addToCount(kingdom, kUnreadFrom, unreadFromKey(userId, message["from_id"].integer()), "count", change);
}

} // namespace

std::string unreadFromKey(int userId, int senderId) {
    return std::to_string(userId) + "." + std::to_string(senderId);
}

std::string totalField(int mailboxId) {
    return "total_" + std::to_string(mailboxId);
}

std::string unreadField(int mailboxId) {
    return "unread_" + std::to_string(mailboxId);
}

/// The player's counts, made once from the boxes themselves for mail that came before them.
Value tallyOf(Kingdom& kingdom, int userId) {
    const std::string key = std::to_string(userId);
    if (const Value counts = kingdom.record(kTally, key))
        return counts;
    kingdom.set(kTally, key, Value::map());
    for (int mailboxId = 1; mailboxId <= kLastMailbox; ++mailboxId)
        for (const Value& message : kingdom.records("mail", boxPrefix(userId, mailboxId)))
            if (message["from_id"].integer() == userId)
                kingdom.set(kOwnThread, ownThreadKey(userId, threadOf(message)), {{"kept", true}});
    for (int mailboxId = 1; mailboxId <= kLastMailbox; ++mailboxId)
        for (const Value& message : kingdom.records("mail", boxPrefix(userId, mailboxId))) {
            tally(kingdom, userId, mailboxId, message, 1);
            markSpare(kingdom, userId, mailboxId, message);
        }
    return kingdom.record(kTally, key);
}

/// Puts a message in a box, counted.
void putMail(Kingdom& kingdom, int userId, int mailboxId, const Value& message) {
    tallyOf(kingdom, userId);
    kingdom.set("mail", keyOf(userId, mailboxId, message["message_id"].integer64()), message);
    tally(kingdom, userId, mailboxId, message, 1);
    if (message["from_id"].integer() == userId)
        kingdom.set(kOwnThread, ownThreadKey(userId, threadOf(message)), {{"kept", true}});
    markSpare(kingdom, userId, mailboxId, message);
}

/// Takes a message out of its box, counted.
void takeMail(Kingdom& kingdom, int userId, int mailboxId, std::int64_t messageId) {
    const std::string key = keyOf(userId, mailboxId, messageId);
    const Value message = kingdom.record("mail", key);
    if (!message)
        return;
    tallyOf(kingdom, userId);
    tally(kingdom, userId, mailboxId, message, -1);
    kingdom.remove(kSpare, key);
    kingdom.remove("mail", key);
}

/// Marks a message read, counted.
void readMail(Kingdom& kingdom, int userId, int mailboxId, std::int64_t messageId) {
    const std::string key = keyOf(userId, mailboxId, messageId);
    Value message = kingdom.record("mail", key);
    if (!message || message["is_read"].integer() != 0)
        return;
    tallyOf(kingdom, userId);
    tally(kingdom, userId, mailboxId, message, -1);
    message.set("is_read", 1);
    tally(kingdom, userId, mailboxId, message, 1);
    kingdom.set("mail", key, {{"is_read", 1}});
    markSpare(kingdom, userId, mailboxId, message);
}

/// The oldest spare message of a box, or 0. What has come to lie in a thread the player wrote in since it was listed
/// is no longer spare, and leaves the list.
std::int64_t oldestSpare(Kingdom& kingdom, int userId, int mailboxId) {
    constexpr std::size_t kLookAhead = 16;
    for (;;) {
        const std::vector<Value> listed = kingdom.firstRecords(kSpare, boxPrefix(userId, mailboxId), kLookAhead);
        if (listed.empty())
            return 0;
        for (const Value& entry : listed) {
            const std::int64_t id = entry["message_id"].integer64();
            const std::string key = keyOf(userId, mailboxId, id);
            const Value message = kingdom.record("mail", key);
            if (message && !isKept(kingdom, userId, message))
                return id;
            kingdom.remove(kSpare, key);
        }
    }
}

} // namespace veldrane::sandbox
