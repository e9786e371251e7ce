#include "game/social/mail/MailDataVariant.h"

#include "framework/data/GameFeatureCohort.h"
#include "game/social/chat/ProfileImages.h"
#include "game/social/mail/MailMessage.h"

namespace veldrane::MailDataVariant {

namespace {

/// Whether an attachment's type goes on after its first segment with that kind, as "qel/invader" does.
bool hasKind(const Value& attachments, std::string_view kind) {
    for (const Value& attachment : attachments.items()) {
        const std::string type = attachment["type"_k].text();
        const std::size_t slash = type.find('/');
        if (slash != std::string::npos && std::string_view(type).substr(slash + 1).starts_with(kind))
            return true;
    }
    return false;
}

} // namespace

std::optional<Markup> GetProfilePictureRML(const MailMessage& message) {
    if (message.profile_image_idx <= 0)
        return std::nullopt;
    const ProfileImages* avatar = ProfileImages::Get(message.profile_image_idx);
    if (!avatar)
        return std::nullopt;
    // An invader shows the enemy portrait, with the adornment that the sender wears.
    const bool invader =
        GameFeatureCohort::isActive("KvkEnemyPortraitFeature") && hasKind(message.attachments, "invader");
    return ProfileImages::getImageRMLByAvatar(avatar, message.adornment_index.integer(), invader, false);
}

} // namespace veldrane::MailDataVariant
