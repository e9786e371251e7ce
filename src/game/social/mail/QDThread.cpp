/*
 * Holds one conversation's messages in the order they were added and picks the one that stands for
 * it, `first`. `messages` and `message_ids` must list the same messages, so adding and removing
 * change both. Each such change, and each marking as read, ends in `rebuildUnread`, since `first`
 * is a copy and not a reference into the list. Nothing here writes to the mail store; the caller
 * saves the thread.
 */
#include "game/social/mail/QDThread.h"

#include "base/Log.h"
#include "base/Strings.h"
#include "framework/net/NetController.h"
#include "game/social/mail/MailData.h"
#include "platform/app/ServerTime.h"

#include <algorithm>

namespace veldrane {

namespace {

// Expects `search` and `display` in lower case and lowers only `text`. An empty search is found in
// every text.
bool holds(std::string_view text, std::string_view display, const std::string& search) {
    return strings::lower(text).find(search) != std::string::npos || display.find(search) != std::string::npos;
}

Value fieldValue(const MailMessage& message, std::string_view field) {
    if (field == "from")
        return message.from;
    if (field == "subject")
        return message.subject;
    if (field == "body")
        return message.body;
    if (field == "attachments")
        return message.attachments;
    return message.toValue()[Key(field)];
}

} // namespace

QDThread::QDThread(const MailMessage& message) {
    id = message.threadId();
    addMessage(message);
}

void QDThread::addMessage(const MailMessage& message, std::optional<int> mailboxId) {
    // Runs ahead of the duplicate check, so a repeated message that answers no other clears `more`
    // as well.
    if (message.reply_to_id == 0)
        more = 0;
    if (std::ranges::find(message_ids, message.message_id) != message_ids.end()) {
        log::info("A message with ID %d already exists in thread %d, ignoring message.", message.message_id, id);
        return;
    }
    // At the limit the earliest added message makes room. The archive request goes out only when a
    // mailbox id was given; the constructor gives none.
    if (messages.size() + 1 > kMaxThreadMessages) {
        const std::int64_t dropped = messages.front().message_id;
        messages.erase(messages.begin());
        message_ids.erase(std::ranges::find(message_ids, dropped));
        if (mailboxId)
            NetController::GetInstance().netRequest({
                .controller = "email",
                .action = "archive_message",
                .params = {{"message_id", dropped}, {"mailbox_id", *mailboxId}},
                .callback = [dropped](const Value&) { log::info("Message %s removed from Cache!", dropped); },
                ._noqueue = true,
            });
    }
    MailMessage added = message;
    if (!added.timestamp)
        added.timestamp = static_cast<std::int64_t>(serverTime());
    // Never moves back: a thread at 200 that gets a message stamped 150 stays at 200.
    timestamp = std::max(timestamp, *added.timestamp);
    message_ids.push_back(added.message_id);
    messages.push_back(std::move(added));
    rebuildUnread();
}

// An id that is not held removes nothing. A result of zero makes `QDMailbox::removeMessage` drop
// the thread.
std::size_t QDThread::removeMessage(const MailMessage& message) {
    std::erase_if(messages, [&](const MailMessage& held) { return held.message_id == message.message_id; });
    std::erase(message_ids, message.message_id);
    rebuildUnread();
    return message_ids.size();
}

void QDThread::rebuildUnread() {
    // Searches from the back for the latest added unread message: with read, unread, unread, read,
    // the third is chosen. When all are read, the last one stands in.
    const auto unread = std::ranges::find_if(messages.rbegin(), messages.rend(), &MailMessage::isUnread);
    if (unread != messages.rend())
        first = *unread;
    else if (!messages.empty())
        first = messages.back();
    else
        first.reset();
}

void QDThread::markAllRead() {
    if (first)
        first->is_read = 1;
    for (MailMessage& message : messages)
        message.is_read = 1;
    rebuildUnread();
}

void QDThread::markAsRead(int position) {
    if (position == 1 && first)
        first->is_read = 1;
    // Positions count from 1, so 3 marks `messages[2]`; a position outside the list changes no
    // message in it.
    if (position >= 1 && static_cast<std::size_t>(position) <= messages.size())
        messages[static_cast<std::size_t>(position) - 1].is_read = 1;
    rebuildUnread();
}

void QDThread::markAsReadById(std::int64_t messageId) {
    const auto found = std::ranges::find(messages, messageId, &MailMessage::message_id);
    if (found == messages.end())
        return;
    found->is_read = 1;
    if (first && first->message_id == messageId)
        first->is_read = 1;
    rebuildUnread();
}

// The pointer leads into `messages` and must not be kept across an add or a removal.
const MailMessage* QDThread::getMessage(int position) const {
    if (position < 1 || static_cast<std::size_t>(position) > messages.size())
        return nullptr;
    return &messages[static_cast<std::size_t>(position) - 1];
}

bool QDThread::containsMessage(const MailMessage& message) const {
    return std::ranges::find(message_ids, message.message_id) != message_ids.end();
}

std::map<std::string, QDThread::FieldDisplay> QDThread::getTranslationForField() {
    return {
        {"from", &MailData::getFrom},
        {"subject", &MailData::getSubject},
        {"body", &MailData::getBody},
    };
}

std::vector<MailMessage> QDThread::findMessages(std::string_view search, std::string_view fields) const {
    const std::vector<std::string> names = strings::split(fields, ",");
    const std::string needle = strings::lower(strings::trim(search));
    const auto displays = getTranslationForField();
    std::vector<MailMessage> found;
    for (const MailMessage& message : messages) {
        const std::optional<int> kind = MailData::GetInstance().isMessageSystem(message);
        for (const std::string& name : names) {
            const auto display = displays.find(name);
            const std::string shown = display != displays.end() ? strings::lower(display->second(message, kind)) : "";
            const Value value = fieldValue(message, name);
            bool matches = false;
            // The display text counts only beside a text value or a text item of a list; other
            // kinds of value never match.
            if (value.isText())
                matches = holds(value.view(), shown, needle);
            else if (value.isList())
                for (const Value& item : value.items())
                    matches = matches || (item.isText() && holds(item.view(), shown, needle));
            if (matches) {
                found.push_back(message);
                // One matching field is enough, and leaving the loop keeps the message from being
                // listed twice.
                break;
            }
        }
    }
    return found;
}

} // namespace veldrane
