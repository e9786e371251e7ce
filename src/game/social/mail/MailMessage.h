#pragma once

#include "base/Value.h"

#include <cstdint>
#include <optional>
#include <string>

namespace veldrane {

/// One mail message as the server sends it and the mail store keeps it.
struct MailMessage {
    std::int64_t message_id = 0;
    /// The thread's id; 0 for a message that starts a thread.
    std::int64_t parent_id = 0;
    /// 0 for the first message of a conversation.
    std::optional<std::int64_t> reply_to_id;
    int is_read = 0;
    /// The sender's name.
    std::string from;
    std::string subject;
    std::string body;
    /// Sent, but never stored.
    std::string title;
    std::optional<std::int64_t> timestamp;
    std::string language;
    std::string original_language;
    int allow_translation = 0;
    /// A list of attachments, each with `type`, `report_type`, `payload` and `status`.
    Value attachments;
    /// `title`, `title_data`, `subject`, `subject_data`, `body` and `body_data`.
    Value preview;
    /// The sender's alliance tag as the server knows it, empty for a sender without one; absent when the server
    /// did not say, and only then may an attachment tell it.
    std::optional<std::string> alliance_tag;
    int hero_id = 0;
    int hero_level = 0;
    int profile_image_idx = 0;
    Value adornment_index;
    /// Sent, but never stored.
    int translation_type = 0;
    /// Its subject and body were replaced by their texts in the player's language; never stored.
    bool localized = false;

    /// The id of the thread that the message belongs to.
    std::int64_t threadId() const { return parent_id != 0 ? parent_id : message_id; }
    bool isUnread() const { return is_read == 0; }

    static MailMessage FromValue(const Value& fields);
    Value toValue() const;
};

} // namespace veldrane
