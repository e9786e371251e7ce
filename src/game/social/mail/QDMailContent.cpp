/*
 * Replaces subject, body and title by their localized texts when the message carries text keys; a
 * second call would look the finished texts up as keys.
 */
#include "game/social/mail/QDMailContent.h"

#include "framework/engine/Localizator.h"
#include "game/social/mail/MailMessage.h"

namespace veldrane::QDMailContent {

MailMessage& prepareContent(MailMessage& message) {
    if (message.translation_type != static_cast<int>(EmailTranslationType::TEXT))
        return message;
    message.subject = localize(message.subject);
    message.body = localize(message.body);
    message.title = localize(message.title);
    return message;
}

} // namespace veldrane::QDMailContent
