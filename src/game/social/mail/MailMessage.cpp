#include "game/social/mail/MailMessage.h"

namespace veldrane {

namespace {

std::optional<std::int64_t> optionalId(const Value& value) {
    if (!value.optionalNumber())
        return std::nullopt;
    return value.integer64();
}

} // namespace

MailMessage MailMessage::FromValue(const Value& fields) {
    MailMessage message;
    message.message_id = fields["message_id"_k].integer64();
    message.parent_id = fields["parent_id"_k].integer64();
    message.reply_to_id = optionalId(fields["reply_to_id"_k]);
    message.is_read = fields["is_read"_k].integer();
    message.from = fields["from"_k].text();
    message.subject = fields["subject"_k].text();
    message.body = fields["body"_k].text();
    message.title = fields["title"_k].text();
    message.timestamp = optionalId(fields["timestamp"_k]);
    message.language = fields["language"_k].text();
    message.original_language = fields["original_language"_k].text();
    const Value allow = fields["allow_translation"_k];
    message.allow_translation = allow.isBool() ? (allow.truthy() ? 1 : 0) : allow.integer();
    message.attachments = fields["attachments"_k];
    message.preview = fields["preview"_k];
    message.alliance_tag = fields["alliance_tag"_k].optionalText();
    message.hero_id = fields["hero_id"_k].integer();
    message.hero_level = fields["hero_level"_k].integer();
    message.profile_image_idx = fields["profile_image_idx"_k].integer();
    message.adornment_index = fields["adornment_index"_k];
    message.translation_type = fields["translation_type"_k].integer();
    return message;
}

Value MailMessage::toValue() const {
    Value fields = Value::map();
    fields.set("message_id"_k, message_id);
    fields.set("parent_id"_k, parent_id);
    fields.set("reply_to_id"_k, reply_to_id);
    fields.set("is_read"_k, is_read);
    fields.set("from"_k, from);
    fields.set("subject"_k, subject);
    fields.set("body"_k, body);
    fields.set("timestamp"_k, timestamp);
    fields.set("language"_k, language);
    fields.set("original_language"_k, original_language);
    fields.set("allow_translation"_k, allow_translation);
    fields.set("attachments"_k, attachments);
    fields.set("preview"_k, preview);
    fields.set("alliance_tag"_k, alliance_tag);
    fields.set("hero_id"_k, hero_id);
    fields.set("hero_level"_k, hero_level);
    fields.set("profile_image_idx"_k, profile_image_idx);
    fields.set("adornment_index"_k, adornment_index);
    return fields;
}

} // namespace veldrane
